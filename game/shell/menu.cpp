/*
 * Runs the main menu, its volume knob and the way back from the instruction page. Constructors
 * bind message names to handlers; MenuGUI::start then brings the saved volume and hardness to the
 * screen, and update blinks the mode buttons until a mode is chosen. Most buttons end in the
 * LoadScene routine, which plays a sound and waits before the scene changes. Mode, hardness and
 * score go to Vaultrix, while volume and the controller switch go to the plain settings. A
 * duplicate menu goes inert, and its handlers return at once.
 */
#include "game/shell/menu.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/retro/names.h"
#include "game/scores/names.h"
#include "game/shell/diagnostics.h"
#include "game/shell/first.h"
#include "game/shell/names.h"
#include "game/shell/secured_store.h"
#include "game/shell/settings_page.h"

namespace names = shell::names;

// --- UIVolumeKnob ------------------------------------------------------------------------------

UIVolumeKnob::UIVolumeKnob() {
  receive(engine::ui::k_drag_message, [this](glm::vec3 d) { OnDrag({d.x, d.y}); });
}

// Sets the knob from code and sends no message, so the caller must apply the value itself. It also
// computes Range, which OnDrag relies on, so it has to run before the first drag. With MinAngle 0
// and MaxAngle 270, a value of 0.5 gives an angle of -135.
void UIVolumeKnob::SetValue(float val) {
  Value = val;
  Range = MaxAngle - MinAngle;
  Angle = -Range * val;
  Turn();
}

void UIVolumeKnob::OnDrag(glm::vec2 delta) {
  // One unit of vertical drag is worth 0.01: from 0.5, a delta of 20 gives 0.7, and a delta of 80
  // is held at 1.
  float v = Value + 0.01f * delta.y;
  // Clamping would let a NaN through, and it would then stick in Value for every later drag, so
  // the old value is kept instead.
  Value = std::isnan(v) ? Value : std::clamp(v, 0.0f, 1.0f);
  Angle = -Value * Range;
  Turn();
  if (engine::Object* r = EventReceiver.get(); r != nullptr && !EventFunction.empty()) r->send(EventFunction, Value);
}

void UIVolumeKnob::Turn() {
  if (engine::Object* t = TargetRotate.get()) t->transform().set_local_euler({0, 0, Angle + AngleOffset});
}

// --- MenuGUI -----------------------------------------------------------------------------------

MenuGUI* MenuGUI::instance = nullptr;

namespace {
void Paint(const engine::Ref<engine::ui::Sprite>& s, const engine::ui::Colour& c) {
  if (engine::ui::Sprite* p = s.get()) p->set_colour(c);
}
void Show(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* p = o.get()) p->set_active(on);
}
engine::ui::Button* ButtonOf(const engine::Ref<engine::Object>& o) {
  engine::Object* p = o.get();
  return p != nullptr ? p->get<engine::ui::Button>() : nullptr;
}
// An object without a button counts as enabled, so that its sprite still takes the colours asked
// for.
bool Enabled(const engine::Ref<engine::Object>& o) {
  engine::ui::Button* b = ButtonOf(o);
  return b == nullptr || b->interactable();
}
}  // namespace

MenuGUI::MenuGUI() {
  receive(names::OnPlayClassicPressed, [this] { OnPlayClassicPressed(); });
  receive(names::OnPlayMayhemPressed, [this] { OnPlayMayhemPressed(); });
  receive(names::OnPlayRetroPressed, [this] { OnPlayRetroPressed(); });
  receive(names::OnHighscoresPressed, [this] { OnHighscoresPressed(); });
  receive(names::OnInfoPressed, [this] { OnInfoPressed(); });
  receive(names::OnExitPressed, [this] { OnExitPressed(); });
  receive(names::OnHardnessPressed, [this] { OnHardnessPressed(); });
  receive(names::OniCadePressed, [this] { OniCadePressed(); });
  receive(names::OnVolumeChanged, [this](float v) { OnVolumeChanged(v); });
  receive(names::OnSettingsPressed, [this] { OnSettingsPressed(); });
}

MenuGUI::~MenuGUI() {
  if (instance == this) instance = nullptr;
}

void MenuGUI::on_destroy() {
  // A duplicate never owned the pointer, so its end leaves the working menu registered.
  if (instance == this) instance = nullptr;
  // The volume and the controller switch are plain settings: leaving the menu stores them, so a
  // crash later in the run cannot lose them.
  if (!inert_ && world().settings().dirty()) world().settings().save();
}

