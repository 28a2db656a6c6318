// The names the high-score screen looks up at run time: its scene and the one it returns to, the
// templates of its board and keyboard, the messages its parts exchange, and its sound clips. The
// key templates carry the names of the key table (keyboard.h).
#pragma once

namespace scores_names {

inline constexpr const char* k_scene = "HighScores";
inline constexpr const char* k_menu_scene = "MenuScene";

// One row of the board, copied ten times under the board's frame.
inline constexpr const char* k_row_template = "HighScoreRow";

// Sent to a touched key object with the surface normal of the touch.
inline constexpr const char* k_hit_key = "HitKey";
// Sent by the keyboard's position tween when an opening or closing movement ends.
inline constexpr const char* k_on_keyboard_open = "OnKeyboardOpen";
// The board's buttons.
inline constexpr const char* k_on_next = "OnNextPressed";
inline constexpr const char* k_on_global = "OnGlobalPressed";
inline constexpr const char* k_on_local = "OnLocalPressed";
inline constexpr const char* k_on_menu = "OnButtonMenu";
// Calls the screen makes on itself by name: the board's arrival and the global table's download.
inline constexpr const char* k_delayed_frame = "DelayedFrame";
inline constexpr const char* k_get_score_from_server = "GetScoreFromServer";

// Sound clips.
inline constexpr const char* k_sfx_keyclick = "Sfx_keyclick";
inline constexpr const char* k_sfx_keyboardon = "Sfx_keyboardon";
inline constexpr const char* k_sfx_keyboardoff = "Sfx_keyboardoff";
inline constexpr const char* k_sfx_frameon = "SFX_FrameOn";

}  // namespace scores_names
