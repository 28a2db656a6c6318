/*
 * Runs one battle from its first frame to the high-score scene. start() clears the class-wide
 * state an earlier battle left behind; update() then either ends the battle or, about every two
 * seconds, rolls for aircraft, ships and a submarine. Lanes and counts taken by a spawn must be
 * given back through RemoveShip(), RemoveAirplane() or RemoveSubmarine(), because later spawns
 * depend on them. Sinkings raise the kill count, which picks the level and with it the table row
 * for the next rolls.
 */
#include "game/battle/game.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/ui/ui.h"
#include "game/air/names.h"
#include "game/battle/feedback.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/battle/pause.h"
#include "game/battle/score.h"
#include "game/battle/tally.h"
#include "game/scores/names.h"
#include "game/shell/diagnostics.h"
#include "game/shell/music.h"
#include "game/shell/secured_store.h"

bool Game::iCadeWanted = false;
gamestate Game::state = gamestate::IN_MENU;
// Enemy surface ships only. Cargo ships go into numfriendlyinplay and the submarine has just its
// flag, so neither holds back the enemy spawns.
int Game::numshipsinplay = 0;
int Game::last_level = 0;
int Game::current_level = 0;
int Game::kills = 0;
bool Game::Mayhem = false;
int Game::numplanesinplay = 0;
int Game::numfriendlyinplay = 0;
float Game::NextPlaneTime = 0;
bool Game::healthcrates_avail = false;
bool Game::mines_avail = false;
bool Game::extras_avail = false;
bool Game::mayhem_avail = false;
// 1 marks a taken lane. The submarine can use only lane 11, which other ships may draw too.
std::array<int, 13> Game::lanesused{};
bool Game::submarineinplay = false;
engine::Ref<Game> Game::instance_;

namespace {
namespace names = battle::names;
float game_now() { return static_cast<float>(engine::world().clock().time()); }
}  // namespace

Game::Game() {
  receive(names::OnLaunchHealthCreatePressed, [this]() { OnLaunchHealthCreatePressed(); });
}

Game* Game::instance() { return instance_.get(); }

// Landscape spreads lanes 0 to 11 over depths 70 to 180, portrait over 80 to 190; lane 3 lies at
// 100 or 110.
float Game::lane_depth(int lane, bool landscape) {
  return landscape ? 10.0f * static_cast<float>(lane + 7) : 10.0f * static_cast<float>(lane + 8);
}

const level_struct& Game::current_level_row() const {
  // The tables have 15 rows, so any level past 14 keeps using the last one.
  int l = std::clamp(current_level, 0, 14);
  return Mayhem ? levelsMayhem[static_cast<std::size_t>(l)] : levels[static_cast<std::size_t>(l)];
}

void Game::start() {
  instance_ = this;
  float now = game_now();
  Control::Init();
  BattleTally::Reset();
  current_level = 0;
  last_level = 0;
  state = gamestate::IN_PROGRESS;
  numshipsinplay = 0;
  numplanesinplay = 0;
  numfriendlyinplay = 0;
  submarineinplay = false;
  // The first spawn tick comes one second in, and with no ships in play it goes straight to
  // AddShip() without a roll.
  nexttime = now + 1.0f;
  kills = 0;
  for (int i = 0; i < MAXLANES; ++i) lanesused[static_cast<std::size_t>(i)] = 0;
  nexthealthcrate = now + 5.0f;
  airdroptime = now + 10.0f;
  // The menu's external-controller switch (plain "iCadeWanted" = 1) turns on keyboard aiming in
  // the battle too, so a player with a key-sending controller can play every mode with it.
  iCadeWanted = world().settings().get_int("iCadeWanted", 0) == 1;
  healthcrates_avail = mines_avail = extras_avail = mayhem_avail = true;
  Mayhem = Vaultrix::GetInt("Mayhem", 0) > 0;
  Vaultrix::Save();
  float vol = static_cast<float>(world().settings().get_int("Volume", 0)) / 100.0f;
  if (auto* a = engine::audio(world())) a->set_master_volume(vol);
  D::logx("Game Vol= {0}", vol);
  show_level_banner();
  NextPlaneTime = now + 45.0f;
  HardnessLevel = Vaultrix::GetInt("HardnessLevel", 0);
}

void Game::show_level_banner() {
  engine::Ref<engine::Object> banner = engine::world().create(names::Level);
  if (banner) banner->broadcast(names::SetValue, current_level + 1);
}

