// The front end's scenes: "boot" (the first scene: the title for 4.5 s), the main menu
// ("menuscene", and "MenuScene" as the high-score screen names it) and the instructions page
// ("instruct1scene"). Each is a 1024 x 768 layout under a MyUIRoot, seen by a UI camera.
#include <iterator>
#include <string>
#include <vector>

#include "game/air/dressing.h"
#include "content/catalogue.h"
#include "content/head_start.h"
#include "content/menu_art.h"
#include "content/sounds_menu.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/render/camera_component.h"
#include "engine/ui/ui.h"
#include "game/shell/first.h"
#include "game/shell/menu.h"
#include "game/shell/my_ui_root.h"
#include "game/shell/names.h"
#include "game/shell/settings_page.h"

namespace {

using engine::Object;
using engine::World;
using engine::ui::Colour;
using glm::vec2;
namespace art = content::menu_art;
namespace names = shell::names;

// Makes an empty child of parent on the UI layer, the base for the widgets below. The position is
// local: ExitButton's button sits at {0, 0} of its group, which itself stands at {430, -292}. z
// stays 0, so what covers what is settled by each widget's depth, not by position.
Object& node(World& w, Object& parent, std::string name, vec2 pos) {
  Object& o = w.create_object(std::move(name), &parent);
  o.set_layer(engine::k_ui_layer);
  o.transform().set_local_position({pos, 0});
  return o;
}

// The scene camera behind the interface clears to the deep; the UI camera draws the layout.
Object& ui_root(World& w) {
  // The scene camera is created without a parent and stays off the UI layer, so it is not part of
  // the layout hung under the returned root.
  Object& cam = w.create_object("Main Camera");
  cam.add<engine::CameraComponent>(engine::CameraDesc{.clear_color = art::k_abyss});
  Object& root = w.create_object("UI Root");
  // The root is made directly rather than through node(), so its layer has to be set by hand here.
  root.set_layer(engine::k_ui_layer);
  root.add<MyUIRoot>();
  Object& ui_cam = node(w, root, "UI Camera", {0, 0});
  ui_cam.add<engine::ui::UiCamera>(engine::ui::UiCameraDesc{.orthographic_size = 1, .depth = 10});
  return root;
}

// Adds a picture to a new node and returns the widget, not the object. Callers that need the
// object, to spin it, tween it or hand it to the menu, go through .object().
engine::ui::Sprite& sprite(World& w, Object& parent, std::string name, vec2 pos, vec2 size, std::string pic,
                           int depth, Colour colour = {1, 1, 1, 1}) {
  Object& o = node(w, parent, std::move(name), pos);
  return o.add<engine::ui::Sprite>(
      engine::ui::SpriteDesc{.size = size, .colour = colour, .depth = depth, .sprite = std::move(pic)});
}

// The default depth of 10 puts text over the pictures, which use depths 0 to 4 here. The box is
// 1.3 times the font size high, so size 40 gives 52. Objects are named after their text, so names
// can repeat; keep the returned reference rather than looking a label up by name.
engine::ui::Label& label(World& w, Object& parent, vec2 pos, std::string text, float font_size,
                         Colour colour = art::k_ivory, float width = 400, int depth = 10) {
  // The name is built from text before text is moved into the description below. Joining the two
  // steps would risk naming the object from an emptied string.
  Object& o = node(w, parent, "Label " + text, pos);
  return o.add<engine::ui::Label>(engine::ui::LabelDesc{.size = {width, font_size * 1.3f},
                                                        .colour = colour,
                                                        .depth = depth,
                                                        .text = std::move(text),
                                                        .font_size = font_size});
}

// A click is described by an object and a message name, not by a function. The target is the
// scene's own controller object, and the name comes from shell::names, so the compiler does not
// check that the two belong together.
engine::ui::Button& button(World& w, Object& parent, std::string name, vec2 pos, vec2 size, std::string pic,
                           int depth, Object& target, std::string message, Colour colour = {1, 1, 1, 1}) {
  Object& o = node(w, parent, std::move(name), pos);
  return o.add<engine::ui::Button>(engine::ui::ButtonDesc{.size = size,
                                                          .colour = colour,
                                                          .depth = depth,
                                                          .sprite = std::move(pic),
                                                          .on_click = {&target, std::move(message)}});
}

// A wide button: its dark recess, the face that lights up, and its name over both.
engine::ui::Button& mode_button(World& w, Object& parent, std::string name, vec2 pos, std::string pic,
                                std::string text, Object& target, std::string message) {
  const vec2 size{380, 96};
  // The recess is a sprite of its own at depth 1, under the face at 2 and the label at 10, so
  // recolouring the button or swapping its picture leaves the recess as it is.
  sprite(w, parent, name + " Slot", pos, size, "ModeSlot", 1);
  engine::ui::Button& b = button(w, parent, name, pos, size, std::move(pic), 2, target, std::move(message));
  label(w, parent, pos, std::move(text), 40, art::k_ivory, size.x);
  return b;
}

// A round button with its caption below.
engine::ui::Button& round_button(World& w, Object& parent, std::string name, vec2 pos, float size, std::string pic,
                                 std::string caption, Object& target, std::string message) {
  engine::ui::Button& b =
      button(w, parent, std::move(name), pos, {size, size}, std::move(pic), 2, target, std::move(message));
  // The caption hangs 22 units below the rim: for a size of 104 that is 52 + 22 = 74 under the
  // centre. It is a child of parent, not of the button, so hiding the button's object alone would
  // leave the caption on screen.
  label(w, parent, pos - vec2(0, size * 0.5f + 22), std::move(caption), 20, art::k_steel_text, 200);
  return b;
}

// Shows the coordinates the layouts use: the origin is the centre and y points up, so the picture
// covers x from -512 to 512 and y from -384 to 384. Depth 0 keeps it behind the rest.
void backdrop(World& w, Object& root) { sprite(w, root, "Backdrop", {0, 0}, {1024, 768}, "MenuBackdrop", 0); }

// --- boot ----------------------------------------------------------------------------------------

void build_boot(World& w) {
  // Only what the title shows: the rest waits for the menu.
  art::add(w, art::k_boot_pictures);
  Object& boot = w.create_object("First");
  boot.add<First>();
  // While the title and the menu are up, the battles' pictures and sounds are made on the side.
  boot.add<content::head_start::HeadStart>();

  Object& root = ui_root(w);
  backdrop(w, root);
  label(w, root, {0, 170}, "BRINEWAKE", 112, art::k_ivory, 900);
  label(w, root, {0, 92}, "TWELVE LANES  -  ONE SUBMARINE", 28, art::k_brass, 900);
  engine::ui::Sprite& sub = sprite(w, root, "Submarine", {0, -90}, {560, 175}, "BootSubmarine", 1);
  // The submarine rises 40 units, with its placed height of -90 as the midpoint. The length is
  // taken from First's own constant, so the drift follows if the title's time is changed there.
  sub.object().add<engine::ui::TweenPosition>(engine::ui::TweenDesc{
      .from = {0, -110, 0}, .to = {0, -70, 0}, .duration = First::k_boot_seconds, .ease = engine::ui::Ease::EaseInOut});
  sub.object().get<engine::ui::TweenPosition>()->play_forward();
  label(w, root, {0, -300}, "DIVING...", 24, art::k_sonar, 400);

  // The title sequence's sound: the dive ping. The menu's come with the menu.
  content::menu_sounds::add_title(w);
  Object& title = w.create_object("TitleSound");
  title.add<engine::AudioSource>();
  // The clip is fetched by name, so add_title has to run first. With no audio system the Sound
  // component is not added at all, and the object keeps a bare AudioSource.
  if (engine::AudioSystem* a = engine::audio(w)) title.add<Sound>().AllSounds = {a->clip(content::menu_sounds::k_title)};
}

// --- menu ----------------------------------------------------------------------------------------

void build_menu(World& w) {
  art::add(w);
  // Must come before the clip() lookups below, which find the sounds by name. Repeating it on each
  // visit is cheap, because clips that already exist are skipped rather than synthesized again.
  content::menu_sounds::add(w);
  Object& root = ui_root(w);

  Object& menu_obj = w.create_object("MenuGUI");
  auto& menu = menu_obj.add<MenuGUI>();
  // Two AudioSources share this object, so each is stored as it is added; a lookup by type could
  // not tell them apart. The first is in the music group, which lets its volume be set apart from
  // the effects.
  menu.asource = &menu_obj.add<engine::AudioSource>(engine::AudioSourceDesc{.group = engine::AudioGroup::Music});
  menu.sfxsource = &menu_obj.add<engine::AudioSource>();
  if (engine::AudioSystem* a = engine::audio(w)) {
    menu.SFX_Background = a->clip(content::menu_sounds::k_music);
    menu.Click = a->clip(content::menu_sounds::k_click);
    menu.SFX_Play = a->clip(content::menu_sounds::k_play);
    menu.SFX_ChangeHardness = a->clip(content::menu_sounds::k_change_hardness);
  }

  backdrop(w, root);
  label(w, root, {0, 312}, "BRINEWAKE", 84, art::k_ivory, 900);
  // The sonar scope by the title: its sweep turns on the real clock.
  sprite(w, root, "SonarScope", {-410, 300}, {120, 120}, "SonarScope", 1);
  // The sweep has the same centre and size as the scope, one depth above it, so it turns about the
  // middle of the dial while the scope itself stays still.
  Object& sweep = sprite(w, root, "SonarSweep", {-410, 300}, {120, 120}, "SonarSweep", 2).object();
  sweep.add<SpinObject>().SpinSpeed = {0, 0, -120};
  label(w, root, {0, 254}, "CHOOSE YOUR WAR", 24, art::k_brass, 600);

  // The three ways to play, down the left.
  const float mx = -230;
  // The three rows are 120 apart and 96 high, which leaves gaps of 24. Centred on -230 and 380
  // wide, they end at x = -40, clear of the settings plate that starts at 50.
  menu.ClassicButtonSprite = &mode_button(w, root, "ButtonPlayClassic", {mx, 130}, "ButtonClassic", "CLASSIC", menu_obj,
                                          names::OnPlayClassicPressed);
  menu.MayhemButtonSprite = &mode_button(w, root, "ButtonPlayMayhem", {mx, 10}, "ButtonMayhem", "MAYHEM", menu_obj,
                                         names::OnPlayMayhemPressed);
  engine::ui::Button& retro =
      mode_button(w, root, "ButtonPlayRetro", {mx, -110}, "ButtonRetro", "RETRO", menu_obj, names::OnPlayRetroPressed);
  // Gives the button a second picture for its disabled state. The menu receives both the widget
  // and its object, in separate fields.
  retro.set_disabled_sprite("ButtonRetroOff");
  menu.RetroButtonSprite = &retro;
  menu.ButtonPlayRetro = &retro.object();

  menu.ButtonHighscores = &round_button(w, root, "ButtonHighscores", {-330, -262}, 104, "ButtonHighscores",
                                        "HIGH SCORES", menu_obj, names::OnHighscoresPressed)
                               .object();
  // ButtonHighscores holds the object rather than the widget, so the Button has to be fetched back
  // from it to set its disabled picture.
  menu.ButtonHighscores->get<engine::ui::Button>()->set_disabled_sprite("ButtonHighscoresOff");
  round_button(w, root, "ButtonInfo", {-130, -262}, 104, "ButtonInfo", "HOW TO PLAY", menu_obj, names::OnInfoPressed);
  round_button(w, root, "ButtonSettings", {70, -262}, 104, "ButtonSettings", "SETTINGS", menu_obj,
               names::OnSettingsPressed);
  // The menu is given this group rather than the button, because round_button makes the caption a
  // sibling of the button. Switching the group takes both together.
  menu.ExitButton = &node(w, root, "ExitButtonGroup", {430, -292});
  round_button(w, *menu.ExitButton, "ButtonExit", {0, 0}, 84, "ButtonExit", "EXIT", menu_obj, names::OnExitPressed);
  // A hidden full-screen exit; the menu keeps it out of the way at start.
  menu.ButtonExitFS =
      &button(w, root, "ButtonExitFS", {0, 0}, {1024, 768}, "", 50, menu_obj, names::OnExitPressed).object();

  // The settings panel on the right: volume knob, difficulty and controller switches.
  const vec2 panel{250, 10};
  // The plate reaches below the switches' captions, clear of its frame.
  sprite(w, root, "SettingsPanel", panel + vec2(0, -15), {400, 470}, "PanelPlate", 1);
  label(w, root, panel + vec2(0, 182), "SETTINGS", 30, art::k_brass, 360);

  // The base sits on the knob's own object and the cap on a child, so turning the cap leaves the
  // base still. Dragging is enabled on the base, the same object that carries UIVolumeKnob.
  Object& knob_obj = node(w, root, "VolumeKnob", panel + vec2(0, 88));
  knob_obj.add<engine::ui::Sprite>(engine::ui::SpriteDesc{.size = {150, 150}, .depth = 2, .sprite = "KnobBase"})
      .set_draggable(true);
  Object& cap = node(w, knob_obj, "KnobCap", {0, 0});
  cap.add<engine::ui::Sprite>(engine::ui::SpriteDesc{.size = {108, 108}, .depth = 3, .sprite = "KnobCap"});
  auto& knob = knob_obj.add<UIVolumeKnob>();
  knob.TargetRotate = &cap;
  // Volume changes are reported to the menu's object by message name, in the same way as the
  // button clicks.
  knob.EventReceiver = &menu_obj;
  knob.EventFunction = names::OnVolumeChanged;
  // The turn runs from 0 to 270 degrees. Halfway, 135 degrees, cancels AngleOffset exactly, so the
  // cap then points straight up. Changing the range means changing the offset to half of it, or
  // the scale is no longer symmetrical.
  knob.MinAngle = 0;
  knob.MaxAngle = 270;
  knob.AngleOffset = 135;  // empty points down-left; full, a 270-degree turn clockwise, down-right
  menu.VolumeKnob = &knob;
  label(w, root, panel + vec2(0, -4), "VOLUME", 22, art::k_steel_text, 200);

  // A switch: the plate with its lever down, and over it the face with the lever up, which the
  // menu lights (up) or dims (down).
  auto toggle = [&](const std::string& name, vec2 pos, const char* up, const char* down, const char* caption,
                    const char* message) -> engine::ui::Button& {
    sprite(w, root, name + " Plate", pos, {64, 112}, "SwitchDown", 2);
    engine::ui::Button& face = button(w, root, name, pos, {64, 112}, "SwitchUp", 3, menu_obj, message);
    label(w, root, pos + vec2(0, 74), up, 16, art::k_steel_text, 140);
    label(w, root, pos + vec2(0, -74), down, 16, art::k_steel_text, 140);
    // With the panel at y = 10 and the switch 106 below, the caption is centred at -196 and its
    // box ends at -209. The plate's bottom edge is at -240.
    label(w, root, pos + vec2(0, -100), caption, 20, art::k_ivory, 180);
    return face;
  };
  menu.ButtonHardnessToggle =
      &toggle("ButtonHardness", panel + vec2(-90, -106), "NORMAL", "EASY", "DIFFICULTY", names::OnHardnessPressed);
  engine::ui::Button& icade =
      toggle("ButtoniCade", panel + vec2(90, -106), "ON", "OFF", "CONTROLLER", names::OniCadePressed);
  icade.set_colour(menu.OffColour);  // each visit starts with the switch off
  menu.ButtoniCadeOnToggle = &icade;
  // Two separate lamps rather than one that changes picture. They sit 26 above and 26 below the
  // switch's centre at -106, beside its ON and OFF ends.
  menu.LEDiCadeOn = &sprite(w, root, "LEDiCadeOn", panel + vec2(150, -80), {34, 34}, "LampOn", 4).object();
  menu.LEDiCadeOff = &sprite(w, root, "LEDiCadeOff", panel + vec2(150, -132), {34, 34}, "LampOff", 4).object();
}

// --- settings ------------------------------------------------------------------------------------

void build_settings(World& w) {
  art::add(w);
  content::menu_sounds::add(w);
  Object& root = ui_root(w);
  Object& page_obj = w.create_object("SettingsPage");
  auto& page = page_obj.add<SettingsPage>();
  // The page's object also gets a second AudioSource for the music below, so the one for clicks is
  // stored here as it is added.
  page.asource = &page_obj.add<engine::AudioSource>();
  if (engine::AudioSystem* a = engine::audio(w)) page.Click = a->clip(content::menu_sounds::k_click);
  // The menu's tune plays on here, in the music group, so the music volume is heard as it is set.
  page_obj.add<engine::AudioSource>(engine::AudioSourceDesc{
      .clip = engine::audio(w) ? engine::audio(w)->clip(content::menu_sounds::k_music) : nullptr,
      .loop = true, .play_on_enable = true, .group = engine::AudioGroup::Music});

  backdrop(w, root);
  label(w, root, {0, 312}, "SETTINGS", 72, art::k_ivory, 800);
  label(w, root, {0, 258}, "THE MASTER VOLUME IS THE MENU'S KNOB", 20, art::k_brass, 800);
  // The plate spans x from -380 to 380. The rows must stay inside it: captions start at -350 and
  // the volume figures' boxes end at 370.
  sprite(w, root, "SettingsPlate", {0, 10}, {760, 440}, "PanelPlate", 1);

  // A volume row: its name, minus, the bar, plus and the figure.
  auto volume_row = [&](const char* caption, float y, const char* down, const char* up,
                        engine::Ref<engine::ui::ProgressBar>& bar, engine::Ref<engine::ui::Label>& count) {
    label(w, root, {-250, y}, caption, 26, art::k_ivory, 200);
    button(w, root, std::string(caption) + " Down", {-110, y}, {56, 56}, "ButtonMinus", 3, page_obj, down);
    // The bar covers x from -60 to 180, which leaves 22 units to the minus button's edge at -82
    // and to the plus button's at 202. Widening it means moving both buttons.
    Object& b = node(w, root, std::string(caption) + " Bar", {60, y});
    bar = &b.add<engine::ui::ProgressBar>(engine::ui::ProgressBarDesc{
        .size = {240, 26}, .depth = 3, .value = 1, .background = "BarBack", .foreground = "BarFill"});
    button(w, root, std::string(caption) + " Up", {230, y}, {56, 56}, "ButtonPlus", 3, page_obj, up);
    // The figure starts blank and the bar full, whatever the volume is, since the current setting
    // is not read here. Both are handed to the page through the reference parameters.
    count = &label(w, root, {320, y}, "", 24, art::k_sonar, 100);
  };
  volume_row("MUSIC", 150, names::OnMusicDown, names::OnMusicUp, page.MusicBar, page.MusicCount);
  volume_row("EFFECTS", 60, names::OnEffectsDown, names::OnEffectsUp, page.EffectsBar, page.EffectsCount);

  // Two switches: the lamp lights when it is on.
  auto switch_row = [&](const char* caption, const char* hint, float y, const char* message) -> engine::ui::Sprite& {
    label(w, root, {-250, y}, caption, 26, art::k_ivory, 220);
    label(w, root, {60, y}, hint, 18, art::k_steel_text, 300);
    button(w, root, std::string(caption) + " Switch", {260, y}, {120, 56}, "ButtonToggle", 3, page_obj, message);
    // Returns the lamp, not the button that is pressed, so FullscreenSwitch and LowQualitySwitch
    // refer to lamps. The lamp lies over the button's right end, one depth above it.
    return sprite(w, root, std::string(caption) + " Lamp", {300, y}, {30, 30}, "LampOn", 4);
  };
  page.FullscreenSwitch = &switch_row("FULL SCREEN", "F11 or ALT+ENTER", -40, names::OnFullscreenPressed);
  page.LowQualitySwitch = &switch_row("LOW QUALITY", "FOR SLOW MACHINES", -130, names::OnLowQualityPressed);

  const vec2 at{0, -300};
  // Built by hand because mode_button has a fixed size of 380 x 96, with the same order of slot,
  // face and label. The instructions page repeats these three lines, so change both together.
  sprite(w, root, "ButtonMenu Slot", at, {300, 84}, "ModeSlot", 1);
  button(w, root, "ButtonMenu", at, {300, 84}, "ButtonMenu", 2, page_obj, names::OnMenuPressed);
  label(w, root, at, "MENU", 36, art::k_ivory, 300);
}

// --- instructions --------------------------------------------------------------------------------

// The page tells only of what the game has; each way to play has its column, side by side.
struct Column {
  const char* title;
  // One entry per row, broken by hand to fit the panel; an empty string leaves a blank row. The
  // pointers are not owned, which suits string literals because they live as long as the program.
  std::vector<const char*> lines;
};

// Unlike the menu and settings builders, this one registers no clips and creates no AudioSource.
void build_instructions(World& w) {
  art::add(w);
  Object& root = ui_root(w);
  Object& page = w.create_object("Instruct1");
  page.add<Instruct1>();

  backdrop(w, root);
  label(w, root, {0, 322}, "HOW TO PLAY", 64, art::k_ivory, 800);
  const Column columns[] = {
      {"CLASSIC",
       {"Touch the sea below the", "middle of the screen to aim", "and fire torpedoes at the",
        "surface above your finger.", "", "Sink the ships crossing", "the lanes; some levels",
        "send boats straight at you.", "", "Six hits sink you; five", "ships that get past", "lose the battle."}},
      {"MAYHEM",
       {"The same controls against", "a heavier fleet: missile", "destroyers and torpedo", "boats.", "",
        "Cargo ships are friends:", "do not sink them.", "", "In either battle the", "button at the top right",
        "pauses the game."}},
  };
  const float spacing = 340;
  // Centres the row of columns whatever their number: two give -170 and 170, three would give
  // -340, 0 and 340. A fourth would start at -510 and run off the 1024-wide layout.
  const float first_x = -spacing * static_cast<float>(std::size(columns) - 1) / 2;
  for (std::size_t i = 0; i < std::size(columns); ++i) {
    const Column& c = columns[i];
    const float x = first_x + spacing * static_cast<float>(i);
    sprite(w, root, std::string("Panel ") + c.title, {x, 20}, {320, 470}, "PanelPlate", 1);
    label(w, root, {x, 222}, c.title, 32, art::k_brass, 300);
    // Rows go down by 30 from 180, so the twelve of CLASSIC end at -150. The panel's bottom edge
    // is at -215, which leaves room for a thirteenth row but not a fourteenth.
    float y = 180;
    for (const char* line : c.lines) {
      // A blank entry makes no label, but y still moves on below, which is what opens the gap.
      // Entries are dereferenced here, so they must not be null.
      if (*line != '\0') label(w, root, {x, y}, line, 18, art::k_steel_text, 300);
      y -= 30;
    }
  }
  const vec2 at{0, -300};
  sprite(w, root, "ButtonMenu Slot", at, {300, 84}, "ModeSlot", 1);
  button(w, root, "ButtonMenu", at, {300, 84}, "ButtonMenu", 2, page, names::OnMenuPressed);
  label(w, root, at, "MENU", 36, art::k_ivory, 300);
}

// The builders sit in an unnamed namespace and cannot be called from other files, so this static
// object is their way out: a new scene needs its own add_scene line here.
content::Registration reg([](engine::Catalogue& c) {
  c.add_scene(content::k_first_scene, build_boot);
  c.add_scene(names::menuscene, build_menu);
  // The second spelling shares build_menu, so both names give the same menu.
  c.add_scene(names::MenuScene, build_menu);
  c.add_scene(names::instruct1scene, build_instructions);
  c.add_scene(names::settingsscene, build_settings);
});

}  // namespace