void MenuGUI::start() {
  if (instance != nullptr && instance != this) {
    inert_ = true;
    D::logx("Cannot have two instances of singleton. Self destruction in 3...");
    return;
  }
  instance = this;
  // Started on its own (a run that begins in the menu), the menu keys the store the boot scene
  // would have keyed.
  if (!Vaultrix::data) First::SetKey();

  iCadeActive = false;
  StopFlashing = false;
  Show(LEDiCadeOn, false);
  Show(LEDiCadeOff, false);

  engine::Settings& prefs = world().settings();
  // VolumeSet becomes 1 only when the player moves the knob; until then each start of the menu
  // goes back to 50.
  if (prefs.get_int("VolumeSet", 0) == 1) {
    // The plain settings file can be edited by hand; the knob only knows 0..100.
    volume = static_cast<float>(std::clamp(prefs.get_int("Volume", 0), 0, 100));
  } else {
    volume = 50;
    prefs.set_int("Volume", 50);
  }
  // The knob handler stores a change of whole percent; starting from the applied value, a first
  // drag straight to 0 % counts as a change too.
  oldvolume = std::floor(volume);
  // The knob and the mixer work in 0 to 1 and the stored volume in percent, so 50 becomes 0.5.
  // SetValue does not notify the menu, hence the separate call for the master volume.
  if (UIVolumeKnob* k = VolumeKnob.get()) k->SetValue(volume / 100);
  SetMasterVolume(volume / 100);
  D::logx("Menu Vol= {0}", volume / 100);
  shell::settings::apply(world());

  if (engine::AudioSource* a = asource.get()) {
    a->set_clip(SFX_Background);
    a->set_pitch(1);
    a->set_loop(true);
    a->play();
  }

  HardnessLevel = Vaultrix::GetInt("HardnessLevel", 0);
  // 1 shows the off colour and 0 the on colour. Another stored number leaves the sprite as it is,
  // and the next press turns it into 1.
  if (HardnessLevel == 1) Paint(ButtonHardnessToggle, OffColour);
  else if (HardnessLevel == 0) Paint(ButtonHardnessToggle, OnColour);

  Show(ButtonExitFS, false);
  Show(ExitButton, true);
  // A screen this build does not have yet keeps its button disabled: no press may lead nowhere.
  if (engine::ui::Button* b = ButtonOf(ButtonPlayRetro))
    b->set_interactable(world().has_scene(retro::names::RetroGame));
  if (engine::ui::Button* b = ButtonOf(ButtonHighscores))
    b->set_interactable(world().has_scene(scores::names::HighScores));
  UpdateButtons();
}

void MenuGUI::update() {
  // Once a mode is chosen the blinking must stop, or the next frame would paint over the highlight
  // of the chosen button.
  if (inert_ || StopFlashing) return;
  if (Gen::flashphase) {
    ModeColours(OnColour, OnColour, OnColour);
    if (engine::ui::Sprite* m = MayhemButtonSprite.get()) m->set_sprite("ButtonMayhem");
    if (engine::ui::Sprite* r = RetroButtonSprite.get()) r->set_sprite("ButtonRetro");
  } else {
    ModeColours(OffColour, OffColour, OffColour);
  }
}

void MenuGUI::UpdateButtons() {
  if (engine::Object* o = ButtonPlayRetro.get()) {
    if (auto* b = o->get<engine::ui::Button>()) {
      // The same face for the normal, hover and pressed states keeps the pointer from changing the
      // picture.
      b->set_sprite("ButtonRetro");
      b->set_hover_sprite("ButtonRetro");
      b->set_pressed_sprite("ButtonRetro");
    }
  }
  if (engine::ui::Sprite* m = MayhemButtonSprite.get()) m->set_sprite("ButtonMayhem");
}

void MenuGUI::ModeColours(const engine::ui::Colour& classic, const engine::ui::Colour& mayhem,
                          const engine::ui::Colour& retro) {
  Paint(ClassicButtonSprite, classic);
  Paint(MayhemButtonSprite, mayhem);
  // A disabled mode does not blink: it shows its dim face steadily.
  Paint(RetroButtonSprite, Enabled(ButtonPlayRetro) ? retro : OnColour);
}

// Both flags are written each time so that no earlier choice lingers: classic is 0 and 0, mayhem 1
// and 0, retro 0 and 1. They are saved before the routine starts, ahead of the scene change.
void MenuGUI::ChooseMode(int mayhem, int retro, const char* scene) {
  StopFlashing = true;
  Vaultrix::SetInt("Mayhem", mayhem);
  Vaultrix::SetInt("Retro", retro);
  Vaultrix::Save();
  start_routine(LoadScene(scene));
}

void MenuGUI::OnPlayClassicPressed() {
  if (inert_) return;
  ModeColours(OnColour, OffColour, OffColour);
  ChooseMode(0, 0, battle::names::gamescene);
}

