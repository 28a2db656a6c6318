/*
 * Starts the high-score scene on top of chosen stored values and checks what it shows, plays, logs
 * and writes back. Screen tests build a ScreenRun, which fills the secured and plain stores before
 * loading the scene, because the screen and the rank take their values at start. Input then goes
 * in as touches, key presses or direct handler calls, and results are read from the rows, labels,
 * play counts and stores. The rank level, the player, both tables and the secured store are
 * static, so they are shared by everything in the process and each run has to set up what it
 * relies on.
 */
#include "game/scores/high_scores.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/alloc_counter.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/battle/gen.h"
#include "game/scores/names.h"
#include "game/shell/names.h"
#include "game/scores/rank.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

using engine::Object;
using engine::testing::Harness;

namespace {

// The high-score scene started with what earlier runs stored.
struct ScreenRun {
  // Values under secured go through Vaultrix and those under plain straight into the world's
  // settings; a key put in the wrong list is not found by the code that reads the other store.
  struct Stored {
    std::vector<std::pair<std::string, int>> secured;
    std::vector<std::pair<std::string, int>> plain;
  };

  // The order matters: old secured values are forgotten first, the secret key is set before any
  // secured write, and everything is saved before the load. The member h already exists here,
  // since members are constructed before the constructor's body.
  explicit ScreenRun(const Stored& stored = {}) {
    Gen::Reset();
    Vaultrix::Forget();
    for (const auto& [k, v] : stored.plain) h.world().settings().set_int(k, v);
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    for (const auto& [k, v] : stored.secured) Vaultrix::SetInt(k, v);
    Vaultrix::Save();
    h.load(scores::names::HighScores);
    h.step();  // the screen starts
  }
  // Runs before h is destroyed, because members go after the destructor's body, so the world still
  // exists while the secured store is dropped.
  ~ScreenRun() { Vaultrix::Forget(); }

  // Looks the screen up on each call and dereferences without a check, so it may be called only
  // while the high-score scene is loaded, not after the menu has taken over.
  HighScores& hs() { return *h.world().find(scores::names::HighScores)->get<HighScores>(); }
  // What the secured file on disk holds: reloading drops anything not saved.
  std::optional<int> saved(const std::string& key) {
    // Setting the key again has a side effect on the test: secured values set but not saved are
    // gone after this call.
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    // An empty result tells a key that was never written apart from one stored as 0.
    if (!Vaultrix::HasKey(key)) return std::nullopt;
    return Vaultrix::GetInt(key, 0);
  }
  std::size_t plays(const char* clip) { return engine::audio(h.world())->play_count(clip); }

  // The middle of a key's top, as the player sees it.
  glm::vec2 key_on_screen(const std::string& name) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a position.
    Object* key = h.world().find(name);
    EXPECT_NE(key, nullptr) << name;
    glm::vec3 top = key->transform().transform_point({0, 0.045f, 0});
    return glm::vec2(hs().Camera3d->world_to_screen(top));
  }
  // Press and release each get a frame of their own, so the screen sees the finger go down before
  // it sees it lifted.
  void tap(glm::vec2 at) {
    h.touch_begin(0, at);
    h.step();
    h.touch_end(0);
    h.step();
  }
  void tap_key(const std::string& name) { tap(key_on_screen(name)); }
  // Key objects are named in lower case, so 'A' taps "Key a". The space bar is called "Key space"
  // and cannot be reached from here; tap it by name. The cast to unsigned char is needed because
  // std::tolower is undefined for negative values.
  void type(const std::string& letters) {
    for (char c : letters) {
      std::string key = "Key ";
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      tap_key(key);
    }
  }
  // The keyboard has moved in and takes keys.
  void open_keyboard() {
    // Tests must pass through here before typing, as earlier taps are ignored. A failed ASSERT
    // leaves only this helper, not the test that called it.
    h.step_seconds(1.0f);
    ASSERT_EQ(hs().state, HighScores::State::SHOWINGKEYBOARD);
  }
  // The board's rows as shown: "position name score rank".
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (auto& r : hs().RowItemsItem)
      out.push_back(r->PositionLabel->text() + " " + r->NameLabel->text() + " " + r->ScoreLabel->text() + " " +
                    r->RankSprite->sprite_name());
    return out;
  }
  // Gives rows on the shown page, counted from 0, not places in the table: entry 37 on page 3 is
  // row 7. A row counts as lit only if its name label has exactly the highlight colour.
  std::vector<int> highlighted_rows() {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(hs().RowItemsItem.size()); ++i)
      if (hs().RowItemsItem[static_cast<std::size_t>(i)]->NameLabel->colour() == HighScores::k_highlight_colour) out.push_back(i);
    return out;
  }

  Harness h;
};

