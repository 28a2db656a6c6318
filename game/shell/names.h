// The names the front end looks up at run time: the boot, menu and instructions scenes, and the
// messages the menu's buttons and knob send. Content registers the scenes under these names, and a
// test checks that the catalogue has every one listed at the end.
#pragma once

#include <array>

namespace shell::names {

// Scenes. The high-score screen's menu button asks for "MenuScene"; both names are the menu.
inline constexpr const char* boot = "boot";
inline constexpr const char* menuscene = "menuscene";
inline constexpr const char* MenuScene = "MenuScene";
inline constexpr const char* instruct1scene = "instruct1scene";
inline constexpr const char* settingsscene = "settingsscene";

// Messages of the menu's buttons and knob.
inline constexpr const char* OnPlayClassicPressed = "OnPlayClassicPressed";
inline constexpr const char* OnPlayMayhemPressed = "OnPlayMayhemPressed";
inline constexpr const char* OnPlayRetroPressed = "OnPlayRetroPressed";
inline constexpr const char* OnHighscoresPressed = "OnHighscoresPressed";
inline constexpr const char* OnInfoPressed = "OnInfoPressed";
inline constexpr const char* OnExitPressed = "OnExitPressed";
inline constexpr const char* OnHardnessPressed = "OnHardnessPressed";
inline constexpr const char* OniCadePressed = "OniCadePressed";
inline constexpr const char* OnVolumeChanged = "OnVolumeChanged";
inline constexpr const char* OnSettingsPressed = "OnSettingsPressed";
// The settings page's buttons (its menu button sends OnMenuPressed).
inline constexpr const char* OnMusicDown = "OnMusicDown";
inline constexpr const char* OnMusicUp = "OnMusicUp";
inline constexpr const char* OnEffectsDown = "OnEffectsDown";
inline constexpr const char* OnEffectsUp = "OnEffectsUp";
inline constexpr const char* OnFullscreenPressed = "OnFullscreenPressed";
inline constexpr const char* OnLowQualityPressed = "OnLowQualityPressed";
// The instructions page's menu button.
inline constexpr const char* OnMenuPressed = "OnMenuPressed";

inline constexpr std::array scenes{boot, menuscene, MenuScene, instruct1scene, settingsscene};
inline constexpr std::array<const char*, 0> templates{};

}  // namespace shell::names
