// The real platform: an SDL2 window with an OpenGL ES 3 context, touches from finger events, the
// mouse's left button as one more touch, keys, and game controllers mapped onto the game's keys.
// Without a display it runs in SDL's offscreen driver, which still renders (llvmpipe).
//
// This header is free of SDL types so that the app and tests can use it; the push_* calls put
// real SDL events on SDL's queue, so they travel the same path as the player's input.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/platform/platform.h"

namespace engine {

struct SdlPlatformDesc {
  std::string title = "Brinewake";
  int width = 1024;   // window size in points
  int height = 768;
  // Where the window's top left corner goes, in desktop points; a place on no display centres it.
  std::optional<glm::ivec2> position;
  bool fullscreen = false;  // desktop-sized fullscreen
  bool vsync = true;
  // Seconds per frame to report instead of measured time (0: measured). Offscreen runs and
  // screenshots use a fixed step so that frame N is the same picture every run.
  float fixed_frame_seconds = 0;
  // Use the offscreen driver when no display is found and SDL_VIDEODRIVER is not set.
  bool offscreen_without_display = true;
  bool multisample = true;  // 4x MSAA where the driver gives it (not offscreen)
  // Keeps the window's size and place in the plain settings ("WindowX", "WindowY",
  // "WindowWidth", "WindowHeight") as the player moves and sizes it.
  bool remember_window = true;
};

class SdlPlatform final : public Platform {
 public:
  // Null with the reason in `error` when SDL, the window or its GL ES 3 context cannot be made.
  static std::unique_ptr<SdlPlatform> create(const SdlPlatformDesc& desc, std::string* error);
  ~SdlPlatform() override;

  float frame_seconds() override;
  bool headless() const override { return false; }
  std::string name() const override { return "sdl:" + driver_; }
  bool has_gl_context() const override { return context_ != nullptr; }
  void* gl_proc_address(const char* name) const override;
  glm::ivec2 drawable_size() const override;
  void present() override;

  // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  const std::string& video_driver() const { return driver_; }
  bool offscreen() const { return driver_ == "offscreen"; }
  void set_fixed_frame_seconds(float s) { fixed_ = s; }
  void request_quit() { quit_ = true; }

  // --- Injected input, for tests and scripted runs ---
  enum class FingerEvent { Down, Motion, Up };
  // Finger events with SDL's normalised window coordinates (0..1, y down).
  void push_finger(FingerEvent kind, std::int64_t finger, float x, float y);
  // The left mouse button and motion in window points (y down); `from_touch` marks the copy SDL
  // makes of a touch, which is ignored.
  void push_mouse_button(bool down, int x, int y, bool from_touch = false);
  void push_mouse_motion(int x, int y, bool left_held, bool from_touch = false);
  void push_key(bool down, Key key);
  // The desktop's full-screen keys: F11, or Enter with Alt held.
  void push_fullscreen_key(bool alt_enter);
  bool fullscreen() const { return fullscreen_; }
  // Moves and sizes the window as a window manager would; the events come through the queue.
  void place_window(int x, int y, int width, int height);
  void push_focus(bool gained);
  // A virtual game controller (SDL's virtual joystick); false when SDL cannot make one.
  // Buttons and axes are numbered as SDL's game-controller API numbers them.
  enum class PadButton { A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
                         DpadUp, DpadDown, DpadLeft, DpadRight };
  enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
  bool attach_virtual_controller();
  void set_virtual_button(PadButton b, bool down);
  void set_virtual_axis(PadAxis a, float value);  // -1..1
  int controller_count() const { return static_cast<int>(controllers_.size()); }

 protected:
  bool pump(World& world) override;

 private:
  SdlPlatform() = default;
  void handle(const void* sdl_event, World& world);
  glm::vec2 finger_to_pixels(float x, float y) const;
  glm::vec2 window_to_pixels(int x, int y) const;
  int finger_slot(std::int64_t sdl_finger);
  void controller_key(int source, Key key, bool down, Input& in);
  void controller_axis(int which, int axis, int value, Input& in);
  void drop_controller(int which, Input& in);
  void measure_screen(World& world);
  void set_fullscreen(bool on);
  // The window's size and place, kept in the plain settings while it is a window.
  void remember_window(World& world);

  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  std::string driver_;
  float fixed_ = 0;
  std::uint64_t last_counter_ = 0;
  bool quit_ = false;
  bool fullscreen_ = false;
  bool remember_ = true;
  std::map<std::int64_t, int> fingers_;  // SDL finger id (or the mouse) → the game's finger id
  std::map<int, void*> controllers_;     // joystick instance id → SDL_GameController*
  // Which sources hold a key (bit 0 the keyboard, bit 1 + n controller n's buttons and stick),
  // so that letting go of one does not release a key another still holds.
  std::array<std::uint64_t, static_cast<std::size_t>(Key::Count)> holders_{};
  std::map<int, std::array<int, 2>> stick_;
  std::vector<std::pair<std::int64_t, int>> deferred_up_;  // per controller, the stick's x and y direction
  int virtual_index_ = -1;
  void* virtual_joystick_ = nullptr;
};

}  // namespace engine
