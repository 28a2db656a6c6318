// Score: the battle's running totals (score, the submarine's health, the convoy count of escaped
// ships) and the rank badge. Hud: the head-up display that shows them. Both are used by the
// battle and the retro game.
#pragma once

#include <array>
#include <string>

#include "engine/core/behaviour.h"

namespace engine::ui {
class ProgressBar;
class Label;
class Sprite;
}  // namespace engine::ui

class Score final : public engine::Behaviour {
 public:
  static int score;
  static std::string score_txt;
  static int health;
  static int maxhealth;
  static int convoy;
  // Set at the game-over moment: from then on the score is final, so the score stored for the
  // high-score screen is the one the HUD showed when the battle ended. Later hits still explode
  // and sound; they only add nothing.
  static bool frozen;

  int rank = 0;
  engine::Ref<engine::ui::Sprite> RankSprite;  // optional badge

  void start() override;

  static void Addscore(int val);
  static int Getscore() { return score; }
  static void Freeze() { frozen = true; }
  static void Ship_escaped();
  static void ConvoyHeal();
  static void SetHealth(int val);
  static void AddHealth(int val);

  // The rank as the badge shows it: ranks above 11 show as 11.
  static int shown_rank(int stored);
};

class Hud final : public engine::Behaviour {
 public:
  static engine::Ref<Hud> instance;

  bool RetroHUD = false;
  engine::Ref<engine::ui::ProgressBar> HealthSlider;
  engine::Ref<engine::ui::ProgressBar> ConvoySlider;
  engine::Ref<engine::ui::Label> TorpedohudCount;
  engine::Ref<engine::ui::Label> ScoreCount;
  engine::Ref<engine::ui::Label> HealthCount;
  int TorpedoCount = 0;
  std::array<float, 7> HealthValues{};
  std::array<float, 7> ConvoyValues{};

  void start() override;

  static void UpdateScore();
  static void UpdateTorpedoCount();
  static void UpdateRetroTorpedoCount(int MaxTorpedos, int TorpedosInPlay);
  static void UpdateHealth();
  static void UpdateConvoy();

 private:
  void show_torpedoes(int max, int in_play);
  bool inert_ = false;
};
