// A stand-in vessel for templates whose real behaviour is not in the game yet: it takes the five
// set-up messages, crosses its lane, sinks after two torpedo hits and reports like a vessel.
#pragma once

#include "engine/core/behaviour.h"
#include "game/battle/game.h"

class PlaceholderVessel final : public engine::Behaviour {
 public:
  explicit PlaceholderVessel(ShipTypes type);
  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;

  ShipTypes type;
  engine::Ref<engine::Object> root;
  float xrange = 0;
  int laneused = 0;
  int barrage_chance = 0;
  int barages_allowed = 0;
  int hits_recieved = 0;
  float ship_speed = 10;
  bool sinking = false;

 private:
  Game::ShipStance stance() const;
  void leave(bool sunk);
  bool gone_ = false;
};
