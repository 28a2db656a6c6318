// Game: the Classic or Mayhem battle controller. It owns the battle's state, the lanes, the spawn
// clock (ships, attack aircraft, supply drops), the kill ladder, the health-crate button and the
// game-over sequence. Everything that moves in a battle asks it whether the game still runs.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "game/battle/tables.h"

namespace engine::ui {
class Button;
}

enum class gamestate : int {
  IN_MENU = 0,
  IN_PROGRESS = 1,
  IN_GAMEOVER = 2,
  IN_SHOWINGMESSAGE = 3,
  IN_HIGHSCORES = 4,
  IN_HIGHSCORESSHOWING = 5,
};

class Game final : public engine::Behaviour {
 public:
  enum class ShipStance : int { FRIENDLY = 0, ENEMY = 1, RECHARGE = 2 };

  static constexpr int MAXSHIPS = 4;
  static constexpr int MAXLANES = 12;

  Game();
  void start() override;
  void update() override;

  // --- set in the scene ---
  engine::Ref<engine::Object> gameover_object;
  engine::Ref<engine::Object> convoyover_object;
  engine::Ref<engine::ui::Button> HealthButton;
  engine::Ref<engine::ui::Button> MineButton;
  engine::AudioClipPtr Sfx_gameover;

  // --- per battle ---
  float nexttime = 0;
  float airdroptime = 0;
  glm::vec3 healthcratestart{0, 100, 0};
  float nexthealthcrate = 0;
  std::array<engine::Ref<engine::Object>, MAXSHIPS> objects_ships{};
  int HardnessLevel = 0;
  const std::array<level_struct, 15>& levels = battle_tables::levels;
  const std::array<level_struct, 15>& levelsMayhem = battle_tables::levelsMayhem;

  // --- class-wide, re-initialised when a battle starts ---
  static bool iCadeWanted;
  static gamestate state;
  static int numshipsinplay;
  static int last_level;
  static int current_level;
  static int kills;
  static bool Mayhem;
  static int numplanesinplay;
  static int numfriendlyinplay;
  static float NextPlaneTime;
  static bool healthcrates_avail, mines_avail, extras_avail, mayhem_avail;
  static std::array<int, 13> lanesused;
  static bool submarineinplay;

  // The enemy submarine surfaces from level 3 on: a chance per spawn tick, out of 1000, while
  // lane 11 is free and no other submarine is in play. About once a minute and a half.
  static constexpr int k_submarine_chance = 25;
  static constexpr int k_submarine_first_level = 3;

  static bool game_running() { return state == gamestate::IN_PROGRESS; }
  static Game* instance();

  void AddShip(int idx, bool Submarine);
  static void RemoveShip(int lane, bool sunk, ShipStance stance);
  static void RemoveAirplane();
  static void RemoveSubmarine();
  static float calc_cone(float z);
  void OnLaunchHealthCreatePressed();
  // The wait between two health crates.
  static float health_crate_cooldown() { return Mayhem ? 120.0f : 240.0f; }
  void LaunchHealthCrate();
  engine::Routine GameOver();

  // Lane depth: lane 0 is the nearest; portrait screens put every lane ten units farther.
  static float lane_depth(int lane, bool landscape);
  const level_struct& current_level_row() const;

 private:
  static void show_level_banner();
  // The health crate can be launched: the battle runs, is not paused, and the cooldown is over.
  bool crate_ready(float now) const;
  static engine::Ref<Game> instance_;
};
