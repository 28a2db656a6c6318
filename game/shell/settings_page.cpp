/*
 * Keeps the player's volume, full-screen and quality choices in step between the settings store,
 * the audio groups, the screen and the page's widgets. The free functions read and apply need only
 * the world, so they work without the page. On the page, start loads the fields once; after that a
 * change goes into a field first, then through Store, which writes the settings, applies them and
 * redraws with Show. While the page is open the fields are what gets written, and unsaved settings
 * are flushed when it is destroyed.
 */
#include "game/shell/settings_page.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/sprite.h"
#include "game/shell/diagnostics.h"
#include "game/shell/names.h"

namespace shell::settings {

// Out-of-range volumes move to the nearer end: a stored 250 reads as 100 and -5 as 0. A flag is on
// only for exactly 1, so a stored 2 reads as off.
Stored read(engine::World& world) {
  const engine::Settings& s = world.settings();
  Stored out;
  out.music = std::clamp(s.get_int(k_music_volume, k_default_music), 0, 100);
  out.effects = std::clamp(s.get_int(k_effects_volume, k_default_effects), 0, 100);
  out.fullscreen = s.get_int(k_fullscreen, 0) == 1;
  out.low_quality = s.get_int(k_low_quality, 0) == 1;
  return out;
}

// Takes its values from the store, not from the caller, so a change must be written to the
// settings before this is called.
void apply(engine::World& world) {
  Stored v = read(world);
  // With no audio system only the volumes are skipped; the full-screen flag is still set.
  if (engine::AudioSystem* a = engine::audio(world)) {
    a->set_group_volume(engine::AudioGroup::Music, static_cast<float>(v.music) / 100.0f);
    a->set_group_volume(engine::AudioGroup::Effects, static_cast<float>(v.effects) / 100.0f);
  }
  world.screen().fullscreen = v.fullscreen;
}

}  // namespace shell::settings

namespace {
namespace names = shell::names;
const engine::ui::Colour k_on{1, 1, 1, 1};
// Same white as k_on at a quarter of the opacity, so a switch that is off looks dimmed.
const engine::ui::Colour k_off{1, 1, 1, 0.25f};
}  // namespace

SettingsPage::SettingsPage() {
  receive(names::OnMusicDown, [this] { OnMusicDown(); });
  receive(names::OnMusicUp, [this] { OnMusicUp(); });
  receive(names::OnEffectsDown, [this] { OnEffectsDown(); });
  receive(names::OnEffectsUp, [this] { OnEffectsUp(); });
  receive(names::OnFullscreenPressed, [this] { OnFullscreenPressed(); });
  receive(names::OnLowQualityPressed, [this] { OnLowQualityPressed(); });
  receive(names::OnMenuPressed, [this] { OnMenuPressed(); });
}

void SettingsPage::start() {
  shell::settings::Stored v = shell::settings::read(world());
  music = v.music;
  effects = v.effects;
  // The window may have been switched with F11 since: show what the screen is.
  fullscreen = world().screen().fullscreen;
  low_quality = v.low_quality;
  // Show reads only the fields, so it has to come after they are loaded.
  Show();
}

void SettingsPage::on_destroy() {
  // Leaving the page keeps what was set even if the run ends badly later.
  if (world().settings().dirty()) world().settings().save();
}

void SettingsPage::ChangeVolume(int& which, int by) {
  // which refers to the music or effects field itself, so the new value is in place before Store
  // reads it. Clamping loses the remainder: 95 goes up to 100, and the next step down gives 90.
  which = std::clamp(which + by, 0, 100);
  Store();
  // Heard through the effects group, so turning the effects down is heard at once.
  if (engine::AudioSource* a = asource.get(); a != nullptr && Click) a->play_one_shot(Click);
}

void SettingsPage::OnFullscreenPressed() {
  fullscreen = !fullscreen;
  if (engine::AudioSource* a = asource.get(); a != nullptr && Click) a->play_one_shot(Click);
  Store();
}

void SettingsPage::OnLowQualityPressed() {
  low_quality = !low_quality;
  if (engine::AudioSource* a = asource.get(); a != nullptr && Click) a->play_one_shot(Click);
  Store();
}

void SettingsPage::OnMenuPressed() { world().load_scene(names::menuscene); }

void SettingsPage::Store() {
  namespace s = shell::settings;
  engine::Settings& prefs = world().settings();
  // All the values are written whichever one changed. A full-screen state that start took from the
  // screen is therefore stored by a volume change too.
  prefs.set_int(s::k_music_volume, music);
  prefs.set_int(s::k_effects_volume, effects);
  prefs.set_int(s::k_fullscreen, fullscreen ? 1 : 0);
  prefs.set_int(s::k_low_quality, low_quality ? 1 : 0);
  // Must follow the set_int calls, because apply reads the values back from the settings.
  s::apply(world());
  D::log("Settings: music {0} %, effects {1} %, fullscreen {2}, low quality {3}", music, effects, fullscreen ? 1 : 0,
         low_quality ? 1 : 0);
  Show();
}

void SettingsPage::Show() {
  // Each widget reference may be unset and is then skipped. Bars take a fraction and labels a
  // percentage: 70 gives 0.7 and "70 %".
  if (auto* b = MusicBar.get()) b->set_value(static_cast<float>(music) / 100.0f);
  if (auto* b = EffectsBar.get()) b->set_value(static_cast<float>(effects) / 100.0f);
  if (auto* l = MusicCount.get()) l->set_text(std::to_string(music) + " %");
  if (auto* l = EffectsCount.get()) l->set_text(std::to_string(effects) + " %");
  if (auto* s = FullscreenSwitch.get()) s->set_colour(fullscreen ? k_on : k_off);
  if (auto* s = LowQualitySwitch.get()) s->set_colour(low_quality ? k_on : k_off);
}
