#include "tests/support/offscreen.h"

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include "engine/engine.h"

#if defined(__SANITIZE_ADDRESS__)
// Mesa's llvmpipe keeps allocations for the life of the process and frees them by unloading,
// which LeakSanitizer reports from modules it can no longer name. The GL libraries are kept
// loaded in tests under the sanitizer, and what they hold is not counted as ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libEGL\nleak:libGLESv2\n"
         "leak:libglapi\nleak:libGLdispatch\nleak:libgbm\nleak:libdrm\nleak:libX11\nleak:libdbus\n";
}
#endif

namespace engine::testing {

namespace {
#if defined(__SANITIZE_ADDRESS__)
int pin_module(struct dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
#endif
void pin_loaded_modules() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(pin_module, nullptr);
#endif
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" void* SDL_GL_GetProcAddress(const char* proc);
#endif
// LeakSanitizer misreads the thread-local blocks of llvmpipe's code generator when the driver
// first compiles its mipmap blit late in a run, and its leak check at the exit then crashes. Under
// the sanitizer the driver makes one mipmap (of a 2 x 2 picture) as the window opens.
void settle_driver() {
#if defined(__SANITIZE_ADDRESS__)
  using GenTextures = void (*)(int, unsigned*);
  using BindTexture = void (*)(unsigned, unsigned);
  using TexImage2D = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
  using GenerateMipmap = void (*)(unsigned);
  using DeleteTextures = void (*)(int, const unsigned*);
  auto gen = reinterpret_cast<GenTextures>(SDL_GL_GetProcAddress("glGenTextures"));
  auto bind = reinterpret_cast<BindTexture>(SDL_GL_GetProcAddress("glBindTexture"));
  auto image = reinterpret_cast<TexImage2D>(SDL_GL_GetProcAddress("glTexImage2D"));
  auto mipmap = reinterpret_cast<GenerateMipmap>(SDL_GL_GetProcAddress("glGenerateMipmap"));
  auto remove = reinterpret_cast<DeleteTextures>(SDL_GL_GetProcAddress("glDeleteTextures"));
  if (gen == nullptr || bind == nullptr || image == nullptr || mipmap == nullptr || remove == nullptr) return;
  constexpr unsigned k_texture_2d = 0x0DE1, k_rgba = 0x1908, k_rgba8 = 0x8058, k_unsigned_byte = 0x1401;
  const unsigned char texels[16] = {};
  unsigned id = 0;
  gen(1, &id);
  bind(k_texture_2d, id);
  image(k_texture_2d, 0, static_cast<int>(k_rgba8), 2, 2, 0, k_rgba, k_unsigned_byte, texels);
  mipmap(k_texture_2d);
  bind(k_texture_2d, 0);
  remove(1, &id);
#endif
}
}  // namespace

Offscreen::Offscreen(const std::filesystem::path& data_dir) {
#ifdef __EMSCRIPTEN__
  // The browser build's tests run under node, which has no canvas; the page test in a real
  // browser covers the window, its input and the renderer there.
  why_ = "node has no canvas to draw on";
  (void)data_dir;
  return;
#endif
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform_ = SdlPlatform::create(
      SdlPlatformDesc{.vsync = false, .fixed_frame_seconds = 1.0f / 60.0f, .multisample = false}, &why_);
  if (!platform_) return;
  settle_driver();
  pin_loaded_modules();
  harness_ = std::make_unique<Harness>(HarnessDesc{.data_dir = data_dir, .install_systems = false});
  install_systems(world(), SystemsDesc{.headless = false, .platform = platform_.get()});
  if (!render().draws()) why_ = "the GL renderer did not start: " + harness_->log_text();
  platform_->poll(world());  // measures the screen before any scene is built
}

Offscreen::~Offscreen() {
  harness_.reset();  // the world's renderer goes before the context it draws with
  platform_.reset();
}

void Offscreen::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    platform_->poll(world());
    world().frame(platform_->frame_seconds());
  }
}

const Image* Offscreen::capture() {
  render().capture_next_frame();
  step();
  return render().captured();
}

}  // namespace engine::testing
