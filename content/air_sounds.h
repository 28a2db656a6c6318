// Sounds of the air war, synthesized once per run and shared. The clip names are what the
// recording audio backend reports in headless runs.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content::air_sounds {

engine::AudioClipPtr fighter_engine();    // "zero_engine", a seamless loop
engine::AudioClipPtr transport_engine();  // "p51_engine", a seamless loop
engine::AudioClipPtr deck_gun();          // "deck_gun"
engine::AudioClipPtr bullet_whip();       // "bullet_whip"
engine::AudioClipPtr flak_burst();        // "flak_burst"
engine::AudioClipPtr convoy_heal();       // "convoy_heal"

}  // namespace content::air_sounds
