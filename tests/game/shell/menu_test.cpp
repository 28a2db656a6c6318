/*
 * Plays the menu as a user would and checks what each button and the volume knob change. MenuRun
 * first writes the values of an earlier run into the two stores, the plain settings and the
 * secured Vaultrix table, then boots and steps until the menu has started. The tests touch widgets
 * by name and read the results from MenuGUI, the audio system and the stores. Presses that change
 * scene do so after a delay, so those tests also step the clock to either side of it. The settings
 * page is tested in the same way, with a second harness started from the saved file.
 */
#include "game/shell/menu.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "engine/core/alloc_counter.h"
#include "engine/audio/audio_system.h"
#include "engine/core/settings.h"
#include "engine/text/format.h"
#include "engine/ui/ui.h"
#include "game/battle/gen.h"
#include "game/shell/first.h"
#include "game/shell/secured_store.h"
#include "game/shell/settings_page.h"
#include "tests/support/harness.h"

using engine::Object;
using engine::testing::Harness;

namespace {

// The game's scenes, with empty stand-ins for those the menu leads to, so a load shows as the
// scene's name whatever those scenes hold.
std::shared_ptr<const engine::Catalogue> menu_catalogue() {
  // Built once and shared by the tests that use it. The scenes are added to a copy, so the game's
  // own catalogue stays as it is.
  static auto c = [] {
    auto cat = std::make_shared<engine::Catalogue>(*content::catalogue());
    for (const char* s : {"gamescene", "gamesceneMayhem", "RetroGame", "HighScores"})
      cat->add_scene(s, [](engine::World&) {});
    return cat;
  }();
  return c;
}

// The boot and menu scenes alone, with stand-ins for the two battles: a build without the Retro
// game and the high-score screen.
std::shared_ptr<const engine::Catalogue> without_retro_and_scores() {
  // The menu's Retro and high-score buttons depend on whether their scenes are in the catalogue,
  // so leaving the two names out is all that is needed to disable them.
  auto cat = std::make_shared<engine::Catalogue>();
  for (const char* s : {"boot", "menuscene"}) cat->add_scene(s, *content::catalogue()->find_scene(s));
  for (const char* s : {"gamescene", "gamesceneMayhem"}) cat->add_scene(s, [](engine::World&) {});
  return cat;
}

// A run that boots into the menu, with what earlier runs stored.
struct MenuRun {
  // The plain pairs go to the engine's settings and the secured ones to Vaultrix. As an aggregate
  // it lets a test name just the store it cares about.
  struct Stored {
    std::vector<std::pair<std::string, int>> plain;
    std::vector<std::pair<std::string, int>> secured;
  };

  explicit MenuRun(const Stored& stored = {}, std::shared_ptr<const engine::Catalogue> catalogue = menu_catalogue())
      : h({.catalogue = std::move(catalogue)}) {
    // The order matters. The key must be set before Vaultrix takes a value, and both stores must
    // be saved before the boot scene loads, because booting sets the key again and drops whatever
    // is not on disk.
    Gen::Reset();
    for (const auto& [k, v] : stored.plain) h.world().settings().set_int(k, v);
    h.world().settings().save();
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    for (const auto& [k, v] : stored.secured) Vaultrix::SetInt(k, v);
    Vaultrix::Save();
    h.load("boot");
    // The boot delay takes about 270 frames, so 400 is a bound for a run that never reaches the
    // menu.
    for (int i = 0; i < 400 && h.world().scene_name() != "menuscene"; ++i) h.step();
    h.step();  // the menu starts
  }

