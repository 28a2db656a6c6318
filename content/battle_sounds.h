// Sounds of the battle, synthesized once per run and shared.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content::sounds {

engine::AudioClipPtr explosion_near();
engine::AudioClipPtr explosion_far();
engine::AudioClipPtr torpedo_launch();
engine::AudioClipPtr game_over();
engine::AudioClipPtr splash();
// Around the battle: gulls overhead, a ship's horn far off and the wash of the sea.
engine::AudioClipPtr gulls();
engine::AudioClipPtr distant_horn();
engine::AudioClipPtr sea_wash();

}  // namespace content::sounds
