// RetroGame: the controller of the Retro scene. It owns the game state, the level row, the lanes
// and the spawning of ships and Medusas, reads the left, right and fire buttons and the arrow and
// space keys, keeps the four torpedo tubes, and ends the game by storing the score and loading the
// high-score screen. There is no convoy here: only the submarine's health ends a game.
#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "game/retro/tables.h"

namespace engine::ui {
class Sprite;
}
class RetroShipsPool;
class RetroTorpedo;

class RetroGame final : public engine::Behaviour {
 public:
  enum class gamestate : int {
    IN_MENU = 0,
    IN_PROGRESS = 1,
    IN_GAMEOVER = 2,
    IN_SHOWINGMESSAGE = 3,
    IN_HIGHSCORES = 4,
    IN_HIGHSCORESSHOWING = 5,
  };
  using ShipTypes = retro_tables::ShipTypes;
  enum class ShipStance : int { FRIENDLY = 0, ENEMY = 1, RECHARGE = 2 };
  using level_struct = retro_tables::level_struct;

  static constexpr int MAXSHIPS = 8;
  static constexpr int MAXLANES = 11;
  static constexpr int k_tubes = 4;

  // Class-wide: shared with the fleet and the weapons, reset by the controller's start-up.
  static engine::Ref<RetroGame> instance;
  static gamestate state;
  static int numshipsinplay;
  static int nummedusainplay;
  static int current_level;
  static int last_level;
  static int kills;
  static std::array<int, 12> lanesused;
  static bool iCadeWanted;
  static bool iCadeActive;
  static constexpr std::span<const TABLEDEC_TAB> WhatShipTab_1 = retro_tables::WhatShipTab_1;

  RetroGame();

  void start() override;
  void update() override;

  void OnLeftPressed() { LeftPressed = true; }
  void OnLeftReleased() { LeftPressed = false; }
  void OnRightPressed() { RightPressed = true; }
  void OnRightReleased() { RightPressed = false; }
  void OnFirePressed() { FirePressed = true; }
  void OnFireReleased() { FirePressed = false; }
  void OnFireTorp();
  void AddShip(int idx);

  static void RemoveShip(int lane, bool sunk, ShipStance stance);
  static void RemoveMedusa();
  static bool game_running() { return state == gamestate::IN_PROGRESS; }
  // Back to the class-wide defaults (tests, and a scene without a controller).
  static void Reset();

  // Scene references.
  engine::Ref<engine::Object> SubObject;
  engine::Ref<RetroShipsPool> ShipPoolObject;
  engine::Ref<engine::Object> gameover_object;
  engine::AudioClipPtr SFX_GameOver;
  engine::AudioClipPtr Sfx_background;  // the scene's music, played by its Music; faded at the game over
  engine::Ref<engine::Object> Level_object;
  std::array<engine::Ref<RetroTorpedo>, k_tubes> Torpedoes;
  engine::Ref<engine::ui::Sprite> Fire1Button;
  engine::Ref<engine::Object> LeftButton, RightButton, WaterLine, MaxTorpLine;

  float nexttime = 0;
  float gameovertime = 0;
  std::array<engine::Ref<engine::Object>, MAXSHIPS> objects_ships;
  glm::vec3 SubPos{0};
  int TorpedosInPlay = 0;
  int MaxTorpedos = k_tubes;
  bool TorpButtonReady = true;
  int LastTubesReady = 0;
  bool LeftPressed = false;
  bool RightPressed = false;
  bool FirePressed = false;
  const std::array<level_struct, 12>& levels = retro_tables::levels;

  static constexpr float k_sub_y = -264;
  static constexpr float k_sub_speed = 200;
  static constexpr float k_sub_limit = 451;
  static constexpr float k_spawn_interval = 1.5f;
  static constexpr float k_gameover_pause = 3.5f;

 private:
  void game_step();
  void show_level();
  const level_struct& row() const;
  bool inert_ = false;
};
