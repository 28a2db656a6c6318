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
// The instructions page's menu button.
inline constexpr const char* OnMenuPressed = "OnMenuPressed";

inline constexpr std::array scenes{boot, menuscene, MenuScene, instruct1scene};
inline constexpr std::array<const char*, 0> templates{};

}  // namespace shell::names
