/*
 * Runs a round of the Retro game as a small state machine stepped once a frame. While a round is
 * in progress, each step counts the torpedo tubes, fires, checks the submarine's health, moves it
 * and, on a timer, spawns Medusas and ships; at zero health the state walks through a pause, a
 * score save and a single scene load. Counts, lanes, kills and level are static, so a lane or a
 * place is given back through RemoveShip and RemoveMedusa without holding the controller. start()
 * must run first, since it claims the singleton and clears those statics.
 */
#include "game/retro/retro_game.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/sprite.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/battle/tables.h"
#include "game/retro/names.h"
#include "game/scores/names.h"
#include "game/retro/retro_fleet.h"
#include "game/retro/retro_weapons.h"
#include "game/shell/diagnostics.h"
#include "game/shell/first.h"
#include "game/shell/music.h"
#include "game/shell/secured_store.h"

engine::Ref<RetroGame> RetroGame::instance;
RetroGame::gamestate RetroGame::state = RetroGame::gamestate::IN_MENU;
int RetroGame::numshipsinplay = 0;
int RetroGame::nummedusainplay = 0;
int RetroGame::current_level = 0;
int RetroGame::last_level = 0;
int RetroGame::kills = 0;
std::array<int, 12> RetroGame::lanesused{};
bool RetroGame::iCadeWanted = false;
bool RetroGame::iCadeActive = false;

namespace {
float game_now() { return static_cast<float>(engine::world().clock().time()); }
}  // namespace

RetroGame::RetroGame() {
  namespace n = retro::names;
  receive(std::string(n::OnLeftPressed), [this] { OnLeftPressed(); });
  receive(std::string(n::OnLeftReleased), [this] { OnLeftReleased(); });
  receive(std::string(n::OnRightPressed), [this] { OnRightPressed(); });
  receive(std::string(n::OnRightReleased), [this] { OnRightReleased(); });
  receive(std::string(n::OnFirePressed), [this] { OnFirePressed(); });
  receive(std::string(n::OnFireReleased), [this] { OnFireReleased(); });
}

// Clears only the class-wide values; tubes, timers and the submarine's position belong to the
// instance and are set up by start().
void RetroGame::Reset() {
  instance = {};
  state = gamestate::IN_MENU;
  numshipsinplay = nummedusainplay = current_level = last_level = kills = 0;
  lanesused.fill(0);
  iCadeWanted = iCadeActive = false;
}

const RetroGame::level_struct& RetroGame::row() const {
  return levels[static_cast<std::size_t>(std::clamp(current_level, 0, static_cast<int>(levels.size()) - 1))];
}

void RetroGame::start() {
  // A second controller stops before it touches any shared state: inert_ makes its update() return
  // at once, and the first one's counts, lanes and kills stay as they are.
  if (instance && instance.get() != this) {
    D::logx("Cannot have two instances of singleton. Self destruction in 3...");
    inert_ = true;
    return;
  }
  instance = this;
  First::SetKey();
  Gen::GenStart();
  Control::Init();

  current_level = 0;
  last_level = 0;
  state = gamestate::IN_PROGRESS;
  numshipsinplay = 0;
  nummedusainplay = 0;
  nexttime = game_now() + 1.0f;
  kills = 0;
  lanesused.fill(0);

  // The keys below work whether or not an external controller was asked for.
  iCadeWanted = iCadeActive = world().settings().get_int("iCadeWanted", 0) == 1;

  Vaultrix::Save();
  float vol = static_cast<float>(world().settings().get_int("Volume", 0)) / 100.0f;
  if (auto* a = engine::audio(world())) a->set_master_volume(vol);

  show_level();

  SubPos = {0, k_sub_y, 0};
  if (engine::Object* s = SubObject.get()) s->transform().set_local_position(SubPos);

  TorpedosInPlay = 0;
  MaxTorpedos = k_tubes;
  TorpButtonReady = true;
  // A torpedo whose own start() runs after this falls back to IDLE; the census in game_step arms
  // it again, so either start order works. MaxTorpedos must not exceed k_tubes, the size of the
  // array.
  for (int i = 0; i < MaxTorpedos; ++i)
    if (RetroTorpedo* t = Torpedoes[static_cast<std::size_t>(i)].get()) t->state = RetroTorpedo::torpedostate::ARMED;
}

