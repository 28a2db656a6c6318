// Sounds of the supply drops and mines, synthesized once per run and shared.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content::crates_sounds {

engine::AudioClipPtr crate_break();  // the crate's boards splitting and the repair chime
engine::AudioClipPtr mine_splash();  // a heavy mine hitting the water

}  // namespace content::crates_sounds