  // Valid only while a menu scene is up, since the instance is null once that scene has been left.
  MenuGUI& menu() { return *MenuGUI::instance; }
  Object& find(const char* name) {
    Object* o = h.world().find(name);
    // A function that returns a value cannot use ASSERT_NE. The name must belong to an object in
    // the current scene.
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  glm::vec2 screen_at(const char* name) {
    // Layout coordinates are converted to screen pixels, the units the harness's touches use, so
    // taps land on the widget at whatever size the screen has.
    return engine::ui::layout_to_screen(glm::vec2(engine::ui::layout_bounds(find(name)).centre), h.world().screen());
  }
  // A finger put down on the widget and lifted a frame later.
  void tap(const char* name) {
    // The press and the release each get a frame of their own, so a tap costs two frames. Tests
    // that time a delayed load start counting after both.
    h.touch_begin(0, screen_at(name));
    h.step();
    h.touch_end(0);
    h.step();
  }
  // Moves the finger dy pixels in one jump. On the knob one pixel is worth one percent, so a dy of
  // -12.1 takes 50 % down to 37.9 %.
  void drag(const char* name, float dy) {
    glm::vec2 at = screen_at(name);
    h.touch_begin(1, at);
    h.step();
    h.touch_move(1, at + glm::vec2(0, dy));
    h.step();
    h.touch_end(1);
    h.step();
  }
  std::optional<int> plain(const std::string& key) {
    // Tells a key that was never written apart from one that holds 0.
    if (!h.world().settings().has_key(key)) return std::nullopt;
    return h.world().settings().get_int(key);
  }
  // What the secured file on disk says: reloading drops anything not saved.
  int saved(const std::string& key) {
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    return Vaultrix::GetInt(key, -1);
  }
  float master() { return engine::audio(h.world())->master_volume(); }
  std::size_t plays(const char* clip) { return engine::audio(h.world())->play_count(clip); }
  engine::ui::Colour colour(const engine::Ref<engine::ui::Sprite>& s) { return s->colour(); }

  Harness h;
};

// Lit and unlit faces differ only in alpha, 255 against 2, so the tests tell them apart by colour
// and not by whether the object is active.
const engine::ui::Colour k_on = engine::ui::rgba32(255, 255, 255, 255);
const engine::ui::Colour k_off = engine::ui::rgba32(255, 255, 255, 2);

TEST(Menu, TakesTheVolumeFromTheStoreOrStartsAtHalf) {
  struct Case {
    const char* name;
    MenuRun::Stored stored;
    float volume;              // percent
    std::optional<int> saved;  // "Volume" afterwards
  };
  // The stored percentage counts only when VolumeSet is 1; otherwise the menu starts at 50 and
  // writes that back. In the last case the knob is limited to 100 % while the stored 250 stays
  // untouched until the knob is turned.
  const Case cases[] = {
      {"first run", {}, 50, 50},
      {"set before", {.plain = {{"VolumeSet", 1}, {"Volume", 20}}}, 20, 20},
      {"never set by the knob", {.plain = {{"VolumeSet", 0}, {"Volume", 20}}}, 50, 50},
      {"edited by hand", {.plain = {{"VolumeSet", 1}, {"Volume", 250}}}, 100, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRun run(c.stored);
    EXPECT_FLOAT_EQ(run.menu().VolumeKnob->Value, c.volume / 100);
    EXPECT_FLOAT_EQ(run.master(), c.volume / 100);
    EXPECT_EQ(run.plain("Volume"), c.saved);
    // Uses the engine's own number format, so 0.2 and 0.5 are spelled the way the log spells them.
    EXPECT_TRUE(run.h.logged("Menu Vol= " + engine::text::format("{0}", c.volume / 100)));
  }
}

TEST(Menu, AVisitStartsWithMusicBothLampsOutAndTheExitButtonShown) {
  MenuRun run;
  const engine::PlayRecord* music = engine::audio(run.h.world())->last_play("MenuMusic");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->loop);
  EXPECT_FLOAT_EQ(music->pitch, 1);
  // Neither lamp is lit until the controller switch is pressed for the first time on this visit.
  EXPECT_FALSE(run.menu().LEDiCadeOn->active_self());
  EXPECT_FALSE(run.menu().LEDiCadeOff->active_self());
  EXPECT_FALSE(run.menu().ButtonExitFS->active_self());
  EXPECT_TRUE(run.menu().ExitButton->active_self());
  // The knob points straight up at half volume.
  EXPECT_NEAR(run.menu().VolumeKnob->TargetRotate->transform().local_euler().z, 0, 1e-3);
  auto* retro = run.menu().ButtonPlayRetro->get<engine::ui::Button>();
  EXPECT_EQ(retro->sprite_name(), "ButtonRetro");
  // Hover and pressed use the same face as the normal state, so pointing at the button does not
  // change its picture.
  EXPECT_EQ(retro->hover_sprite(), "ButtonRetro");
  EXPECT_EQ(retro->pressed_sprite(), "ButtonRetro");
  EXPECT_EQ(run.menu().MayhemButtonSprite->sprite_name(), "ButtonMayhem");
}

TEST(Menu, TheKnobStoresWholePercentsAndSetsTheUnroundedVolume) {
  MenuRun run;
  UIVolumeKnob& knob = *run.menu().VolumeKnob;
  // The stored percent is cut, not rounded: 37.9 becomes 37, where rounding would give 38. The
  // audio volume keeps the full 0.379, which is why the two are checked separately.
  run.drag("VolumeKnob", -12.1f);  // from 50 % to 37.9 %
  EXPECT_NEAR(knob.Value, 0.379f, 1e-6);
  EXPECT_EQ(run.plain("Volume"), 37);
  EXPECT_EQ(run.plain("VolumeSet"), 1);
  EXPECT_FLOAT_EQ(run.master(), knob.Value);
  // The pointer turns through 270 degrees, from 135 at silence through 0 at half to -135 at full.
  // At 0.379 that gives 135 - 102.33 = 32.67.
  EXPECT_NEAR(knob.TargetRotate->transform().local_euler().z, 135 - 0.379f * 270, 1e-3);

  // Up past full.
  run.drag("VolumeKnob", 300);
  EXPECT_EQ(knob.Value, 1);
  EXPECT_EQ(run.plain("Volume"), 100);
  EXPECT_EQ(run.master(), 1);

  // Leaving the menu writes the plain settings to disk.
  run.tap("ButtonInfo");
  // The scene loads a second after the press, so 1.1 s is enough to be past it.
  run.h.step_seconds(1.1f);
  ASSERT_EQ(run.h.world().scene_name(), "instruct1scene");
  // A second Settings object reads the file itself, so values held only in the running world's
  // memory would not pass.
  engine::Settings on_disk;
  on_disk.open(run.h.world().settings().file(), nullptr);
  EXPECT_EQ(on_disk.get_int("Volume", -1), 100);
  EXPECT_EQ(on_disk.get_int("VolumeSet", -1), 1);
}

TEST(Menu, AFirstTurnStraightToSilenceMutes) {
  MenuRun run({.plain = {{"VolumeSet", 1}, {"Volume", 80}}});
  // 80 % less 90 would be -10 %, so this shows the lower limit: the knob stops at exactly 0, and
  // the stored and audible volumes follow.
  run.drag("VolumeKnob", -90);
  EXPECT_EQ(run.menu().VolumeKnob->Value, 0);
  EXPECT_EQ(run.plain("Volume"), 0);
  EXPECT_EQ(run.master(), 0);
}

TEST(Menu, TheDifficultySwitchFlipsAndSavesEachPress) {
  struct Case {
    int stored;
    engine::ui::Colour shown;
    int first, second;
  };
  // Level 0 shows the toggle lit and level 1 shows it unlit. Each press inverts the level, so a
  // run that starts at 0 saves 1 and then 0.
  const Case cases[] = {{0, k_on, 1, 0}, {1, k_off, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MenuRun run({.secured = {{"HardnessLevel", c.stored}}});
    EXPECT_EQ(run.colour(run.menu().ButtonHardnessToggle), c.shown);
    run.tap("ButtonHardness");
    // saved() reloads the file, so it proves that the press itself saved, not just that the table
    // changed. The second press then starts from the reloaded table.
    EXPECT_EQ(run.saved("HardnessLevel"), c.first);
    EXPECT_EQ(run.colour(run.menu().ButtonHardnessToggle), c.first == 1 ? k_off : k_on);
    run.tap("ButtonHardness");
    EXPECT_EQ(run.saved("HardnessLevel"), c.second);
    EXPECT_EQ(run.colour(run.menu().ButtonHardnessToggle), c.second == 1 ? k_off : k_on);
    EXPECT_EQ(run.plays("MenuChangeHardness"), 2u);
  }
}

TEST(Menu, TheControllerSwitchStartsOffEachVisitWhateverWasStored) {
  // An empty optional means that the key was never stored. If a stored 1 were honoured, the first
  // tap would switch the controller off; it must switch it on in all three cases.
  for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{1}}) {
    SCOPED_TRACE(stored.value_or(-1));
    MenuRun::Stored s;
    if (stored) s.plain = {{"iCadeWanted", *stored}};
    MenuRun run(s);
    MenuGUI& m = run.menu();
    run.tap("ButtoniCade");
    EXPECT_EQ(run.plain("iCadeWanted"), 1);
    EXPECT_TRUE(m.iCadeActive);
    EXPECT_TRUE(m.LEDiCadeOn->active_self());
    EXPECT_FALSE(m.LEDiCadeOff->active_self());
    EXPECT_EQ(run.colour(m.ButtoniCadeOnToggle), k_on);
    run.tap("ButtoniCade");
    EXPECT_EQ(run.plain("iCadeWanted"), 0);
    EXPECT_FALSE(m.iCadeActive);
    EXPECT_FALSE(m.LEDiCadeOn->active_self());
    EXPECT_TRUE(m.LEDiCadeOff->active_self());
    EXPECT_EQ(run.colour(m.ButtoniCadeOnToggle), k_off);
    EXPECT_EQ(run.plays("MenuClick"), 2u);
  }
}

TEST(Menu, TheModeButtonsBlinkWithTheFlashClockUntilOneIsChosen) {
  MenuRun run;
  MenuGUI& m = run.menu();
  int lit = 0, dim = 0;
  for (int i = 0; i < 30; ++i) {
    // Puts a foreign picture on the Mayhem button before each frame. In a lit frame the menu must
    // have set the right name again; in a dim frame only the colour is checked.
    m.MayhemButtonSprite->set_sprite("Elsewhere");
    run.h.step();
    const engine::ui::Colour want = Gen::flashphase ? k_on : k_off;
    (Gen::flashphase ? lit : dim)++;
    EXPECT_EQ(run.colour(m.ClassicButtonSprite), want);
    EXPECT_EQ(run.colour(m.MayhemButtonSprite), want);
    EXPECT_EQ(run.colour(m.RetroButtonSprite), want);
    if (Gen::flashphase) {
      EXPECT_EQ(m.MayhemButtonSprite->sprite_name(), "ButtonMayhem");
    }
  }
  // A phase lasts 0.2 s, or 12 frames, so 30 frames show both phases for more than five frames
  // wherever the clock stood at the start.
  EXPECT_GT(lit, 5);
  EXPECT_GT(dim, 5);
}

TEST(Menu, AModeIsStoredAndItsSceneLoadsASecondLater) {
  struct Case {
    const char* button;
    int mayhem, retro;
    const char* scene;
    int lit;  // 0 Classic, 1 Mayhem, 2 Retro
  };
  const Case cases[] = {
      {"ButtonPlayClassic", 0, 0, "gamescene", 0},
      {"ButtonPlayMayhem", 1, 0, "gamesceneMayhem", 1},
      {"ButtonPlayRetro", 0, 1, "RetroGame", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The opposite of what the choice writes, so both values visibly change.
    MenuRun run({.secured = {{"Mayhem", 1 - c.mayhem}, {"Retro", 1 - c.retro}}});
    MenuGUI& m = run.menu();
    run.tap(c.button);
    // Once a mode is chosen the faces no longer follow Gen's flash clock, although the clock
    // itself runs on.
    EXPECT_TRUE(m.StopFlashing);
    EXPECT_EQ(run.saved("Mayhem"), c.mayhem);
    EXPECT_EQ(run.saved("Retro"), c.retro);
    EXPECT_EQ(run.plays("MenuPlay"), 1u);
    // The blinking has stopped on the choice.
    for (int i = 0; i < 30; ++i) {
      run.h.step();
      // Listed in the order that Case::lit counts in, so the index f can be compared with it
      // directly.
      const engine::Ref<engine::ui::Sprite>* faces[] = {&m.ClassicButtonSprite, &m.MayhemButtonSprite,
                                                        &m.RetroButtonSprite};
      for (int f = 0; f < 3; ++f) EXPECT_EQ(run.colour(*faces[f]), f == c.lit ? k_on : k_off) << f;
    }
    // Thirty frames are half a second, so the load is still pending. The next half second
    // completes the one-second wait.
    EXPECT_EQ(run.h.world().scene_name(), "menuscene");
    run.h.step_seconds(0.5f);
    EXPECT_EQ(run.h.world().scene_name(), c.scene);
  }
}

TEST(Menu, AScreenTheBuildLacksKeepsItsButtonDisabledAndSteady) {
  // Gives both values a known start. A disabled button that still acted would turn Retro into 1 or
  // CurrentScore into 0.
  MenuRun run({.secured = {{"Retro", 0}, {"CurrentScore", 4200}}}, without_retro_and_scores());
  MenuGUI& m = run.menu();
  auto* retro = m.ButtonPlayRetro->get<engine::ui::Button>();
  auto* scores = m.ButtonHighscores->get<engine::ui::Button>();
  EXPECT_FALSE(retro->interactable());
  EXPECT_FALSE(scores->interactable());
  EXPECT_EQ(retro->disabled_sprite(), "ButtonRetroOff");
  EXPECT_EQ(scores->disabled_sprite(), "ButtonHighscoresOff");
  // Seeing the Classic face go dim proves that the flash clock ran during these frames, so a Retro
  // face that stays lit is steady for its own reason.
  bool classic_dimmed = false;
  for (int i = 0; i < 30; ++i) {
    run.h.step();
    classic_dimmed = classic_dimmed || run.colour(m.ClassicButtonSprite) == k_off;
    EXPECT_EQ(run.colour(m.RetroButtonSprite), k_on);
  }
  EXPECT_TRUE(classic_dimmed);
  run.tap("ButtonPlayRetro");
  run.tap("ButtonHighscores");
  // Longer than the one-second delay, so a load started by either tap would have shown by now.
  run.h.step_seconds(1.5f);
  EXPECT_EQ(run.h.world().scene_name(), "menuscene");
  EXPECT_EQ(run.saved("Retro"), 0);
  EXPECT_EQ(run.saved("CurrentScore"), 4200);
  EXPECT_EQ(run.plays("MenuPlay"), 0u);
  EXPECT_FALSE(m.StopFlashing);
}

TEST(Menu, TheHighScoreButtonSavesAZeroScoreBeforeTheBoardLoads) {
  MenuRun run({.secured = {{"CurrentScore", 4200}}});
  run.tap("ButtonHighscores");
  // The zero is on disk as soon as the tap ends, about a second before the board's scene loads and
  // could read it.
  EXPECT_EQ(run.saved("CurrentScore"), 0);
  EXPECT_EQ(run.plays("MenuPlay"), 1u);
  run.h.step_seconds(0.9f);
  EXPECT_EQ(run.h.world().scene_name(), "menuscene");
  run.h.step_seconds(0.1f);
  EXPECT_EQ(run.h.world().scene_name(), "HighScores");
}

TEST(Menu, TheInstructionsLeadBackToAFreshMenuAtOnce) {
  MenuRun run;
  run.tap("ButtonInfo");
  run.h.step_seconds(1.0f);
  ASSERT_EQ(run.h.world().scene_name(), "instruct1scene");
  // Leaving the menu must clear the instance. If it stayed set, the next menu would take itself
  // for a second one and log the singleton message checked for below.
  EXPECT_EQ(MenuGUI::instance, nullptr);
  run.h.touch_begin(0, run.screen_at("ButtonMenu"));
  run.h.step();
  run.h.touch_end(0);
  run.h.step();  // the click frame swaps the scene at its end
  EXPECT_EQ(run.h.world().scene_name(), "menuscene");
  run.h.step();
  ASSERT_NE(MenuGUI::instance, nullptr);
  EXPECT_EQ(run.h.log_count("Cannot have two instances"), 0u);
  // The volume line is logged once by each menu that starts, so two of them show that the return
  // made a fresh menu.
  EXPECT_EQ(run.h.log_count("Menu Vol= 0.5"), 2u);
}

TEST(Menu, ASecondMenuSaysSoAndIgnoresItsButtons) {
  MenuRun run;
  MenuGUI* first = MenuGUI::instance;
  Object& extra = run.h.world().create_object("MenuGUI 2");
  extra.add<MenuGUI>();
  run.h.step();
  EXPECT_EQ(run.h.log_count("Cannot have two instances of singleton. Self destruction in 3..."), 1u);
  EXPECT_EQ(MenuGUI::instance, first);
  // Sent straight to the extra object by name, because a tap on the screen would reach the first
  // menu's buttons instead.
  extra.send("OnHardnessPressed");
  extra.send("OnPlayMayhemPressed");
  run.h.step_seconds(1.5f);
  // The -1 is the default that saved() uses for an absent key, so the ignored press wrote nothing.
  EXPECT_EQ(run.saved("HardnessLevel"), -1);
  EXPECT_EQ(run.h.world().scene_name(), "menuscene");
}

TEST(Menu, ExitSavesBothStoresAndEndsTheRun) {
  MenuRun run;
  run.drag("VolumeKnob", 10);
  // With the file removed beforehand, its presence after the tap can only come from the save on
  // exit.
  std::filesystem::remove(Vaultrix::filename);
  run.tap("ButtonExit");
  EXPECT_TRUE(run.h.world().quit_requested());
  EXPECT_TRUE(std::filesystem::exists(Vaultrix::filename));
  engine::Settings on_disk;
  on_disk.open(run.h.world().settings().file(), nullptr);
  EXPECT_EQ(on_disk.get_int("Volume", -1), 60);
  EXPECT_FALSE(run.h.world().settings().dirty());
}

TEST(Menu, ASteadyFrameAllocatesNothing) {
  if (!engine::alloc::available()) GTEST_SKIP() << "no allocation counter in this build";
  MenuRun run;
  glm::vec2 at = run.screen_at("VolumeKnob");
  run.h.touch_begin(0, at);
  run.h.step();
  run.h.touch_move(0, at + glm::vec2(0, 5));  // the knob's first turn adds its keys to the settings
  run.h.step(30);
  engine::alloc::Scope scope;
  for (int i = 0; i < 120; ++i) {
    // Sweeps the finger from 20 pixels below the start to 19 above it, so the knob changes value
    // from frame to frame. The zero count therefore covers turning the knob and storing the
    // volume, not just an idle menu.
    run.h.touch_move(0, at + glm::vec2(0, static_cast<float>(i % 40 - 20)));
    run.h.step();
  }
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace

namespace {

// What the settings page sets is stored, heard at once, and what the next run starts with.
TEST(SettingsPage, SetsTheGroupVolumesAndSwitchesAndTheNextRunStartsWithThem) {
  std::string stored;
  {
    MenuRun run;
    run.tap("ButtonSettings");
    run.h.step_seconds(1.1f);
    ASSERT_EQ(run.h.world().scene_name(), "settingsscene");
    run.h.step();
    // A press moves a volume by ten percent, so three of them bring the music from 70 to 40.
    for (int i = 0; i < 3; ++i) run.tap("MUSIC Down");
    for (int i = 0; i < 12; ++i) run.tap("EFFECTS Down");  // stops at nothing
    // One press up from the bottom gives 10 %, which shows that the surplus presses down were not
    // counted below zero.
    run.tap("EFFECTS Up");
    run.tap("FULL SCREEN Switch");
    run.tap("LOW QUALITY Switch");
    engine::AudioSystem& audio = *engine::audio(run.h.world());
    EXPECT_FLOAT_EQ(audio.group_volume(engine::AudioGroup::Music), 0.4f);
    EXPECT_FLOAT_EQ(audio.group_volume(engine::AudioGroup::Effects), 0.1f);
    EXPECT_FLOAT_EQ(run.master(), 0.5f) << "the menu's knob stays the master volume";
    EXPECT_TRUE(run.h.world().screen().fullscreen);
    EXPECT_EQ(run.plain("MusicVolume"), 40);
    EXPECT_EQ(run.plain("EffectsVolume"), 10);
    EXPECT_EQ(run.plain("Fullscreen"), 1);
    EXPECT_EQ(run.plain("LowQuality"), 1);
    EXPECT_EQ(run.h.world().find("MUSIC Bar")->get<engine::ui::ProgressBar>()->value(), 0.4f);
    // The menu tune plays on in the music group, so the change is heard.
    const engine::PlayRecord* tune = audio.last_play("MenuMusic");
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->group, engine::AudioGroup::Music);
    run.tap("ButtonMenu");
    EXPECT_EQ(run.h.world().scene_name(), "menuscene");
    std::ifstream f(run.h.world().settings().file());
    // Keeps the file's text beyond this scope, so that a fresh harness can start from it in a
    // folder of its own.
    stored.assign(std::istreambuf_iterator<char>(f), {});
  }
  ASSERT_FALSE(stored.empty()) << "leaving the page saves the settings";

  // The process id keeps test processes that run side by side out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("brinewake-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "settings.json") << stored;
  {
    Harness next({.catalogue = menu_catalogue(), .data_dir = dir});
    Gen::Reset();
    next.load("boot");
    // The volumes and full screen are checked after two boot frames, before the settings page is
    // opened, so it is the start of the run that applies them.
    next.step(2);
    engine::AudioSystem& audio = *engine::audio(next.world());
    EXPECT_FLOAT_EQ(audio.group_volume(engine::AudioGroup::Music), 0.4f);
    EXPECT_FLOAT_EQ(audio.group_volume(engine::AudioGroup::Effects), 0.1f);
    EXPECT_TRUE(next.world().screen().fullscreen);
    next.load("settingsscene");
    next.step(2);
    SettingsPage& page = *next.world().find("SettingsPage")->get<SettingsPage>();
    EXPECT_EQ(page.music, 40);
    EXPECT_EQ(page.effects, 10);
    EXPECT_TRUE(page.low_quality);
  }
  std::filesystem::remove_all(dir);

  // Values edited by hand out of range are kept in range.
  Harness odd;
  odd.world().settings().set_int("MusicVolume", 400);
  odd.world().settings().set_int("EffectsVolume", -5);
  // Applied without any scene. A stored 400 comes out as volume 1.0 and -5 as 0.0.
  shell::settings::apply(odd.world());
  EXPECT_FLOAT_EQ(engine::audio(odd.world())->group_volume(engine::AudioGroup::Music), 1.0f);
  EXPECT_FLOAT_EQ(engine::audio(odd.world())->group_volume(engine::AudioGroup::Effects), 0.0f);
}

}  // namespace