void RetroGame::show_level() {
  engine::Object* o = Level_object.get();
  if (o == nullptr) return;
  if (auto* t = o->get_in_children<engine::TextMesh>(true)) t->set_text("Level " + std::to_string(current_level + 1));
  o->set_active(true);
}

void RetroGame::update() {
  if (inert_) return;
  switch (state) {
    case gamestate::IN_PROGRESS: game_step(); break;
    case gamestate::IN_GAMEOVER:
      if (game_now() >= gameovertime) {
        Vaultrix::SetInt("CurrentScore", Score::Getscore());
        state = gamestate::IN_HIGHSCORES;
        Vaultrix::Save();
      }
      break;
    case gamestate::IN_HIGHSCORES:
      // The state moves on before the load is asked for, so later frames fall into the default
      // case and do not ask again.
      state = gamestate::IN_HIGHSCORESSHOWING;
      world().load_scene(scores::names::HighScores);
      break;
    default: break;
  }
}

void RetroGame::game_step() {
  // 1. Tube census: a tube that came back idle is armed here and counts from the next frame.
  TorpedosInPlay = 0;
  int ready = 0;
  for (int i = 0; i < MaxTorpedos; ++i) {
    RetroTorpedo* t = Torpedoes[static_cast<std::size_t>(i)].get();
    if (t == nullptr) continue;
    switch (t->state) {
      case RetroTorpedo::torpedostate::ARMED: ++ready; break;
      case RetroTorpedo::torpedostate::RUNNING: ++TorpedosInPlay; break;
      case RetroTorpedo::torpedostate::IDLE: t->state = RetroTorpedo::torpedostate::ARMED; break;
      // Fired, but its own update() has not launched it yet: neither ready nor in play.
      case RetroTorpedo::torpedostate::FIRE: break;
    }
  }
  // 2. The fire button's picture changes only between none ready and some ready.
  if (ready != LastTubesReady) {
    Hud::UpdateRetroTorpedoCount(MaxTorpedos, TorpedosInPlay);
    TorpButtonReady = ready >= 1;
    if (auto* b = Fire1Button.get())
      b->set_sprite(TorpButtonReady ? retro::names::ButtonFireOn : retro::names::ButtonFireOff);
    LastTubesReady = ready;
  }
  // 3. Fire: a held button fires as soon as a tube is ready.
  if (TorpButtonReady) {
    if (FirePressed) {
      OnFireTorp();
      // Cleared after the shot, so one press gives one torpedo; a press made with no tube ready
      // waits until a tube is armed or the button is released.
      FirePressed = false;
    } else if (world().input().key_down(engine::Key::Space)) {
      OnFireTorp();
    }
  }
  // 4. Death; the rest of this frame's step still runs.
  if (Score::health == 0) {
    state = gamestate::IN_GAMEOVER;
    if (auto* g = gameover_object.get()) g->set_active(true);
    if (auto* src = object().get<engine::AudioSource>(); src && SFX_GameOver) src->play_one_shot(SFX_GameOver);
    gameovertime = game_now() + k_gameover_pause;
    Music::GameOver();
  }
  // 5.
  Gen::cursor_getpressed();
  // 6. Move: the buttons before the keys, left before right.
  const engine::Input& in = world().input();
  float dt = delta_time();
  int dir = 0;
  if (LeftPressed) dir = -1;
  else if (RightPressed) dir = 1;
  else if (in.key(engine::Key::Left)) dir = -1;
  else if (in.key(engine::Key::Right)) dir = 1;
  // Clamped to the limit: at 449 with a 0.02 s frame the step of 4 would give 453, so it stops at
  // 451.
  if (dir < 0) SubPos.x = std::max(SubPos.x - k_sub_speed * dt, -k_sub_limit);
  else if (dir > 0) SubPos.x = std::min(SubPos.x + k_sub_speed * dt, k_sub_limit);
  if (dir != 0)
    if (engine::Object* s = SubObject.get()) s->transform().set_local_position(SubPos);
  // 7. Spawn tick.
  float now = game_now();
  if (now < nexttime) return;
  // Counted from now, not from the missed time, so a long stall yields one tick and not a burst.
  nexttime = now + k_spawn_interval;
  RetroShipsPool* pool = ShipPoolObject.get();
  // With none in play a Medusa is sent for sure; with one, a second comes with a chance of 50 in
  // 1000 per tick, about once in 30 seconds; a third is never sent.
  if (nummedusainplay == 0 || (nummedusainplay == 1 && Control::perdec(50))) {
    ShipTypes kind = Control::perdec(500) ? ShipTypes::MEDUSABLUE : ShipTypes::MEDUSARED;
    int y = world().random().range(-164, 45);
    bool left = Control::perdec(500);
    if (pool != nullptr) pool->Launch(kind, static_cast<float>(y), left);
    ++nummedusainplay;
  }
  int n = numshipsinplay;
  // An empty sea is refilled for sure; otherwise the level decides. Level 0 has only zero chances,
  // so ships come one at a time; level 1 adds a second at 500 in 1000. With six in play nothing is
  // added.
  if (n == 0) AddShip(0);
  else if (n <= 5 && Control::perdec(row().adding_chance(n))) AddShip(n);
}

