// The Retro controller: spawn ticks and limits, the level ladder, the tubes and the fire button,
// steering by buttons and keys, and the game over.
#include "game/retro/retro_game.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/render/text_mesh.h"
#include "game/shell/music.h"
#include "tests/game/retro/retro_fixture.h"

using namespace retro_test;

namespace {

TEST(RetroLevels, KillsPickTheRow) {
  struct Case {
    int kills, row;
  };
  for (Case c : {Case{0, 0}, {6, 0}, {7, 1}, {20, 1}, {21, 2}, {40, 2}, {41, 3}, {61, 4}, {80, 4}, {81, 5}, {91, 6},
                 {111, 7}, {120, 7}, {121, 8}, {130, 8}, {131, 9}, {140, 9}, {141, 10}, {200, 10}, {201, 11},
                 {5000, 11}})
    EXPECT_EQ(retro_tables::level_for_kills(c.kills), c.row) << c.kills << " kills";
}

TEST(RetroLevels, TheShipKindTableGivesTheSubmarineWhatIsLeft) {
  // The weights walk from a draw of 0..999; the submarine's row takes the last hundred.
  struct Case {
    int draw;
    Kind kind;
  };
  for (Case c : {Case{0, Kind::PTBOAT}, {99, Kind::PTBOAT}, {100, Kind::FRIGATE}, {299, Kind::FRIGATE},
                 {300, Kind::DESTROYER}, {700, Kind::CARRIER}, {899, Kind::CARRIER}, {900, Kind::SUB}, {999, Kind::SUB}})
    EXPECT_EQ(Control::tabledec_at(retro_tables::WhatShipTab_1, c.draw), static_cast<int>(c.kind)) << c.draw;
}

TEST(RetroGameStart, OpensAtLevelOneWithTheSubmarineAndFourArmedTubes) {
  Retro r;
  RetroGame& g = r.game();
  EXPECT_EQ(RetroGame::state, RetroGame::gamestate::IN_PROGRESS);
  EXPECT_EQ(g.SubObject->transform().local_position(), glm::vec3(0, -264, 0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.tube(i).state, TState::ARMED) << i;
  auto* level = g.Level_object.get();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->active_self());
  EXPECT_EQ(level->get<engine::TextMesh>()->text(), "Level 1");
  EXPECT_EQ(Hud::instance->TorpedohudCount->text(), "4");
  EXPECT_EQ(Hud::instance->HealthCount->text(), "6");
}

TEST(RetroGameStart, ASecondControllerStaysInert) {
  Retro r;
  engine::Object& extra = r.h.world().create_object("SecondRetroGame");
  extra.add<RetroGame>();
  r.h.step();
  EXPECT_TRUE(r.h.logged("Cannot have two instances of singleton. Self destruction in 3..."));
  EXPECT_EQ(RetroGame::instance.get(), &r.game());
}

// Plays on with the submarine kept afloat, noting each frame's counts.
struct Watch {
  int max_ships = 0, max_medusas = 0;
  std::vector<double> ship_joins;  // game times at which the ship count rose
};

Watch play(Retro& r, float seconds) {
  Watch w;
  int last = RetroGame::numshipsinplay;
  for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
    Score::health = 6;
    r.h.step();
    w.max_ships = std::max(w.max_ships, RetroGame::numshipsinplay);
    w.max_medusas = std::max(w.max_medusas, RetroGame::nummedusainplay);
    if (RetroGame::numshipsinplay > last) w.ship_joins.push_back(r.now());
    last = RetroGame::numshipsinplay;
  }
  return w;
}

TEST(RetroSpawning, RowZeroKeepsOneShipInPlayAndTheFirstComesAfterOneSecond) {
  Retro r;
  double start = r.now();
  Watch w = play(r, 90);
  ASSERT_FALSE(w.ship_joins.empty());
  EXPECT_NEAR(w.ship_joins.front() - start, 1.0, 1.5 / 60);
  EXPECT_EQ(w.max_ships, 1);
  EXPECT_EQ(RetroGame::current_level, 0);

  // The seventh kill opens row 1, announced as Level 2, and a second ship can join.
  RetroGame::kills = 6;
  int lane = 0;
  while (RetroGame::lanesused[static_cast<std::size_t>(lane)] == 0) ++lane;
  RetroGame::RemoveShip(lane, true, RetroGame::ShipStance::ENEMY);
  EXPECT_EQ(RetroGame::current_level, 1);
  EXPECT_EQ(r.game().Level_object->get<engine::TextMesh>()->text(), "Level 2");
  EXPECT_GE(play(r, 90).max_ships, 2);
}