// A table of 100 stored entries: name n<i>, score score(i), rank 1.
void store_table(engine::Settings& s, const char* prefix, int (*score)(int)) {
  // Builds keys such as "37GScore", "37GRank" and "37GScoreName". Only the settings change; the
  // tables in memory keep their old entries until LoadLocalScores is called.
  for (int i = 0; i < HighScores::MAXENTRIES; ++i) {
    std::string p = std::to_string(i) + prefix;
    s.set_int(p + "Score", score(i));
    s.set_int(p + "Rank", 1);
    std::string name = "n";
    name += std::to_string(i);
    s.set_string(p + "ScoreName", name);
  }
}

// --- Ranks ---------------------------------------------------------------------------------------

TEST(Rank, AFinalScoreAtTheTargetRaisesTheLevelOneStepAndSavesIt) {
  struct Case {
    const char* name;
    int level, score;
    const char* line;
    int after;
    std::optional<int> stored;  // "Rank" on disk afterwards
  };
  const Case cases[] = {
      {"short of Midshipman", 0, 19999, "Rank = 0 score = 19999 target = 20000", 0, std::nullopt},
      {"Midshipman", 0, 20000, "Rank = 0 score = 20000 target = 20000", 1, 1},
      {"far past the target: one step only", 0, 2000000, "target = 20000", 1, 1},
      {"Admiral stays Admiral but is written again", 10, 7000000, "Rank = 10 score = 7000000 target = 7000000", 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Level 0 runs with no stored rank at all, so the case that falls short can expect the key to
    // be absent afterwards, not merely 0.
    ScreenRun run(c.level > 0 ? ScreenRun::Stored{.secured = {{"Rank", c.level}}} : ScreenRun::Stored{});
    ASSERT_EQ(Rank::ranklevel, c.level);
    if (c.level > 0) Vaultrix::SetInt("Rank", -1);  // unsaved: only a new write and save puts it back
    Rank::check_achievements(c.score);
    EXPECT_TRUE(run.h.logged(c.line));
    EXPECT_EQ(Rank::ranklevel, c.after);
    EXPECT_EQ(run.saved("Rank"), c.stored);
  }
}

// A write does not refresh the value compared against. After 150 is stored, 120 still passes 120 >
// 100 and replaces it, so the stored number can go down, while 100 and 90 write nothing.
TEST(Rank, PrevhighestIsRewrittenOnlyAboveTheValueReadAtStart) {
  ScreenRun run({.plain = {{"Prevhighest", 100}}});
  engine::Settings& s = run.h.world().settings();
  Rank::check_achievements(100);
  EXPECT_EQ(s.get_int("Prevhighest"), 100);
  Rank::check_achievements(150);
  EXPECT_EQ(s.get_int("Prevhighest"), 150);
  // Still compared with the 100 read at start.
  Rank::check_achievements(120);
  EXPECT_EQ(s.get_int("Prevhighest"), 120);
  Rank::check_achievements(90);
  EXPECT_EQ(s.get_int("Prevhighest"), 120);
}

TEST(Rank, ASecondRankObjectSaysSoAndLeavesTheFirstInCharge) {
  ScreenRun run({.secured = {{"Rank", 3}}});
  Rank* first = Rank::instance;
  run.h.world().create_object("Rank 2").add<Rank>();
  // A decoy: if the second object read the stored rank when it started, the level would become 7
  // instead of staying at 3.
  Vaultrix::SetInt("Rank", 7);
  run.h.step();
  EXPECT_EQ(run.h.log_count("Cannot have two instances of singleton. Self destruction in 3..."), 1u);
  EXPECT_EQ(Rank::instance, first);
  EXPECT_EQ(Rank::ranklevel, 3);
}

// --- Tables --------------------------------------------------------------------------------------

TEST(HighScoreTables, AFirstVisitWritesDefaultsAndShowsTenPagesOfFreeEntries) {
  ScreenRun run;
  engine::Settings& s = run.h.world().settings();
  // The default of -1 makes a missing key fail, so a 0 here was really written.
  for (int i = 0; i < 100; ++i)
    for (const char* word : {"LScore", "LRank", "GScore", "GRank"}) ASSERT_EQ(s.get_int(std::to_string(i) + word, -1), 0) << i << word;
  for (int i = 0; i < 100; ++i)
    for (const char* word : {"LScoreName", "GScoreName"}) ASSERT_EQ(s.get_string(std::to_string(i) + word), "- Empty -");
  // Runs the same walk for both tables through pointers to the two button handlers. Positions
  // count from 1 across pages, so row 7 of page 3 would read 38.
  for (auto show : {&HighScores::OnGlobalPressed, &HighScores::OnLocalPressed}) {
    (run.hs().*show)();
    for (int page = 0; page < 10; ++page) {
      std::vector<std::string> rows = run.rows();
      ASSERT_EQ(rows.size(), 10u);
      for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)], std::to_string(page * 10 + i + 1) + " - Empty - 00000000 Rank0");
      run.hs().OnNextPressed();
    }
    EXPECT_EQ(run.rows()[0], "1 - Empty - 00000000 Rank0");  // Next on page 9 comes back to page 0
  }
}

