/*
 * Keeps the battle's totals in static fields and brings the display up to date when they change. A
 * Score method alters its total and then calls the matching Hud updater, which reads the value
 * back from Score and does nothing while no Hud is registered. Hud::start draws the current totals
 * itself and Score::start redraws after its reset, so either may start first. Torpedo numbers come
 * from Sub or from the caller instead.
 */
#include "game/battle/score.h"

#include <algorithm>

#include "engine/text/format.h"
#include "engine/ui/ui.h"
#include "game/battle/feedback.h"
#include "game/battle/submarine.h"
#include "game/shell/diagnostics.h"
#include "game/shell/secured_store.h"

int Score::score = 0;
std::string Score::score_txt = "0000000";
int Score::health = 6;
int Score::maxhealth = 6;
int Score::convoy = 0;
bool Score::frozen = false;

namespace {
constexpr int k_convoy_limit = 5;
constexpr int k_highest_rank_badge = 11;
}  // namespace

// A negative stored rank shows as 0.
int Score::shown_rank(int stored) { return std::clamp(stored, 0, k_highest_rank_badge); }

void Score::start() {
  score = 0;
  frozen = false;
  // The text is padded to seven digits, so 450 becomes 0000450.
  score_txt = engine::text::format("{0:0000000}", score);
  maxhealth = 6;
  health = 6;
  convoy = 0;
  rank = shown_rank(Vaultrix::GetInt("Rank", 0));
  if (auto* s = RankSprite.get()) s->set_sprite(engine::text::format("Rank{0}", rank));
  D::logx("Game Rank = {0}", rank);
  Hud::UpdateScore();
  // The HUD may have started first and shown what the last battle left.
  Hud::UpdateHealth();
  Hud::UpdateConvoy();
}

void Score::Addscore(int val) {
  if (frozen) return;
  // Penalties may be passed as negative values, but the total stops at zero: 100 with -150 added
  // gives 0.
  score = std::max(0, score + val);
  score_txt = engine::text::format("{0:0000000}", score);
  Hud::UpdateScore();
}

void Score::Ship_escaped() {
  // The count stops at 5, which already fills the convoy bar.
  if (convoy < k_convoy_limit) ++convoy;
  Hud::UpdateConvoy();
}

void Score::ConvoyHeal() {
  if (convoy > 0) --convoy;
  Hud::UpdateConvoy();
}

void Score::SetHealth(int val) {
  // Stores the value as given and, unlike AddHealth, gives no hit feedback even when health drops.
  health = val;
  Hud::UpdateHealth();
}

void Score::AddHealth(int val) {
  health = std::max(0, health + val);
  Hud::UpdateHealth();
  // Only a loss counts as a hit; repairs and a change of zero just refresh the display.
  if (val < 0) Feedback::HullHit();
}

// --- Hud -----------------------------------------------------------------------------------

engine::Ref<Hud> Hud::instance;

namespace {
// Bars are indexed by health 0..6 and convoy 0..6; anything outside reads the nearest end.
float bar_value(const std::array<float, 7>& table, int i) {
  return table[static_cast<std::size_t>(std::clamp(i, 0, 6))];
}
}  // namespace

void Hud::start() {
  if (instance && instance.get() != this) {
    D::logx("Cannot have two instances of singleton. Self destruction in 3...");
    inert_ = true;
    return;
  }
  instance = this;
  // Both tables must be filled before the bars are set below, because bar_value reads them. The
  // steps are uneven, so health 3 reads 0.5 but health 4 reads 0.662.
  HealthValues = {0.0f, 0.18f, 0.34f, 0.5f, 0.662f, 0.82f, 1.0f};
  ConvoyValues = {0.0f, 0.235f, 0.419f, 0.588f, 0.764f, 1.0f, 1.0f};
  // Seven zeros from the first frame: a blank corner reads as a fault.
  if (auto* l = ScoreCount.get()) l->set_text(Score::score_txt);
  show_torpedoes(Sub::MaxTorpedos, Sub::TorpedosInPlay);
  if (RetroHUD) {
    if (auto* l = HealthCount.get()) l->set_text(std::to_string(Score::health));
  } else {
    if (auto* b = HealthSlider.get()) b->set_value(bar_value(HealthValues, Score::health));
    if (auto* b = ConvoySlider.get()) b->set_value(bar_value(ConvoyValues, Score::convoy));
  }
}

void Hud::show_torpedoes(int max, int in_play) {
  // Shows what can still be fired, not what is under way: a limit of 3 with 1 in play gives 2.
  TorpedoCount = max - in_play;
  if (auto* l = TorpedohudCount.get()) l->set_text(std::to_string(TorpedoCount));
}

void Hud::UpdateScore() {
  if (Hud* h = instance.get())
    if (auto* l = h->ScoreCount.get()) l->set_text(Score::score_txt);
}

void Hud::UpdateTorpedoCount() {
  if (Hud* h = instance.get()) h->show_torpedoes(Sub::MaxTorpedos, Sub::TorpedosInPlay);
}

void Hud::UpdateRetroTorpedoCount(int MaxTorpedos, int TorpedosInPlay) {
  if (Hud* h = instance.get()) h->show_torpedoes(MaxTorpedos, TorpedosInPlay);
}

void Hud::UpdateHealth() {
  Hud* h = instance.get();
  if (h == nullptr) return;
  if (h->RetroHUD) {
    if (auto* l = h->HealthCount.get()) l->set_text(std::to_string(Score::health));
  } else if (auto* b = h->HealthSlider.get()) {
    b->set_value(bar_value(h->HealthValues, Score::health));
  }
}

void Hud::UpdateConvoy() {
  Hud* h = instance.get();
  // The retro display has no convoy bar to refresh.
  if (h == nullptr || h->RetroHUD) return;
  if (auto* b = h->ConvoySlider.get()) b->set_value(bar_value(h->ConvoyValues, Score::convoy));
}