TEST(RetroSpawning, ShipsJoinOnlyOnTheTickAndNeverMoreThanSixShipsAndTwoMedusas) {
  Retro r;
  double start = r.now();
  RetroGame::kills = 300;
  RetroGame::current_level = RetroGame::last_level = 11;
  Watch w = play(r, 240);
  EXPECT_EQ(w.max_ships, 6);
  EXPECT_LE(w.max_medusas, 2);
  EXPECT_GE(w.max_medusas, 1);
  ASSERT_GT(w.ship_joins.size(), 20u);
  for (double t : w.ship_joins) {
    // Ticks at 1 s, 2.5 s, 4 s ... after the start.
    double ticks = (t - start - 1.0) / 1.5;
    EXPECT_NEAR(ticks, std::round(ticks), 1.5 / 60 / 1.5) << "joined at " << t - start;
  }
  // Every surface ship sits in lanes 5..10, y = 20 × lane + 26, submarines anywhere in 0..10.
  for (int k = 0; k < 6; ++k)
    for (auto& b : r.pool().pool_of(k)) {
      if (!b || b->state == BState::IDLE) continue;
      EXPECT_EQ(b->pos.y, static_cast<float>(20 * b->laneused + 26));
      EXPECT_GE(b->laneused, k == static_cast<int>(Kind::SUB) ? 0 : 5);
      EXPECT_LE(b->laneused, 10);
    }
}

TEST(RetroTubes, TheFireSpriteChangesOnlyBetweenNoneAndSomeReady) {
  Retro r;
  r.quiet();
  RetroGame& g = r.game();
  auto sprite = [&] { return g.Fire1Button->sprite_name(); };
  EXPECT_EQ(sprite(), "ButtonFireOn");
  // Four shots, one a frame; the sprite is set only when none is left.
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    g.FirePressed = true;
    r.h.step();
    seen.push_back(sprite());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"ButtonFireOn", "ButtonFireOn", "ButtonFireOn", "ButtonFireOn",
                                            "ButtonFireOff", "ButtonFireOff"}));
  EXPECT_EQ(Hud::instance->TorpedohudCount->text(), "0");
  // A held fire button fires as soon as a tube is back: the first torpedo tops out and goes again.
  while (r.tube(0).state == TState::RUNNING) r.h.step();
  r.h.step();  // the census arms it
  r.h.step();  // it counts as ready, the sprite comes back and the held press fires it
  EXPECT_EQ(sprite(), "ButtonFireOn");
  EXPECT_EQ(engine::audio(r.h.world())->play_count("retro_torpedo"), 5u);
  EXPECT_NE(r.tube(0).state, TState::ARMED);
  EXPECT_FALSE(g.FirePressed);
}

TEST(RetroTubes, SpaceFiresTheFirstArmedTube) {
  Retro r;
  r.quiet();
  r.h.key_down(engine::Key::Space);
  r.h.step();
  r.h.key_up(engine::Key::Space);
  r.h.step();
  EXPECT_EQ(r.tube(0).state, TState::RUNNING);
  EXPECT_EQ(r.tube(1).state, TState::ARMED);
  EXPECT_EQ(engine::audio(r.h.world())->play_count("retro_torpedo"), 1u);
}

struct SteerCase {
  const char* name;
  bool left_button, right_button;
  bool left_key, right_key;
  int dir;
};
void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.name; }

class RetroSteering : public ::testing::TestWithParam<SteerCase> {};