// Short scores are padded with zeros on the left, 4250 giving "00004250", while nine digits are
// kept whole. The same text is returned and stored in ScoreTxt.
TEST(HighScoreTables, ScoreTextHasEightDigitsOrAllOfThem) {
  Highscores_struct e;
  EXPECT_EQ(e.SetScore(4250, 2), "00004250");
  EXPECT_EQ(e.RankLevel, 2);
  EXPECT_EQ(e.SetScore(123456789, 0), "123456789");
  EXPECT_EQ(e.ScoreTxt, "123456789");
}

TEST(HighScoreTables, AnEqualScoreGoesAboveAllItsEqualsAndTheLastEntryDrops) {
  ScreenRun run;
  engine::Settings& s = run.h.world().settings();
  // The new 6300 beats every local 5000 and takes entry 0. In the global table it meets its equal
  // at 10000 - 100 × 37 = 6300 and goes in above it, pushing n37 to entry 38. Each table loses its
  // old n99.
  store_table(s, "L", [](int) { return 5000; });
  store_table(s, "G", [](int i) { return 10000 - 100 * i; });  // entry 37 holds 6300
  run.hs().LoadLocalScores();
  Highscores_struct p;
  p.UserName = "NEW";
  p.SetScore(6300, 4);
  run.hs().AddHighScore(p);

  EXPECT_EQ(HighScores::LScores[0].UserName, "NEW");
  EXPECT_EQ(HighScores::LScores[1].UserName, "n0");
  EXPECT_EQ(HighScores::LScores[99].UserName, "n98");
  EXPECT_EQ(run.hs().Lhighlightidx, 0);
  EXPECT_EQ(run.hs().Lpage, 0);
  EXPECT_EQ(HighScores::GScores[37].UserName, "NEW");
  EXPECT_EQ(HighScores::GScores[38].UserName, "n37");
  EXPECT_EQ(run.hs().Ghighlightidx, 37);
  // The page follows from the entry's place: 37 / 10 is 3 in whole numbers. The shown page is also
  // 3 because the global table is the one on view.
  EXPECT_EQ(run.hs().Gpage, 3);
  EXPECT_EQ(run.hs().page, 3);
  // Stored at once, all four fields.
  EXPECT_EQ(s.get_string("37GScoreName"), "NEW");
  EXPECT_EQ(s.get_int("37GScore"), 6300);
  EXPECT_EQ(s.get_int("37GRank"), 4);
  EXPECT_EQ(s.get_string("99LScoreName"), "n98");
  EXPECT_EQ(s.get_int("Highest"), 6300);
  // A second settings object opened on the same file reads what was written to disk, not what the
  // first one holds in memory.
  engine::Settings on_disk;
  on_disk.open(s.file(), nullptr);
  EXPECT_EQ(on_disk.get_string("0LScoreName"), "NEW");

  // The next redraw shows entries 31..40 of the global table with the new one lit; Local shows
  // entries 1..10 of the local table with the first row lit.
  run.hs().UpdateScores();
  // Row 6 of page 3 is entry 36, shown as position 37 with its score of 10000 - 3600 = 6400.
  EXPECT_EQ(run.rows()[6], "37 n36 00006400 Rank1");
  EXPECT_EQ(run.rows()[7], "38 NEW 00006300 Rank4");
  EXPECT_EQ(run.highlighted_rows(), std::vector<int>{7});
  run.hs().OnLocalPressed();
  EXPECT_EQ(run.rows()[0], "1 NEW 00006300 Rank4");
  EXPECT_EQ(run.highlighted_rows(), std::vector<int>{0});
}

