// The sounds that tell a player what just happened (the hull alarm, a new level, a ship getting
// away, the HUD's click) and the looping music of each way to play, synthesized once per run.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content::feel_sounds {

engine::AudioClipPtr hull_alarm();    // "hull_alarm"
engine::AudioClipPtr level_up();      // "level_up"
engine::AudioClipPtr ship_escaped();  // "ship_escaped"
engine::AudioClipPtr hud_click();     // "hud_click"

// Loops that join without a seam: every voice ends its note inside its beat.
engine::AudioClipPtr music_classic();  // "music_classic"
engine::AudioClipPtr music_mayhem();   // "music_mayhem"
engine::AudioClipPtr music_retro();    // "music_retro"

}  // namespace content::feel_sounds
