// The Retro game's sounds, synthesised in the style of an old sound chip: square waves, sweeps and
// stepped noise.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content::retro_sounds {

engine::AudioClipPtr torpedo_launch();   // a rising square sweep
engine::AudioClipPtr charge_release();   // a short falling blip
engine::AudioClipPtr mine_explosion();   // a torpedo meets a charge
engine::AudioClipPtr sub_hit();          // a charge lands on the submarine
engine::AudioClipPtr ship_hit();         // a torpedo strikes a ship or a Medusa
engine::AudioClipPtr game_over();        // four falling notes

}  // namespace content::retro_sounds