TEST(HighScoreTables, AScoreBelowEveryEntryChangesNoTableButStillSaves) {
  ScreenRun run({.plain = {{"Highest", 9000}}});
  engine::Settings& s = run.h.world().settings();
  // Scores run from 1000 down to 901, so the 800 added below finds no place in either table.
  store_table(s, "L", [](int i) { return 1000 - i; });
  store_table(s, "G", [](int i) { return 1000 - i; });
  run.hs().LoadLocalScores();
  // These values are set apart from one another so that a reset or a jump to some entry would show
  // up in the checks after the call.
  run.hs().Lhighlightidx = 42;
  run.hs().Lpage = 4;
  run.hs().page = 2;
  HighScores::LScores[5].UserName = "RENAMED";  // in memory only, until the next save
  const auto before = HighScores::GScores;
  Highscores_struct p;
  p.SetScore(800, 0);
  run.hs().AddHighScore(p);
  EXPECT_EQ(HighScores::LScores[99].Score, 901);
  EXPECT_EQ(HighScores::GScores[99].Score, before[99].Score);
  EXPECT_EQ(run.hs().Lhighlightidx, 42);
  EXPECT_EQ(run.hs().Lpage, 4);
  EXPECT_EQ(run.hs().page, 2);
  // The settings held "n5" for this entry, so the new name shows that the table was written out
  // although nothing was inserted.
  EXPECT_EQ(s.get_string("5LScoreName"), "RENAMED");
  EXPECT_EQ(s.get_int("Highest"), 9000);  // only grows
}

// --- The screen ----------------------------------------------------------------------------------

TEST(HighScoreScreen, OpenedFromTheMenuTheBoardFliesInAfterASecondWithRowOneLit) {
  // A current score of 0 is what makes this a visit without name entry: the name plate stays
  // hidden and the keyboard does not come.
  ScreenRun run({.secured = {{"CurrentScore", 0}, {"HSGroup", 42}}, .plain = {{"Highest", 31337}}});
  HighScores& hs = run.hs();
  EXPECT_EQ(hs.state, HighScores::State::IDLE);
  EXPECT_EQ(hs.grp, 42);
  EXPECT_EQ(hs.TableTitle->text(), "GLOBAL TOP 100 - GROUP 42");
  EXPECT_FALSE(hs.NamePlate->active_self());  // no name is wanted
  EXPECT_EQ(hs.PrevBestLabel->text(), "31337");
  EXPECT_FALSE(hs.ShowingLocal);
  EXPECT_TRUE(hs.EarthObject->active_self());
  EXPECT_TRUE(hs.PleaseWaitPanel->active_self());
  EXPECT_EQ(hs.ParentFrame->transform().local_position(), HighScores::k_frame_start_pos);
  ASSERT_EQ(hs.RowItems.size(), 10u);
  EXPECT_EQ(hs.RowItems[3]->name(), "Row3");
  // Rows are stacked downwards, y falling by one RowHeight each, so row 0 is three heights above
  // row 3.
  EXPECT_FLOAT_EQ(hs.RowItems[0]->transform().local_position().y - hs.RowItems[3]->transform().local_position().y,
                  3 * hs.RowHeight);
  EXPECT_EQ(run.highlighted_rows(), std::vector<int>{0});

  // Together with the 0.15 s further down this brackets the one-second delay: at 0.9 s the board
  // has not started, at 1.05 s it is moving and its sound has played once.
  run.h.step_seconds(0.9f);
  // No service in this build: the panel says so instead of waiting.
  EXPECT_TRUE(hs.PleaseWaitPanel->active_self());
  EXPECT_EQ(hs.PleaseWaitLine->text(), HighScores::k_offline_line);
  EXPECT_FALSE(hs.TweenFramePos->playing());
  EXPECT_EQ(run.plays(scores::names::SFX_FrameOn), 0u);
  run.h.step_seconds(0.15f);
  EXPECT_TRUE(hs.TweenFramePos->playing());
  EXPECT_EQ(run.plays(scores::names::SFX_FrameOn), 1u);
  run.h.step_seconds(1.0f);
  EXPECT_EQ(hs.ParentFrame->transform().local_position(), hs.TweenFramePos->to);
  // The keyboard never came.
  EXPECT_EQ(run.plays(scores::names::Sfx_keyboardon), 0u);
  EXPECT_EQ(hs.state, HighScores::State::IDLE);
}