void MenuGUI::OnPlayMayhemPressed() {
  if (inert_) return;
  ModeColours(OffColour, OnColour, OffColour);
  if (engine::ui::Sprite* m = MayhemButtonSprite.get()) m->set_sprite("ButtonMayhem");
  ChooseMode(1, 0, battle::names::gamesceneMayhem);
}

void MenuGUI::OnPlayRetroPressed() {
  if (inert_) return;
  ModeColours(OffColour, OffColour, OnColour);
  if (engine::ui::Sprite* r = RetroButtonSprite.get()) r->set_sprite("ButtonRetro");
  ChooseMode(0, 1, retro::names::RetroGame);
}

void MenuGUI::OnHighscoresPressed() {
  if (inert_) return;
  // The high-score screen opens without the name keyboard for a score of 0.
  Vaultrix::SetInt("CurrentScore", 0);
  Vaultrix::Save();
  start_routine(LoadScene(scores::names::HighScores));
}

void MenuGUI::OnInfoPressed() {
  if (inert_) return;
  start_routine(LoadScene(names::instruct1scene));
}

void MenuGUI::OnSettingsPressed() {
  if (inert_) return;
  PlayOnce(Click);
  start_routine(LoadScene(names::settingsscene));
}

void MenuGUI::OnExitPressed() {
  if (inert_) return;
  // Both stores are saved before quitting is requested, so the exit does not depend on the later
  // teardown to keep them.
  Vaultrix::Save();
  world().settings().save();
  world().request_quit();
}

void MenuGUI::OnHardnessPressed() {
  if (inert_) return;
  PlayOnce(SFX_ChangeHardness);
  // Any level other than 1 turns into 1, so the value is back to 0 or 1 after one press whatever
  // was stored.
  if (HardnessLevel == 1) {
    HardnessLevel = 0;
    Paint(ButtonHardnessToggle, OnColour);
  } else {
    HardnessLevel = 1;
    Paint(ButtonHardnessToggle, OffColour);
  }
  Vaultrix::SetInt("HardnessLevel", HardnessLevel);
  Vaultrix::Save();
}

void MenuGUI::OniCadePressed() {
  if (inert_) return;
  PlayOnce(Click);
  iCadeWanted = !iCadeWanted;
  if (iCadeWanted) {
    Paint(ButtoniCadeOnToggle, OnColour);
    Show(LEDiCadeOn, true);
    Show(LEDiCadeOff, false);
    iCadeActive = true;
  } else {
    Paint(ButtoniCadeOnToggle, OffColour);
    Show(LEDiCadeOn, false);
    Show(LEDiCadeOff, true);
    iCadeActive = false;
  }
  // Nothing is saved here; on_destroy or OnExitPressed writes the settings out.
  world().settings().set_int("iCadeWanted", iCadeActive ? 1 : 0);
}

void MenuGUI::OnVolumeChanged(float v) {
  // A NaN would pass the comparison below, since it equals nothing, and has no valid conversion to
  // int.
  if (inert_ || std::isnan(v)) return;
  // Only a change of whole percent counts. From 50, a value of 0.507 still floors to 50 and is
  // dropped, while 0.515 stores 51 and sets the master volume to 0.515. This spares a settings
  // change for each tiny drag.
  float percent = std::floor(v * 100);
  if (percent == oldvolume) return;
  world().settings().set_int("Volume", static_cast<int>(percent));
  oldvolume = percent;
  SetMasterVolume(v);
  world().settings().set_int("VolumeSet", 1);
}

// The name is taken by value because the routine still needs it after the wait, when the caller
// has long returned. The second's pause gives the sound time to be heard before the scene goes.
engine::Routine MenuGUI::LoadScene(std::string scene) {
  PlayOnce(SFX_Play);
  co_await engine::seconds(1);
  world().load_scene(scene);
}

void MenuGUI::PlayOnce(const engine::AudioClipPtr& clip) {
  engine::AudioSource* a = sfxsource.get();
  // Without a separate effects source, the sound is played on the music source instead.
  if (a == nullptr) a = asource.get();
  if (a != nullptr) a->play_one_shot(clip);
}

void MenuGUI::SetMasterVolume(float v) {
  if (engine::AudioSystem* a = engine::audio(world())) a->set_master_volume(v);
}

// --- Instruct1 ---------------------------------------------------------------------------------

Instruct1::Instruct1() {
  receive(names::OnMenuPressed, [this] { OnMenuPressed(); });
}

// Goes back at once, without the sound and the pause that the menu's own scene changes have.
void Instruct1::OnMenuPressed() { world().load_scene(names::menuscene); }