TEST_P(RetroSteering, ButtonsBeforeKeysAndLeftBeforeRight) {
  const SteerCase& c = GetParam();
  Retro r;
  r.quiet();
  RetroGame& g = r.game();
  // Buttons held by fingers on the screen, keys on the keyboard: the player's own roads.
  if (c.left_button) r.h.touch_begin(1, r.screen_of(*g.LeftButton));
  if (c.right_button) r.h.touch_begin(2, r.screen_of(*g.RightButton));
  if (c.left_key) r.h.key_down(engine::Key::Left);
  if (c.right_key) r.h.key_down(engine::Key::Right);
  r.h.step();  // the buttons hear their fingers after this frame's step
  float x0 = g.SubPos.x;
  r.h.step(30);
  float moved = g.SubPos.x - x0;
  EXPECT_NEAR(moved, 200.0f * 30 / 60 * static_cast<float>(c.dir), 0.5f);
  EXPECT_EQ(g.SubObject->transform().local_position().x, g.SubPos.x);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RetroSteering,
    ::testing::Values(SteerCase{"LeftButton", true, false, false, false, -1},
                      SteerCase{"RightKey", false, false, false, true, 1},
                      SteerCase{"BothButtonsGoLeft", true, true, false, false, -1},
                      SteerCase{"BothKeysGoLeft", false, false, true, true, -1},
                      SteerCase{"RightButtonBeatsLeftKey", false, true, true, false, 1},
                      SteerCase{"LeftButtonBeatsRightKey", true, false, false, true, -1},
                      SteerCase{"NothingStays", false, false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RetroSteeringLimits, TheSubmarineStopsExactlyAtTheEdges) {
  Retro r;
  r.quiet();
  r.h.key_down(engine::Key::Left);
  r.h.step_seconds(4);
  EXPECT_EQ(r.game().SubPos.x, -451.0f);
  r.h.key_up(engine::Key::Left);
  r.h.key_down(engine::Key::Right);
  r.h.step_seconds(6);
  EXPECT_EQ(r.game().SubPos.x, 451.0f);
  EXPECT_EQ(r.game().SubObject->transform().local_position().x, 451.0f);
}

TEST(RetroGameOver, NothingMovesOrLaunchesAfterwardsButASinkStillCountsAndTheScoreIsStored) {
  Retro r;
  r.quiet();
  RetroGame& g = r.game();
  // A PT boat crossing right above the submarine's middle, and a torpedo on its way to meet it.
  RetroBoat& boat = r.launch(Kind::PTBOAT, 126, true);
  boat.SetLane(5);
  RetroGame::lanesused[5] = 1;
  RetroGame::numshipsinplay = 1;
  float climb = (126.0f - (-246.0f)) / RetroTorpedo::k_speed;
  float meet_x = 0, start_x = boat.pos.x;
  while (boat.pos.x - boat.ActualSpeed * climb > meet_x) r.h.step();
  g.FirePressed = true;
  r.h.step(3);
  ASSERT_EQ(r.tube(0).state, TState::RUNNING);

  Score::AddHealth(-6);  // the last hit
  r.h.step();
  EXPECT_EQ(RetroGame::state, RetroGame::gamestate::IN_GAMEOVER);
  EXPECT_TRUE(g.gameover_object->active_self());
  EXPECT_EQ(engine::audio(r.h.world())->play_count("retro_game_over"), 1u);

  r.h.key_down(engine::Key::Right);
  g.nexttime = 0;  // a spawn tick would be due
  g.FirePressed = true;
  float x = g.SubPos.x;
  r.h.step_seconds(3.0f);
  EXPECT_EQ(g.SubPos.x, x);
  EXPECT_EQ(r.tube(1).state, TState::ARMED);
  EXPECT_EQ(RetroGame::nummedusainplay, 0);
  EXPECT_LT(boat.pos.x, start_x);
  // The torpedo already running sank the boat after the game-over moment, and it counts.
  EXPECT_EQ(boat.state, BState::IDLE);
  EXPECT_EQ(RetroGame::kills, 1);
  EXPECT_EQ(Score::Getscore(), boat.SunkScore);

  // The high-score screen takes over now, and the boat goes with the Retro scene.
  const int sunk_score = boat.SunkScore;
  r.h.step_seconds(0.6f);
  EXPECT_EQ(Vaultrix::GetInt("CurrentScore", -1), sunk_score);
  EXPECT_EQ(RetroGame::state, RetroGame::gamestate::IN_HIGHSCORESSHOWING);
}

TEST(RetroMusic, TheTrackLoopsAsMusicAndFadesOutAtTheGameOver) {
  Retro r;
  r.quiet();
  const engine::PlayRecord* p = engine::audio(r.h.world())->last_play("music_retro");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->loop);
  EXPECT_EQ(p->group, engine::AudioGroup::Music);
  engine::AudioSource& src = *Music::instance->asource.get();
  const float full = src.volume();
  EXPECT_GT(full, 0.0f);

  Score::AddHealth(-Score::health);
  r.h.step_seconds(Music::k_game_over_seconds / 2);
  EXPECT_GT(src.volume(), 0.0f);
  EXPECT_LT(src.volume(), full);
  r.h.step_seconds(Music::k_game_over_seconds / 2 + 0.1f);
  EXPECT_EQ(src.volume(), 0.0f);
}

}  // namespace