TEST(HighScoreScreen, AFirstVisitDrawsAGroupAndKeepsIt) {
  ScreenRun run;
  const int grp = run.hs().grp;
  EXPECT_GE(grp, 0);
  EXPECT_LT(grp, 100);
  // Reading the group back from disk shows it was saved and not just held for this visit, so a
  // later start can find it.
  EXPECT_EQ(run.saved("HSGroup"), grp);
}

TEST(HighScoreScreen, TouchedKeysTypeANameOfAtMostTenCharacters) {
  // A current score above 0 makes the screen ask for a name. The keyboard's sound plays at once,
  // but its state stays IDLE until it has moved in.
  ScreenRun run({.secured = {{"CurrentScore", 4250}, {"Rank", 2}}});
  HighScores& hs = run.hs();
  EXPECT_EQ(hs.state, HighScores::State::IDLE);  // the keyboard is on its way
  EXPECT_EQ(run.plays(scores::names::Sfx_keyboardon), 1u);
  // Keys take touches only once the keyboard has arrived.
  run.tap_key("Key q");
  EXPECT_EQ(hs.KBPlayerName->text(), "");
  run.open_keyboard();

  run.tap_key("Key del");  // on an empty name: nothing
  EXPECT_EQ(hs.KBPlayerName->text(), "");
  // Eleven letters for ten places: the K is dropped, though its key still clicks.
  run.type("ABCDEFGHIJK");
  EXPECT_EQ(hs.KBPlayerName->text(), "ABCDEFGHIJ");
  // Two deletions leave "ABCDEFGH", and the space and the 7 fill the name to exactly ten again.
  run.tap_key("Key del");
  run.tap_key("Key del");
  run.tap_key("Key space");
  run.tap_key("Key 7");
  EXPECT_EQ(hs.KBPlayerName->text(), "ABCDEFGH 7");
  EXPECT_EQ(HighScores::Player.UserName, "ABCDEFGH 7");
  // One delete on the empty name, eleven letters, two deletes, space and 7 make 16. Keys click
  // even when the name does not change, and the early tap on q is not counted.
  EXPECT_EQ(run.plays(scores::names::Sfx_keyclick), 16u);
}

TEST(HighScoreScreen, AKeyDipsWhenHitAndComesBackATenthOfASecondLater) {
  ScreenRun run({.secured = {{"CurrentScore", 10}}});
  run.open_keyboard();
  Object& key = *run.h.world().find("Key g");
  // Taken as a copy before the touch; a reference could follow the key as it dips.
  const glm::vec3 rest = key.transform().local_position();
  run.h.touch_begin(0, run.key_on_screen("Key g"));
  run.h.step();
  EXPECT_NEAR(key.transform().local_position().y, rest.y - 0.015f, 1e-6);
  run.h.touch_end(0);
  // 0.08 s is still inside the tenth of a second and the further 0.05 s goes past it. Lifting the
  // finger early does not bring the key up sooner.
  run.h.step_seconds(0.08f);
  EXPECT_NEAR(key.transform().local_position().y, rest.y - 0.015f, 1e-6);
  run.h.step_seconds(0.05f);
  EXPECT_EQ(key.transform().local_position(), rest);
}

