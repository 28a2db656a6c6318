// Sounds of the battle, synthesized once per run and shared.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content::sounds {

engine::AudioClipPtr explosion_near();
engine::AudioClipPtr explosion_far();
engine::AudioClipPtr torpedo_launch();
engine::AudioClipPtr game_over();
engine::AudioClipPtr splash();

}  // namespace content::sounds
