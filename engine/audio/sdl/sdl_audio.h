// Sound through SDL_mixer. Clips are converted to the device's rate and channels when first
// played, once per pitch (SDL_mixer has no pitch control, so a pitched sound is a resampled copy).
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

// Null with the reason in `error` when no sound device can be opened.
std::unique_ptr<AudioBackend> make_sdl_audio(std::string* error);

}  // namespace engine
