// Sounds of the surface fleet and its weapons, synthesized once per run and shared. The clip
// names are what the recording audio backend reports in headless runs.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content::fleet_sounds {

engine::AudioClipPtr ship_horn();      // "ship_horn"
engine::AudioClipPtr cargo_horn();     // "cargo_horn"
engine::AudioClipPtr ship_sinking();   // "ship_sinking"
engine::AudioClipPtr depth_launch();   // "depth_launch"
engine::AudioClipPtr whistle1();       // "whistle1"
engine::AudioClipPtr whistle2();       // "whistle2"
engine::AudioClipPtr gun_fire1();      // "gun_fire1"
engine::AudioClipPtr gun_fire2();      // "gun_fire2"
engine::AudioClipPtr missile_motor();  // "missile_motor"
engine::AudioClipPtr sonar_ping();     // "sonar_ping"

}  // namespace content::fleet_sounds