TEST(HighScoreScreen, ATouchOnNothingIsSilentAndAnUnknownObjectOnlyClicks) {
  ScreenRun run({.secured = {{"CurrentScore", 10}}});
  run.open_keyboard();
  run.tap({512, 700});  // the sky above the keyboard
  EXPECT_EQ(run.plays(scores::names::Sfx_keyclick), 0u);
  // A stray object in front of the keys.
  Object& pebble = run.h.world().create_object("Pebble");
  // Half a unit along z from the camera puts the pebble nearer than the keys, and its collider
  // gives the touch something to hit.
  pebble.transform().set_position(run.hs().Camera3d->transform().position() + glm::vec3(0, 0, 0.5f));
  pebble.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 0.05f});
  run.tap(glm::vec2(run.hs().Camera3d->world_to_screen(pebble.transform().position())));
  EXPECT_EQ(run.plays(scores::names::Sfx_keyclick), 1u);
  EXPECT_EQ(run.hs().KBPlayerName->text(), "");
}

TEST(HighScoreScreen, APhysicalKeyboardTypesThroughTheSameKeys) {
  ScreenRun run({.secured = {{"CurrentScore", 300}}});
  run.open_keyboard();
  // The name grows to BOX1, loses the 1, then gains 2 and a space. Left has no key on the screen,
  // so eight presses give seven clicks.
  for (engine::Key k : {engine::Key::B, engine::Key::O, engine::Key::X, engine::Key::Num1, engine::Key::Backspace,
                        engine::Key::Num2, engine::Key::Space, engine::Key::Left}) {
    run.h.key_down(k);
    run.h.step();
    run.h.key_up(k);
    run.h.step();
  }
  EXPECT_EQ(run.hs().KBPlayerName->text(), "BOX2 ");
  EXPECT_EQ(run.plays(scores::names::Sfx_keyclick), 7u);
  // Enter does what the Done key does and files the entry, with the trailing space kept as typed.
  run.h.key_down(engine::Key::Enter);
  run.h.step();
  EXPECT_EQ(HighScores::LScores[0].UserName, "BOX2 ");
}

TEST(HighScoreScreen, DoneFilesTheEntryOnceClosesTheKeyboardAndBringsTheBoard) {
  ScreenRun run({.secured = {{"CurrentScore", 4250}, {"Rank", 3}}});
  HighScores& hs = run.hs();
  run.open_keyboard();
  EXPECT_TRUE(hs.NamePlate->active_self());
  run.tap_key("Key done");  // with an empty name
  EXPECT_FALSE(hs.NamePlate->active_self());
  EXPECT_EQ(HighScores::LScores[0].UserName, "");
  EXPECT_EQ(HighScores::LScores[0].Score, 4250);
  EXPECT_EQ(HighScores::LScores[0].RankLevel, 3);
  EXPECT_EQ(HighScores::GScores[0].Score, 4250);
  // The "?" default tells an empty name that was stored from a key that is missing.
  EXPECT_EQ(run.h.world().settings().get_string("0LScoreName", "?"), "");
  EXPECT_EQ(run.plays(scores::names::Sfx_keyboardoff), 1u);
  EXPECT_FALSE(hs.TweenKBPos->forward());
  // The keyboard still closing takes no second entry.
  run.tap_key("Key done");
  // A second filing would put another 4250 above its equal and push the first one to entry 1, so
  // the 0 there shows only one was made.
  EXPECT_EQ(HighScores::LScores[1].Score, 0);
  run.h.step_seconds(1.0f);
  EXPECT_EQ(hs.state, HighScores::State::IDLE);
  // Without a service the rows are redrawn as after a failed download, so the entry shows.
  EXPECT_EQ(run.rows()[0], "1  00004250 Rank3");
  EXPECT_EQ(run.highlighted_rows(), std::vector<int>{0});
  EXPECT_TRUE(hs.TweenFramePos->playing() || hs.ParentFrame->transform().local_position() == hs.TweenFramePos->to);
  EXPECT_EQ(run.plays(scores::names::SFX_FrameOn), 1u);
}