// Takes the lowest armed tube and does nothing when none is armed. Fire() moves the tube out of
// ARMED, so the next call takes another one.
void RetroGame::OnFireTorp() {
  for (int i = 0; i < MaxTorpedos; ++i) {
    RetroTorpedo* t = Torpedoes[static_cast<std::size_t>(i)].get();
    if (t == nullptr || t->state != RetroTorpedo::torpedostate::ARMED) continue;
    t->Fire();
    Hud::UpdateRetroTorpedoCount(MaxTorpedos, TorpedosInPlay);
    return;
  }
}

void RetroGame::AddShip(int idx) {
  const level_struct& L = row();
  auto kind = static_cast<ShipTypes>(Control::tabledec(L.Whatshiptab));
  ++numshipsinplay;
  // At most five other ships are in play here and surface ships have six lanes, so one is free;
  // should a caller ever break that, no ship rather than a hang.
  bool sub = kind == ShipTypes::SUB;
  int lo = sub ? 0 : 5;
  if (std::count(lanesused.begin() + lo, lanesused.begin() + MAXLANES, 0) == 0) {
    D::warn("AddShip: no free lane for kind {0}", static_cast<int>(kind));
    --numshipsinplay;
    return;
  }
  int lane;
  // Ends because the count above found at least one free lane in the same range.
  do {
    lane = world().random().range(lo, MAXLANES);
  } while (lanesused[static_cast<std::size_t>(lane)] != 0);
  lanesused[static_cast<std::size_t>(lane)] = 1;
  bool left = Control::perdec(500);
  RetroShipsPool* pool = ShipPoolObject.get();
  engine::Object* ship = pool ? pool->Launch(kind, static_cast<float>(20 * lane + 26), left) : nullptr;
  if (idx >= 0 && idx < MAXSHIPS) objects_ships[static_cast<std::size_t>(idx)] = ship;
  if (ship == nullptr) {
    // Nothing to launch (no pool, or every boat of the kind busy): the lane and the count go back.
    lanesused[static_cast<std::size_t>(lane)] = 0;
    --numshipsinplay;
    return;
  }
  namespace n = retro::names;
  // RemoveShip frees a lane by its number, so the ship has to be told which one it holds.
  ship->send(n::SetLane, lane);
  ship->send(n::SetBarrageChance, L.BarrageChance);
  ship->send(n::SetNumBarrages, L.NumBarrages);
  ship->send(n::SetMaxInABarrage, L.MaxInABarrage);
}

void RetroGame::RemoveShip(int lane, bool sunk, ShipStance /*stance*/) {
  if (numshipsinplay > 0) --numshipsinplay;
  if (lane >= 0 && lane < MAXLANES) lanesused[static_cast<std::size_t>(lane)] = 0;
  if (sunk) {
    ++kills;
    // Only sunk ships count: the seventh kill lifts the row from 0 to 1, which show_level prints
    // as Level 2.
    current_level = retro_tables::level_for_kills(kills);
  }
  if (current_level != last_level) {
    last_level = current_level;
    if (RetroGame* g = instance.get()) g->show_level();
  }
}

void RetroGame::RemoveMedusa() {
  if (nummedusainplay > 0) --nummedusainplay;
}
