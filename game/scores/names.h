// The names of the high-score screen that others look up at run time: its scene, the templates
// of its board and keyboard, the messages its parts exchange, and its sound clips. Content
// registers the scene and templates under these names, and a test checks that the catalogue has
// every one listed at the end. The keys are named by the key table (keyboard.h).
#pragma once

#include <array>
#include <cstddef>

#include "game/scores/keyboard.h"

namespace scores::names {

// Scenes: this screen. Its menu button returns to shell::names::MenuScene.
inline constexpr const char* HighScores = "HighScores";

// Templates: one row of the board, copied ten times under the board's frame; the keys are in the
// key table.
inline constexpr const char* HighScoreRow = "HighScoreRow";

// Messages. Sent to a touched key object with the surface normal of the touch.
inline constexpr const char* HitKey = "HitKey";
// Sent by the keyboard's position tween when an opening or closing movement ends.
inline constexpr const char* OnKeyboardOpen = "OnKeyboardOpen";
// The board's buttons.
inline constexpr const char* OnNextPressed = "OnNextPressed";
inline constexpr const char* OnGlobalPressed = "OnGlobalPressed";
inline constexpr const char* OnLocalPressed = "OnLocalPressed";
inline constexpr const char* OnButtonMenu = "OnButtonMenu";
// Calls the screen makes on itself by name: the board's arrival and the global table's download.
inline constexpr const char* DelayedFrame = "DelayedFrame";
inline constexpr const char* GetScoreFromServer = "GetScoreFromServer";

// Sound clips.
inline constexpr const char* Sfx_keyclick = "Sfx_keyclick";
inline constexpr const char* Sfx_keyboardon = "Sfx_keyboardon";
inline constexpr const char* Sfx_keyboardoff = "Sfx_keyboardoff";
inline constexpr const char* SFX_FrameOn = "SFX_FrameOn";

inline constexpr std::array scenes{HighScores};
// The row, then every key of the table up to its end row.
inline constexpr auto templates = [] {
  std::array<const char*, 1 + k_key_count> t{HighScoreRow};
  for (std::size_t i = 0; i < k_key_count; ++i) t[i + 1] = keys[i].name_txt;
  return t;
}();

}  // namespace scores::names
