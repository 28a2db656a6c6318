// The OpenGL ES 3.0 renderer (GLSL ES 3.00). It draws into the platform's window: each camera in
// rising depth, opaque meshes front to back, then transparent meshes, particles and text back to
// front; orthographic (UI) cameras paint in sorting order without depth. Then the UI system's
// widgets are painted over it all through their UI cameras. Lighting is one directional light
// plus ambient, with linear depth fog.
#pragma once

#include <memory>
#include <string>

#include "engine/render/render_backend.h"

namespace engine {

class Platform;

// Null with the reason in `error` when the platform has no GL ES 3 context or the shaders fail.
std::unique_ptr<RenderBackend> make_gl_renderer(Platform& platform, std::string* error);

}  // namespace engine