TEST(HighScoreScreen, TheMenuButtonChecksTheRankOncePerVisitAndLeavesAfterOneAndAHalfSeconds) {
  ScreenRun run({.secured = {{"CurrentScore", 45000}, {"Rank", 0}}});
  HighScores& hs = run.hs();
  // Called twice to show that the second press neither checks the rank again nor raises it
  // further.
  hs.OnButtonMenu();
  hs.OnButtonMenu();
  EXPECT_EQ(Rank::ranklevel, 1);
  EXPECT_EQ(run.saved("Rank"), 1);
  EXPECT_EQ(run.h.log_count("Rank = 0 score = 45000 target = 20000"), 1u);
  // Counts rank lines at whatever level: a second check would run at rank 1 and escape the count
  // above, but not this one.
  EXPECT_EQ(run.h.log_count("Rank = "), 1u);
  EXPECT_FALSE(hs.TweenFramePos->forward());
  // 1.4 s is short of the delay and 1.55 s is past it, so the scene changes between the two
  // checks.
  run.h.step_seconds(1.4f);
  EXPECT_EQ(run.h.world().scene_name(), scores::names::HighScores);
  run.h.step_seconds(0.15f);
  EXPECT_EQ(run.h.world().scene_name(), shell::names::MenuScene);
}

TEST(HighScoreScreen, TheBoardsButtonsPageAndSwitchTables) {
  ScreenRun run;
  run.h.step_seconds(2.0f);  // the board is in
  // Turns the centre of the button's layout bounds into a screen position and taps there, so the
  // press goes through the UI's own hit test instead of calling the handler.
  auto press = [&](const char* button) {
    Object* b = run.h.world().find(button);
    ASSERT_NE(b, nullptr) << button;
    run.tap(engine::ui::layout_to_screen(glm::vec2(engine::ui::layout_bounds(*b).centre), run.h.world().screen()));
  };
  press("ButtonNext");
  EXPECT_EQ(run.rows()[0].substr(0, 3), "11 ");
  // The local table opens on its own page, so the first row is 1 again although the global table
  // was on its second page.
  press("ButtonLocal");
  EXPECT_TRUE(run.hs().ShowingLocal);
  EXPECT_EQ(run.hs().TableTitle->text(), "LOCAL TOP 100");
  EXPECT_FALSE(run.hs().EarthObject->active_self());
  EXPECT_EQ(run.rows()[0].substr(0, 2), "1 ");
  press("ButtonGlobal");
  EXPECT_TRUE(run.hs().EarthObject->active_self());
  press("ButtonMenu");
  run.h.step_seconds(1.6f);
  EXPECT_EQ(run.h.world().scene_name(), shell::names::MenuScene);
}

TEST(HighScoreScreen, SteadyFramesAllocateNothingWithTheKeyboardOrTheBoardShown) {
  // Without a counter the totals below would prove nothing, so the test is skipped rather than
  // passed.
  if (!engine::alloc::available()) GTEST_SKIP() << "no allocation counter in this build";
  ScreenRun run({.secured = {{"CurrentScore", 50}}});
  run.open_keyboard();
  run.h.touch_begin(0, run.key_on_screen("Key a"));  // held down: one press, then steady frames
  // The press and whatever it sets going are over before counting begins, so only repeated,
  // unchanged frames are measured.
  run.h.step(30);
  {
    engine::alloc::Scope scope;
    run.h.step(120);
    EXPECT_EQ(scope.allocations(), 0u);
  }
  run.h.touch_end(0);
  run.h.key_down(engine::Key::Enter);
  run.h.step();
  run.h.key_up(engine::Key::Enter);
  // Three seconds let the keyboard leave and the board arrive, so the second count covers the
  // board at rest.
  run.h.step_seconds(3);
  engine::alloc::Scope scope;
  run.h.step(120);
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