void Game::update() {
  if (state != gamestate::IN_PROGRESS) return;
  if (Score::convoy == 5 || Score::health == 0) {
    // Changing the state first makes this branch run once: the next update() returns at its top,
    // and game_running() is false from here on.
    state = gamestate::IN_GAMEOVER;
    Score::Freeze();
    Music::GameOver();
    // Nothing of the battle's controls works from here on.
    if (auto* b = HealthButton.get()) b->set_interactable(false);
    if (auto* b = MineButton.get()) b->set_interactable(false);
    start_routine(GameOver());
    return;
  }
  Gen::cursor_getpressed();
  float now = game_now();
  if (auto* b = HealthButton.get()) b->set_interactable(crate_ready(now));

  if (Mayhem && airdroptime < now) {
    airdroptime = now + 20.0f;
    // Supply aircraft come only when the convoy count is close to the 5 that ends the battle.
    // Below the threshold the count is looked at again in 20 seconds; after a drop the wait is 60.
    int threshold = HardnessLevel == 1 ? 3 : 4;
    if (Score::convoy >= threshold) {
      world().create(air::names::P51);
      airdroptime = now + 60.0f;
    }
  }

  // Everything above runs each frame; everything below runs at most once in two seconds, so the
  // table chances are per tick, not per frame.
  if (now < nexttime) return;
  nexttime = now + 2.0f;

  if (Mayhem) {
    const level_struct& L = levelsMayhem[static_cast<std::size_t>(std::clamp(current_level, 0, 14))];
    if (now >= NextPlaneTime && numplanesinplay < L.NumAirPlanes) {
      int r = world().random().range(1, 1001);
      // An aircraft that could not be made (create has logged why) is not in play, or none
      // would ever come again.
      if (r <= L.AirplaneChance && world().create(air::names::zero)) ++numplanesinplay;
    }
  }

  const level_struct& L = current_level_row();
  // An empty sea is always refilled, while the second and third ships depend on the level's
  // chances out of 1000. With three enemies in play no branch applies, which caps them there.
  if (numshipsinplay == 0) {
    AddShip(0, false);
  } else if (numshipsinplay == 1) {
    if (world().random().range(1, 1001) <= L.Adding1Chance) AddShip(1, false);
  } else if (numshipsinplay == 2) {
    if (world().random().range(1, 1001) <= L.Adding2Chance) AddShip(2, false);
  }

  // The submarine gets the last slot, 3, so it never overwrites a ship in slots 0 to 2, and it
  // waits until an ordinary ship has left lane 11.
  if (current_level >= k_submarine_first_level && !submarineinplay && lanesused[11] == 0 &&
      Control::perdec(k_submarine_chance))
    AddShip(MAXSHIPS - 1, true);
}

// Picks a type, books its count and lane, creates the ship just outside the view and then sends
// its set-up messages. The booking comes before the creation, so each later failure has to undo
// it.
void Game::AddShip(int idx, bool Submarine) {
  const level_struct& L = current_level_row();
  ShipTypes type = Submarine ? ShipTypes::SUBU212 : static_cast<ShipTypes>(Control::tabledec(L.Whatshiptab));
  // The limits keep a lane free; should a caller ever exceed them, no ship rather than a hang.
  if (std::count(lanesused.begin(), lanesused.begin() + MAXLANES, 1) >= MAXLANES ||
      (type == ShipTypes::SUBU212 && lanesused[11] == 1)) {
    D::warn("AddShip: no free lane for {0}", battle_tables::Ships[static_cast<std::size_t>(type)].ResourceTxt);
    return;
  }
  if (type == ShipTypes::SUBU212) {
    submarineinplay = true;
  } else if (type == ShipTypes::CARGO) {
    const level_struct& M = levelsMayhem[static_cast<std::size_t>(std::clamp(current_level, 0, 14))];
    // The friendly limit is read from the Mayhem table in both modes. At the limit this tick
    // brings no ship, and returning here is harmless to the bookkeeping because no lane has been
    // taken yet.
    if (numfriendlyinplay >= M.MaxFriendly) return;
    ++numfriendlyinplay;
  } else {
    ++numshipsinplay;
  }

  int lane;
  // Redraws until it hits a free lane. This ends only because the check at the top has made sure
  // that at least one of the twelve is free.
  do {
    lane = world().random().range(0, MAXLANES);
  } while (lanesused[static_cast<std::size_t>(lane)] == 1);
  if (type == ShipTypes::SUBU212) lane = 11;
  lanesused[static_cast<std::size_t>(lane)] = 1;

  float z = lane_depth(lane, Gen::landscape);
  float cone = calc_cone(z);
  int e = world().random().range(1, 10);
  // Fewer than half of the ships come from the left.
  bool left = e <= 4;
  glm::quat rot = engine::math::look_rotation({0, 0, left ? -1000.0f : 1000.0f}, transform().up());
  const ships_struct& row = battle_tables::Ships[static_cast<std::size_t>(type)];
  // Adding XSize to the half-width puts the ship beyond the edge: with a half-width of 60 and an
  // XSize of 5, it starts at x = -65 or 65.
  float x = left ? -(cone + row.XSize) : cone + row.XSize;
  engine::Ref<engine::Object> ship = world().create(row.ResourceTxt, {x, row.YPos, z}, rot);
  if (idx >= 0 && idx < MAXSHIPS) objects_ships[static_cast<std::size_t>(idx)] = ship;
  if (!ship) {
    // A ship that could not be made (its template is missing, which create has logged) gives
    // its lane and its place in the count back, or spawning would stall for good.
    lanesused[static_cast<std::size_t>(lane)] = 0;
    if (type == ShipTypes::SUBU212) submarineinplay = false;
    else if (type == ShipTypes::CARGO) numfriendlyinplay = std::max(0, numfriendlyinplay - 1);
    else numshipsinplay = std::max(0, numshipsinplay - 1);
    return;
  }

  int C = L.BarrageChance;
  int N = L.NumBarrages;
  // Hardness 1 lowers the barrage chance by 25 and, about half the time, takes away one barrage,
  // but never the last: 3 may become 2, while 1 stays 1. At other settings Classic adds a barrage
  // to about one ship in five, and Mayhem keeps the table's values.
  if (HardnessLevel == 1) {
    C -= 25;
    if (world().random().range(1, 1001) <= 500 && N > 1) N -= 1;
  } else if (!Mayhem) {
    if (world().random().range(1, 1001) <= 200) N += 1;
  }
  // Not numbered: the spawn clock's own trace, for reading a headless battle's log.
  D::log("AddShip {0} in lane {1} at depth {2} from the {3}, {4} enemy and {5} friendly in play", row.ResourceTxt,
         lane, z, left ? "left" : "right", numshipsinplay, numfriendlyinplay);
  ship->send(names::SetRoot, ship);
  // The sign is opposite to the starting side: a ship from the left is given the right edge of the
  // view.
  ship->send(names::SetXrange, left ? cone : -cone);
  ship->send(names::SetLane, lane);
  ship->send(names::SetBarrageChance, C);
  ship->send(names::SetNumBarrages, N);
}

