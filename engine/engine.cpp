#include "engine/engine.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/null/null_audio.h"
#include "engine/audio/sdl/sdl_audio.h"
#ifdef __EMSCRIPTEN__
#include "engine/net/fetch/fetch_http.h"
#else
#include "engine/net/curl/curl_http.h"
#endif
#include "engine/net/http.h"
#include "engine/net/null/scripted_http.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/null/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"

namespace engine {

void install_systems(World& world, const SystemsDesc& desc) {
  // The UI goes first: its widgets take their touches and resolve their sprites before the
  // renderer draws the frame.
  world.add_system(std::make_unique<ui::UiSystem>(world));

  // Audio: silent when headless; otherwise the sound device, or silence when there is none.
  // Plays are recorded only when asked.
  std::unique_ptr<AudioBackend> sound;
  const bool record = desc.record_sounds;
  if (!desc.headless) {
    std::string error;
    sound = make_sdl_audio(&error);
    if (!sound) world.log().warn("audio: " + error + "; playing without sound");
  }
  if (!sound) sound = make_null_audio();
  world.add_system(std::make_unique<AudioSystem>(world, std::move(sound), record));

  std::unique_ptr<RenderBackend> draw;
  if (!desc.headless && desc.platform != nullptr) {
    std::string error;
    draw = make_gl_renderer(*desc.platform, &error);
    if (!draw) world.log().warn("render: " + error + "; nothing is drawn");
  }
  if (!draw) draw = make_null_renderer();
  world.add_system(std::make_unique<RenderSystem>(world, std::move(draw)));

  // Physics only works in the fixed steps, where no other system does.
  world.add_system(std::make_unique<PhysicsWorld>(world));

  // HTTP goes through libcurl in headless runs too: an attract run can post to a real service.
  // Without libcurl every request fails at once with the scripted twin's "no scripted answer".
  std::string http_error;
#ifdef __EMSCRIPTEN__
  // In a browser the page's fetch() carries them.
  std::unique_ptr<net::HttpBackend> transport = net::make_fetch_http();
#else
  std::unique_ptr<net::HttpBackend> transport = net::make_curl_http(&http_error);
#endif
  if (!transport) {
    world.log().warn("http: " + http_error + "; web requests fail");
    transport = std::make_unique<net::ScriptedHttp>();
  }
  world.add_system(std::make_unique<net::Http>(std::move(transport)));

}

}  // namespace engine
