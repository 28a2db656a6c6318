// The main menu and its settings. MenuGUI sits on the menu's scene object: the three mode buttons
// blink until one is chosen, which stores the mode in the secured store and loads its scene a
// second later; a button whose screen this build lacks stays disabled and steady. The volume
// knob, the difficulty switch and the external-controller switch keep their values in the
// stores. UIVolumeKnob turns the knob; Instruct1 leads back from the instructions page.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/ui/sprite.h"

// The rotary volume knob: a drag over it turns it, 100 pixels upwards from empty to full, and each
// turn is sent by name to its receiver.
class UIVolumeKnob final : public engine::Behaviour {
 public:
  UIVolumeKnob();

  void SetValue(float val);
  // Called by the UI package on a drag over the knob; `delta` in pixels.
  void OnDrag(glm::vec2 delta);

  engine::Ref<engine::Object> TargetRotate;
  engine::Ref<engine::Object> EventReceiver;
  std::string EventFunction;
  float Value = 0;
  float Angle = 0;
  float MinAngle = 0;
  float MaxAngle = 270;
  float AngleOffset = 0;
  float Range = 0;

 private:
  void Turn();
};

class MenuGUI final : public engine::Behaviour {
 public:
  MenuGUI();
  ~MenuGUI() override;

  void start() override;
  void update() override;
  void on_destroy() override;

  void OnPlayClassicPressed();
  void OnPlayMayhemPressed();
  void OnPlayRetroPressed();
  void OnHighscoresPressed();
  void OnInfoPressed();
  void OnExitPressed();
  void OnHardnessPressed();
  void OniCadePressed();
  void OnVolumeChanged(float volume);
  void OnSettingsPressed();
  // Puts the mode buttons' own sprite names back on them.
  void UpdateButtons();
  // Plays the start sound, waits a second and loads the scene.
  engine::Routine LoadScene(std::string scene);

  // The menu singleton; null when none is alive.
  static MenuGUI* instance;

  float volume = 50;    // master volume in percent
  float oldvolume = 0;  // the last whole percent the knob stored
  int HardnessLevel = 0;
  bool iCadeWanted = false;
  bool iCadeActive = false;
  bool StopFlashing = false;
  engine::ui::Colour OnColour = engine::ui::rgba32(255, 255, 255, 255);
  engine::ui::Colour OffColour = engine::ui::rgba32(255, 255, 255, 2);

  engine::Ref<engine::ui::Sprite> ClassicButtonSprite;
  engine::Ref<engine::ui::Sprite> MayhemButtonSprite;
  engine::Ref<engine::ui::Sprite> RetroButtonSprite;
  engine::Ref<engine::Object> ButtonPlayRetro;
  engine::Ref<engine::Object> ButtonHighscores;
  engine::Ref<engine::ui::Sprite> ButtoniCadeOnToggle;
  engine::Ref<engine::ui::Sprite> ButtonHardnessToggle;
  engine::Ref<engine::Object> LEDiCadeOn;
  engine::Ref<engine::Object> LEDiCadeOff;
  engine::Ref<engine::Object> ButtonExitFS;
  engine::Ref<engine::Object> ExitButton;
  engine::Ref<UIVolumeKnob> VolumeKnob;
  engine::Ref<engine::AudioSource> asource;     // the music
  engine::Ref<engine::AudioSource> sfxsource;   // the clicks and the start sound; asource when unset
  engine::AudioClipPtr SFX_Background;
  engine::AudioClipPtr Click;
  engine::AudioClipPtr SFX_Play;
  engine::AudioClipPtr SFX_ChangeHardness;

 private:
  void ModeColours(const engine::ui::Colour& classic, const engine::ui::Colour& mayhem,
                   const engine::ui::Colour& retro);
  void ChooseMode(int mayhem, int retro, const char* scene);
  void PlayOnce(const engine::AudioClipPtr& clip);
  void SetMasterVolume(float v);

  bool inert_ = false;  // a second menu: it does nothing at all
};

// The instructions page: its menu button goes straight back to the menu.
class Instruct1 final : public engine::Behaviour {
 public:
  Instruct1();
  void OnMenuPressed();
};
