/*
 * Plays battle scenes in the headless harness and checks the counts of ships, lanes and aircraft,
 * the score and its bars, pausing, and the end of a battle. The Battle fixture loads a scene and
 * steps it once; a test then sets the static totals in Game, Score or Sub, or calls a method,
 * steps on and reads the result. Those totals belong to no single world, so a test sets the ones
 * it depends on after loading. Battle::play resets convoy to 0 and health to 6 before each frame,
 * so tests that need other values there must step the harness directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "content/catalogue.h"
#include "engine/audio/audio_system.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/ui.h"
#include "game/battle/pause.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/fleet/vessel.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

using battle_test::Battle;

// Skips banners already marked for destruction, which can still be in the object list, so the
// result holds just those that will stay.
std::vector<std::string> banner_texts(engine::World& w) {
  std::vector<std::string> out;
  for (auto& o : w.objects())
    if (o->name() == "Level" && !o->destroy_pending())
      if (auto* t = o->get_in_children<engine::TextMesh>()) out.push_back(t->text());
  return out;
}

TEST(Battle, StartsInProgressWithTheFirstBannerAndItsLogLines) {
  Battle b;
  EXPECT_TRUE(Game::game_running());
  EXPECT_TRUE(b.h.logged("VOX "));
  EXPECT_TRUE(b.h.logged("Control.Start Called"));
  EXPECT_TRUE(b.h.logged("Game Vol= 0"));
  EXPECT_EQ(banner_texts(b.h.world()), std::vector<std::string>{"Level 1"});
  EXPECT_FALSE(Game::Mayhem);
  EXPECT_EQ(Sub::MaxTorpedos, 3);
}

TEST(Battle, KillLadderRaisesTheLevelOnTheSeventhSinking) {
  Battle b;
  b.h.step_seconds(6);  // the first banner has flown past
  ASSERT_TRUE(banner_texts(b.h.world()).empty());
  // No ships stand behind these calls: RemoveShip works on the counts alone. Six kills leave the
  // level at 0 and the seventh raises it to 1. The banner shows current_level + 1, and is there
  // without a step.
  for (int i = 0; i < 6; ++i) Game::RemoveShip(i, true, Game::ShipStance::ENEMY);
  EXPECT_EQ(Game::current_level, 0);
  EXPECT_TRUE(banner_texts(b.h.world()).empty());
  Game::RemoveShip(6, true, Game::ShipStance::ENEMY);
  EXPECT_EQ(Game::kills, 7);
  EXPECT_EQ(Game::current_level, 1);
  EXPECT_EQ(banner_texts(b.h.world()), std::vector<std::string>{"Level 2"});
}

TEST(Battle, RemovalsFreeLanesAndOnlySinkingsCount) {
  Battle b;
  b.clear_ships();
  Game::lanesused[3] = 1;
  Game::numshipsinplay = 1;
  Game::RemoveShip(3, false, Game::ShipStance::ENEMY);  // an escape
  EXPECT_EQ(Game::lanesused[3], 0);
  EXPECT_EQ(Game::numshipsinplay, 0);
  EXPECT_EQ(Game::kills, 0);
  Game::lanesused[5] = 1;
  Game::RemoveShip(5, true, Game::ShipStance::FRIENDLY);  // a sunk cargo ship is a kill too
  EXPECT_EQ(Game::kills, 1);
  EXPECT_EQ(Game::numfriendlyinplay, 0);  // clamped at 0
  // A ship leaving with RECHARGE counts as an enemy: the enemy count falls, the friendly one stays.
  Game::numshipsinplay = 2;
  Game::numfriendlyinplay = 1;
  Game::lanesused[1] = 1;
  Game::RemoveShip(1, false, Game::ShipStance::RECHARGE);
  EXPECT_EQ(Game::numshipsinplay, 1);
  EXPECT_EQ(Game::numfriendlyinplay, 1);
  EXPECT_EQ(Game::lanesused[1], 0);
  EXPECT_EQ(Game::kills, 1);
}

TEST(Battle, LaneDepths) {
  // Lanes are 10 apart and numbered 0 to 11. The second argument is true for landscape: lane 11
  // lies at 70 + 110 = 180 there, and at 80 + 110 = 190 in portrait.
  EXPECT_EQ(Game::lane_depth(0, true), 70);
  EXPECT_EQ(Game::lane_depth(11, true), 180);
  EXPECT_EQ(Game::lane_depth(0, false), 80);
  EXPECT_EQ(Game::lane_depth(11, false), 190);
  Battle portrait("gamescene", {.width = 768, .height = 1024});
  portrait.h.step_seconds(1.5f);
  auto ships = portrait.ships();
  ASSERT_EQ(ships.size(), 1u);
  float z = ships[0]->transform().position().z;
  EXPECT_GE(z, 80);
  EXPECT_LE(z, 190);
  EXPECT_EQ(std::fmod(z, 10.0f), 0);
}

TEST(Battle, CargoDrawAtMaxFriendlyAddsNothing) {
  Battle b("gamesceneMayhem");
  ASSERT_TRUE(Game::Mayhem);
  int cargo_made = 0, tries = 0;
  for (int i = 0; i < 60; ++i) {
    b.clear_ships();
    // Set after clear_ships, which zeroes it. The count of one has no ship or lane behind it,
    // which is why the lanes taken are compared with the enemy count alone below.
    Game::numfriendlyinplay = 1;  // level 0 allows one
    b.game().AddShip(0, false);
    ++tries;
    for (auto* s : b.ships()) cargo_made += s->name() == "ship_cargo" ? 1 : 0;
    EXPECT_EQ(Game::numfriendlyinplay, 1);
    EXPECT_EQ(std::count(Game::lanesused.begin(), Game::lanesused.end(), 1), Game::numshipsinplay);
  }
  EXPECT_EQ(cargo_made, 0);
}

TEST(Battle, ThreeEnemyShipsBlockSpawningWhateverTheFriendlyCount) {
  Battle b("gamesceneMayhem");
  b.clear_ships();
  // With no real ships behind this count, nothing can sink or escape to lower it during the 20
  // seconds.
  Game::numshipsinplay = 3;
  Game::numfriendlyinplay = 0;
  b.h.step_seconds(20);
  EXPECT_TRUE(b.ships().empty());
}

TEST(Battle, NoAircraftForThirtySecondsAfterOneLeaves) {
  // Whatever the attack aircraft's template holds, the spawner only needs it to be made.
  auto cat = std::make_shared<engine::Catalogue>(*content::catalogue());
  // Replaces the template in a copy, leaving the shared catalogue as it was. An aircraft made from
  // an empty template never reports itself gone, so the count falls only through the
  // RemoveAirplane call below.
  cat->add_template("zero", [](engine::World&, engine::Object&) {});
  Battle b("gamesceneMayhem", {}, cat);
  Game::current_level = Game::last_level = 10;  // up to four aircraft, 350 in 1000 per tick
  b.play(60);
  ASSERT_GT(Game::numplanesinplay, 0);
  Game::RemoveAirplane();
  int after = Game::numplanesinplay;
  b.play(29.5f);
  EXPECT_EQ(Game::numplanesinplay, after);
  b.play(30);
  EXPECT_GT(Game::numplanesinplay, after);
}

TEST(Battle, SupplyDropChecksEveryTwentySecondsAndSixtyAfterADrop) {
  Battle b("gamesceneMayhem");
  Game& g = b.game();
  // The check at 10 s finds no need for a drop and sets the next for 10 + 20 = 30 s.
  b.play(10.5f);  // convoy held at 0: below the threshold
  EXPECT_NEAR(g.airdroptime, 30.0f, 0.1f);
  b.play(19.3f);
  EXPECT_EQ(b.h.world().find("P51"), nullptr);
  // From here the harness is stepped directly, as play would put convoy back to 0 before the check
  // at 30 s. The drop then sets the next check for 30 + 60 = 90 s.
  Score::convoy = 4;
  b.h.step_seconds(0.3f);
  EXPECT_NEAR(g.airdroptime, 90.0f, 0.1f);  // dropped at 30 s
  EXPECT_NE(b.h.world().find("P51"), nullptr);
}

TEST(Battle, HealthCrateCooldowns) {
  for (const char* scene : {"gamescene", "gamesceneMayhem"}) {
    Battle b(scene);
    auto* button = b.h.world().find("HealthButton")->get<engine::ui::Button>();
    b.play(4.5f);
    EXPECT_FALSE(button->interactable());
    b.play(1);
    ASSERT_TRUE(button->interactable());
    b.game().OnLaunchHealthCreatePressed();
    float cooldown = Game::Mayhem ? 120.0f : 240.0f;
    EXPECT_NEAR(b.game().nexthealthcrate, b.h.world().clock().time() + cooldown, 0.05);
    // One frame: 0.02 * 60 + 0.5 is 1.7, which play cuts to 1. The button must go dead at once,
    // not some time into the cooldown.
    b.play(0.02f);
    EXPECT_FALSE(button->interactable());
    b.play(cooldown - 1);
    EXPECT_FALSE(button->interactable());
    b.play(1.5f);
    EXPECT_TRUE(button->interactable());
  }
}

TEST(Battle, GameOverOnceWithBothBannersWhenHealthAndConvoyEndTogether) {
  Battle b;
  Score::Addscore(4250);
  // Both losing conditions are set before the same frame, so both banners must appear while the
  // sound, and the end itself, happen once.
  Score::health = 0;
  Score::convoy = 5;
  b.h.step(3);
  EXPECT_FALSE(Game::game_running());
  EXPECT_TRUE(b.h.world().find("GameOver"));
  EXPECT_TRUE(b.h.world().find("ConvoyLost"));
  auto* audio = engine::audio(b.h.world());
  EXPECT_EQ(audio->play_count("gameover"), 1u);
  // The default of -1 tells a score that was never stored from a stored 0.
  EXPECT_EQ(Vaultrix::GetInt("CurrentScore", -1), 4250);
  std::size_t ships = b.ships().size();
  // With the three steps above this makes 4.95 seconds, just short of the five after which the
  // high scores load; the 0.2 seconds below carry it past.
  b.h.step_seconds(4.9f);
  EXPECT_EQ(b.ships().size(), ships);  // nothing new after the end
  EXPECT_EQ(audio->play_count("gameover"), 1u);
  EXPECT_EQ(b.h.world().scene_name(), "gamescene");
  b.h.step_seconds(0.2f);
  EXPECT_EQ(b.h.world().scene_name(), "HighScores");
}

// The barrage values told to 300 new barrage ships (the others ignore them).
std::map<std::pair<int, int>, int> barrage_values(Battle& b, int hardness) {
  // Ships are drawn at random, so the loop clears and adds until 300 with barrages have been seen.
  // Only those move n on; the map counts how often each pair of chance and barrages allowed came
  // up.
  b.game().HardnessLevel = hardness;
  std::map<std::pair<int, int>, int> seen;
  for (int n = 0; n < 300;) {
    b.clear_ships();
    b.game().AddShip(0, false);
    for (auto* s : b.ships()) {
      if (auto* v = s->get<Vessel>(); v && v->row().barrages) {
        ++seen[{v->barrage_chance, v->barages_allowed}];
        ++n;
      }
    }
  }
  return seen;
}

TEST(Battle, DifficultyAdjustsBarrageChanceAndCount) {
  {
    Battle classic;  // level 0: chance 75, two barrages
    auto normal = barrage_values(classic, 0);
    // The sizes are checked first because operator[] adds a missing pair to the map with a count
    // of 0.
    ASSERT_EQ(normal.size(), 2u);
    // About one ship in five gets a third barrage: 60 of 300 expected, with roughly 39 to 81
    // accepted so that chance does not fail the test.
    EXPECT_NEAR(normal[std::make_pair(75, 3)] / 300.0, 0.2, 0.07);
    auto easier = barrage_values(classic, 1);
    ASSERT_EQ(easier.size(), 2u);
    // Hardness 1 lowers the chance from 75 to 50, and about half the ships get one barrage instead
    // of two.
    EXPECT_NEAR(easier[std::make_pair(50, 1)] / 300.0, 0.5, 0.1);
    EXPECT_GT(easier[std::make_pair(50, 2)], 0);
  }
  Battle mayhem("gamesceneMayhem");
  auto plain = barrage_values(mayhem, 0);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain.begin()->first, std::make_pair(75, 2));
}

TEST(Score, ClampsAndFormats) {
  Battle b;
  Score::Addscore(2500);
  // Taking 10000 from 2500 stops at 0 rather than going negative, so the next addition starts from
  // nothing.
  Score::Addscore(-10000);
  EXPECT_EQ(Score::score, 0);
  EXPECT_EQ(Score::score_txt, "0000000");
  Score::Addscore(12345);
  EXPECT_EQ(b.h.world().find("ScoreCount")->get<engine::ui::Label>()->text(), "0012345");
  Score::Addscore(99999999);
  // 12345 + 99999999 = 100012344, nine digits. Seven is the least width, filled with zeros, and a
  // longer score is not cut.
  EXPECT_EQ(Score::score_txt, "100012344");
  // One more escape than the convoy total can hold, so the sixth must leave it at 5. The seven
  // heals below likewise run past 0.
  for (int i = 0; i < 6; ++i) Score::Ship_escaped();
  EXPECT_EQ(Score::convoy, 5);
  EXPECT_FLOAT_EQ(b.h.world().find("ConvoySlider")->get<engine::ui::ProgressBar>()->value(), 1.0f);
  for (int i = 0; i < 7; ++i) Score::ConvoyHeal();
  EXPECT_EQ(Score::convoy, 0);
  Score::AddHealth(-1);
  EXPECT_FLOAT_EQ(b.h.world().find("HealthSlider")->get<engine::ui::ProgressBar>()->value(), 0.82f);
  for (int i = 0; i < 9; ++i) Score::AddHealth(-1);
  EXPECT_EQ(Score::health, 0);
}

TEST(Score, ANewBattleShowsAFullHullAndAnEmptyConvoyBarWhateverTheLastOneLeft) {
  // What a lost battle leaves behind in the class-wide totals.
  Score::health = 0;
  Score::convoy = 5;
  Battle b;
  auto bar = [&](const char* name) { return b.h.world().find(name)->get<engine::ui::ProgressBar>()->value(); };
  EXPECT_FLOAT_EQ(bar("HealthSlider"), 1.0f);
  EXPECT_FLOAT_EQ(bar("ConvoySlider"), 0.0f);
}

TEST(Score, StoredRankAboveElevenShowsAsEleven) {
  // Uses the harness directly because the rank must be stored, under the key, before the scene
  // loads, and Battle loads its scene while being constructed.
  engine::testing::Harness h;
  Vaultrix::SetSecretKey(battle_test::k_secret);
  Vaultrix::SetInt("Rank", 14);
  Vaultrix::Save();
  h.load("gamescene");
  h.step();
  EXPECT_EQ(h.world().find("RankBadge")->get<engine::ui::Sprite>()->sprite_name(), "Rank11");
  EXPECT_TRUE(h.logged("Game Rank = 11"));
}

TEST(Pause, PressedTwiceRestoresTheClock) {
  Battle b;
  auto* pause = b.h.world().find("Pause")->get<Pause>();
  pause->OnPausePressed();
  EXPECT_EQ(b.h.world().clock().time_scale(), 0);
  EXPECT_TRUE(b.h.world().find("PausePanel"));
  double t = b.h.world().clock().time();
  // Frames go on being stepped, but at time scale 0 the clock must not move at all.
  b.h.step_seconds(2);
  EXPECT_EQ(b.h.world().clock().time(), t);
  pause->OnPausePressed();
  EXPECT_EQ(b.h.world().clock().time_scale(), 1);
  EXPECT_FALSE(b.h.world().find("PausePanel"));
}

TEST(Pause, LosingFocusPausesARunningBattleAndComingBackLeavesItPaused) {
  Battle b;
  engine::Object* p = b.h.world().find("Pause");
  p->send("OnApplicationFocus", false);
  EXPECT_EQ(b.h.world().clock().time_scale(), 0);
  // Getting focus back does not resume; the player has to. Losing it again must not act as a
  // toggle either, or the battle would run on in the background.
  p->send("OnApplicationFocus", true);
  EXPECT_EQ(b.h.world().clock().time_scale(), 0);
  p->send("OnApplicationFocus", false);  // already paused: stays paused
  EXPECT_EQ(b.h.world().clock().time_scale(), 0);
}

// Starts running, not paused, with no ships and the health button ready, so that a later refusal
// can only come from the pause or the end of the battle.
struct PausedBattle : Battle {
  PausedBattle() {
    clear_ships();
    play(6);  // past the health crate's first cooldown
  }
  Pause& pause() { return *h.world().find("Pause")->get<Pause>(); }
  engine::ui::Button& health_button() { return *h.world().find("HealthButton")->get<engine::ui::Button>(); }
  bool paused() { return h.world().clock().time_scale() == 0; }
  // The step between touch and release lets the frame see the finger down; without it the press
  // could pass unnoticed.
  void tap(glm::vec2 px) {
    h.touch_begin(7, px);
    h.step();
    h.touch_end(7);
    h.step();
  }
};

TEST(Pause, WhilePausedNoWeaponFiresAndNothingIsSpent) {
  PausedBattle b;
  ASSERT_TRUE(b.health_button().interactable());
  float crate_due = b.game().nexthealthcrate;
  b.pause().OnPausePressed();
  // The finger stays down through the pause. Nothing may fire until the battle resumes, when the
  // same touch launches one torpedo.
  b.h.touch_begin(1, {600, 250});  // the sea
  b.play(0.5f);
  EXPECT_EQ(Sub::TorpedosInPlay, 0);
  EXPECT_FALSE(b.health_button().interactable());
  // Calls the handler directly, past the button's own interactable check, so the handler must
  // refuse by itself.
  b.game().OnLaunchHealthCreatePressed();  // a press reaching the covered button
  EXPECT_EQ(b.game().nexthealthcrate, crate_due);
  b.pause().OnResumePressed();
  b.play(0.1f);
  EXPECT_EQ(Sub::TorpedosInPlay, 1);
  EXPECT_TRUE(b.health_button().interactable());
}

TEST(Pause, EscapePAndAControllersStartToggleIt) {
  for (engine::Key k : {engine::Key::Escape, engine::Key::P, engine::Key::Enter}) {
    PausedBattle b;
    b.h.key_down(k);
    b.h.step();
    EXPECT_TRUE(b.paused()) << static_cast<int>(k);
    EXPECT_TRUE(b.h.world().find("PausePanel"));
    // The key has to come up between presses: one press toggles once, and neither holding nor
    // releasing it toggles again.
    b.h.key_up(k);
    b.h.step();
    EXPECT_TRUE(b.paused());
    b.h.key_down(k);
    b.h.step();
    EXPECT_FALSE(b.paused()) << static_cast<int>(k);
  }
}

// The panel covers the pause button: its Resume button resumes (and fires nothing, though it
// lies over the sea), its Menu button leaves for the menu with the clock running.
TEST(Pause, ThePanelsButtonsResumeOrLeaveForTheMenu) {
  PausedBattle b;
  b.pause().OnPausePressed();
  // Offsets from the screen centre at (512, 384), giving the pixel (362, 324).
  b.tap({512 - 150, 384 - 60});
  EXPECT_FALSE(b.paused());
  EXPECT_FALSE(b.h.world().find("PausePanel"));
  b.play(0.5f);
  EXPECT_EQ(Sub::TorpedosInPlay, 0);

  b.pause().OnPausePressed();
  b.tap({512 + 150, 384 - 60});
  b.h.step();
  EXPECT_FALSE(b.paused());
  EXPECT_EQ(b.h.world().scene_name(), "menuscene");
}

// A pause key or a lost focus in the frame the Menu button is pressed must not stop the menu's
// clock: the menu would stand still for good, its buttons dead.
TEST(Pause, ATogglePressedAsTheMenuIsLeftForLeavesTheMenusClockRunning) {
  for (bool by_focus : {false, true}) {
    SCOPED_TRACE(by_focus ? "focus lost" : "pause pressed");
    PausedBattle b;
    b.pause().OnPausePressed();
    // No step comes between this and the toggle, so the battle scene and its Pause object still
    // exist when the second request arrives.
    b.pause().OnMenuPressed();
    if (by_focus) b.h.world().find("Pause")->send("OnApplicationFocus", false);
    else b.pause().OnPausePressed();
    b.h.step();
    ASSERT_EQ(b.h.world().scene_name(), "menuscene");
    double t = b.h.world().clock().time();
    b.h.step_seconds(1);
    EXPECT_GT(b.h.world().clock().time(), t + 0.9);
  }
}

TEST(Battle, NothingOfTheControlsWorksAfterGameOver) {
  PausedBattle b;
  ASSERT_TRUE(b.health_button().interactable());
  float crate_due = b.game().nexthealthcrate;
  Score::health = 0;
  // Stepped directly, since play would restore health to 6 and the battle would not end.
  b.h.step();
  ASSERT_FALSE(Game::game_running());
  EXPECT_FALSE(b.health_button().interactable());
  EXPECT_FALSE(b.h.world().find("MineButton")->get<engine::ui::Button>()->interactable());
  b.tap({-448 + 512, -318 + 384});  // on the health button
  b.game().OnLaunchHealthCreatePressed();
  EXPECT_EQ(b.game().nexthealthcrate, crate_due);
  b.pause().OnPausePressed();
  EXPECT_FALSE(b.paused());
  b.h.key_down(engine::Key::P);
  b.h.step();
  EXPECT_FALSE(b.paused());
  b.h.touch_begin(1, {600, 250});
  b.h.step_seconds(1);
  EXPECT_EQ(Sub::TorpedosInPlay, 0);
}

TEST(LevelBanner, LeavesOnlyAfterItsFirstTenthOfASecond) {
  Battle b;
  engine::Ref<engine::Object> banner = b.h.world().create("Level");
  banner->transform().set_position({0, 0, 8});
  // Three frames in, the banner must still be there; nine frames in, it must be gone. The tenth of
  // a second, six frames, falls between the two.
  b.h.step_seconds(0.05f);
  EXPECT_TRUE(banner);
  b.h.step_seconds(0.1f);
  EXPECT_FALSE(banner);
}

TEST(Battle, MayhemTenMinutesKeepsLanesDistinctAndWithinLimits) {
  Battle b("gamesceneMayhem");
  int most_enemies = 0, frames = 0;
  std::set<int> lanes_seen;
  for (int f = 0; f < 60 * 600; ++f) {
    // Exactly one frame, since 1.5 is cut to 1, so the limits below are checked after each of the
    // 36000 frames.
    b.play(1.0f / 60);
    ++frames;
    std::set<int> lanes;
    int enemies = 0, friends = 0;
    for (auto* s : b.ships()) {
      auto* v = s->get<Vessel>();
      ASSERT_NE(v, nullptr);
      // insert reports false when the lane is already in this frame's set, which means two ships
      // share it.
      ASSERT_TRUE(lanes.insert(v->laneused).second) << "two ships in lane " << v->laneused;
      lanes_seen.insert(v->laneused);
      // Only a crossing ship that is still afloat is bound to its lane's depth, so the others are
      // left out of this check.
      if (v->state != Vessel::State::SINKING && v->row().motion == fleet::Motion::Crossing) {
        ASSERT_FLOAT_EQ(s->transform().position().z, Game::lane_depth(v->laneused, Gen::landscape));
      }
      if (v->row().type == ShipTypes::CARGO) ++friends;
      else if (v->row().type != ShipTypes::SUBU212) ++enemies;
    }
    ASSERT_LE(enemies, 3);
    ASSERT_LE(friends, battle_tables::levelsMayhem[static_cast<std::size_t>(Game::current_level)].MaxFriendly + 1);
    most_enemies = std::max(most_enemies, enemies);
  }
  EXPECT_TRUE(Game::game_running());
  // These two keep the test from passing on an empty sea: ships must really have come, and in at
  // least six lanes.
  EXPECT_GE(lanes_seen.size(), 6u);
  EXPECT_GE(most_enemies, 1);
}

}  // namespace

namespace {

// The game's catalogue without the templates `drop` names.
template <class Drop>
std::shared_ptr<engine::Catalogue> catalogue_without(Drop drop) {
  // Builds a new catalogue rather than removing from the shared one. All scenes are kept, so a
  // scene can still ask for a template that drop has left out.
  auto cat = content::catalogue();
  auto reduced = std::make_shared<engine::Catalogue>();
  for (const auto& name : cat->scene_names()) reduced->add_scene(name, *cat->find_scene(name));
  for (const auto& name : cat->template_names())
    if (!drop(name)) reduced->add_template(name, *cat->find_template(name));
  return reduced;
}

TEST(Battle, AShipWhoseTemplateIsMissingGivesItsLaneAndCountBack) {
  engine::testing::HarnessDesc d;
  // The same battle, with every ship template but the frigate missing.
  d.catalogue = catalogue_without(
      [](const std::string& name) { return name.rfind("ship_", 0) == 0 && name != "ship_frigate"; });
  engine::testing::Harness h(d);
  Vaultrix::SetSecretKey(battle_test::k_secret);
  h.load("gamescene");
  // Which ship is drawn is left to chance, so this runs up to 600 seconds until a missing one has
  // been asked for. Health and convoy are reset each second to keep the battle going.
  for (int i = 0; i < 600 && !h.logged("no template named 'ship_"); ++i) {
    Score::convoy = 0;
    Score::health = 6;
    h.step_seconds(1);
  }
  ASSERT_TRUE(h.logged("no template named 'ship_"));
  std::vector<engine::Object*> ships;
  h.world().find_all_with_tag("Ship", ships);
  int lanes = static_cast<int>(std::count(Game::lanesused.begin(), Game::lanesused.end(), 1));
  // A failed ship that kept its count or lane would leave these totals above the number of ships
  // really there.
  EXPECT_EQ(static_cast<int>(ships.size()), Game::numshipsinplay + Game::numfriendlyinplay);
  EXPECT_EQ(lanes, static_cast<int>(ships.size()));
}

}  // namespace

namespace {

TEST(Battle, AnAircraftThatCannotBeMadeIsNotCountedInPlay) {
  engine::testing::HarnessDesc d;
  d.catalogue = catalogue_without([](const std::string& name) { return name == "zero"; });
  engine::testing::Harness h(d);
  Vaultrix::SetSecretKey(battle_test::k_secret);
  h.load("gamesceneMayhem");
  // Waits for two failed attempts, up to 900 seconds. If the first were wrongly counted as in
  // play, it would take up the room and the second would not come.
  for (int i = 0; i < 900 && h.log_count("no template named 'zero'") < 2; ++i) {
    Score::convoy = 0;
    Score::health = 6;
    h.step_seconds(1);
  }
  // A second attempt comes only while the count has room for it.
  EXPECT_EQ(h.log_count("no template named 'zero'"), 2u);
  EXPECT_EQ(Game::numplanesinplay, 0);
}

}  // namespace