// Gives back the count and the lane of a ship that sank or escaped. Any stance other than FRIENDLY
// lowers the enemy count, so the submarine must go through RemoveSubmarine() instead.
void Game::RemoveShip(int lane, bool sunk, ShipStance stance) {
  if (stance == ShipStance::FRIENDLY) numfriendlyinplay = std::max(0, numfriendlyinplay - 1);
  else numshipsinplay = std::max(0, numshipsinplay - 1);
  if (lane >= 0 && lane < MAXLANES) lanesused[static_cast<std::size_t>(lane)] = 0;
  D::log("RemoveShip lane {0}, {1}", lane, sunk ? "sunk" : "escaped");
  if (sunk) {
    ++kills;
    current_level = battle_tables::level_for_kills(kills);
  }
  // Only a sinking can change the level, and last_level makes the banner and sound come once per
  // change rather than once per kill.
  if (current_level != last_level) {
    last_level = current_level;
    show_level_banner();
    Feedback::LevelUp();
  }
}

void Game::RemoveAirplane() {
  numplanesinplay = std::max(0, numplanesinplay - 1);
  // Holds back the next aircraft roll for 30 seconds after one has gone.
  NextPlaneTime = game_now() + 30.0f;
}

void Game::RemoveSubmarine() {
  lanesused[11] = 0;
  submarineinplay = false;
}

float Game::calc_cone(float z) { return view_half_width(z); }

bool Game::crate_ready(float now) const {
  return game_running() && !Pause::paused() && healthcrates_avail && now > nexthealthcrate;
}

void Game::OnLaunchHealthCreatePressed() {
  // Checks again rather than relying on the button's state, which update() refreshes only once a
  // frame. A refused press makes no sound.
  if (!crate_ready(game_now())) return;
  Feedback::Button();
  LaunchHealthCrate();
}

// Does not check readiness itself; the caller has to. The cooldown restarts here, at 120 seconds
// in Mayhem and 240 otherwise.
void Game::LaunchHealthCrate() {
  engine::Ref<engine::Object> crate = world().create(air::names::HealthCrate, healthcratestart, {1, 0, 0, 0});
  if (crate) crate->broadcast(names::SetRoot, crate);
  nexthealthcrate = game_now() + health_crate_cooldown();
}

engine::Routine Game::GameOver() {
  if (auto* src = object().get<engine::AudioSource>(); src && Sfx_gameover) src->play_one_shot(Sfx_gameover);
  co_await engine::next_frame();
  if (Score::convoy == 5)
    if (auto* c = convoyover_object.get()) c->set_active(true);
  if (auto* g = gameover_object.get()) g->set_active(true);
  // The score was frozen before this routine started, so the stored value is final, and it is
  // saved before the scene changes.
  Vaultrix::SetInt("CurrentScore", Score::Getscore());
  Vaultrix::Save();
  co_await engine::seconds(5.0f);
  world().load_scene(scores::names::HighScores);
}
