/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's events into the engine's
 * touches, keys and screen facts. create does all the setup and hands back either a working
 * platform or null with a message. After that, each pump drains SDL's queue through handle, which
 * gives fingers and the mouse small touch ids and merges keyboard, pad buttons and stick into one
 * held state per key. The push and virtual controller methods feed made-up input in at SDL's end,
 * so it takes the same path as the real thing.
 */
#include "engine/platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/core/world.h"

namespace engine {

namespace {

// The mouse's left button is kept in fingers_ under this key, next to real fingers, so it draws
// its touch id from the same pool.
constexpr std::int64_t k_mouse_finger = std::numeric_limits<std::int64_t>::min();
// Bit 0 of a key's holder word. Controller sources start at bit 1, so the two never clash.
constexpr std::uint64_t k_keyboard_bit = 1;
// SDL's axes run from -32768 to 32767, so the stick has to be pushed a little over a third of the
// way before it counts.
constexpr int k_stick_dead_zone = 12000;

SDL_Window* win(void* w) { return static_cast<SDL_Window*>(w); }

Key key_of(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_z: return Key::Z;
    case SDLK_x: return Key::X;
    case SDLK_p: return Key::P;
    default: break;
  }
  // Counts on Num0 to Num9 being consecutive in Key: SDLK_3 becomes Num0 + 3.
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_a && k <= SDLK_z) {
    // The letters after the game's own keys (Z, X, P), in alphabetical order.
    static constexpr Key letters[] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H, Key::I,
                                      Key::J, Key::K, Key::L, Key::M, Key::N, Key::O, Key::P, Key::Q, Key::R,
                                      Key::S, Key::T, Key::U, Key::V, Key::W, Key::X, Key::Y, Key::Z};
    // Z, X and P have already returned from the switch, but they keep their places in the table so
    // that the offset from SDLK_a stays the right index: c is entry 2.
    return letters[k - SDLK_a];
  }
  return Key::None;
}

// The reverse of key_of, found by trying keycodes through key_of itself, so a change there carries
// over for the codes tried here. The first match wins: Enter gives SDLK_RETURN and not the
// keypad's, Escape gives SDLK_ESCAPE and not the Android back key.
SDL_Keycode keycode_of(Key key) {
  for (SDL_Keycode k : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_SPACE, SDLK_ESCAPE, SDLK_RETURN,
                        SDLK_BACKSPACE})
    if (key_of(k) == key) return k;
  for (SDL_Keycode k = SDLK_0; k <= SDLK_9; ++k)
    if (key_of(k) == key) return k;
  for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k)
    if (key_of(k) == key) return k;
  return SDLK_UNKNOWN;
}

// Controller buttons onto the keys the game reads: the pad steers, A fires, the shoulders turn
// the aim (Z and X), Start confirms and Back leaves, as on the menu.
Key key_of_button(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_A: return Key::Space;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::Z;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::X;
    case SDL_CONTROLLER_BUTTON_START: return Key::Enter;
    case SDL_CONTROLLER_BUTTON_B: case SDL_CONTROLLER_BUTTON_BACK: return Key::Escape;
    default: return Key::None;
  }
}

// Judged by the X11 and Wayland environment variables; one that is set but empty counts as
// missing.
bool display_present() {
#ifdef __EMSCRIPTEN__
  return true;  // a browser always has its canvas
#endif
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d != nullptr && *d != 0) || (w != nullptr && *w != 0);
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::create(const SdlPlatformDesc& desc, std::string* error) {
  // SDL's error text is read while the return value is built, before p is destroyed, so the
  // clean-up calls in the destructor cannot replace it.
  auto fail = [&](const std::string& what) -> std::unique_ptr<SdlPlatform> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  bool forced_set = forced != nullptr && *forced != 0;
  // SDL picks its video driver when the video subsystem starts, so this hint has to come before
  // SDL_InitSubSystem. A driver named in the environment is left to win.
  if (!forced_set && desc.offscreen_without_display && !display_present()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // A mouse is not a touch screen, and a touch's copy as a mouse event is dropped by hand.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");
  // The error is cleared so that a later failure does not report this one's text.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) SDL_ClearError();  // play on without controllers

  // From here p owns whatever has been made so far, and every failing return lets its destructor
  // release the window, the context and the subsystems.
  auto p = std::unique_ptr<SdlPlatform>(new SdlPlatform());
  p->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  p->fixed_ = desc.fixed_frame_seconds;

  // SDL reads these attributes when a window and its context are created. Setting them later would
  // not change a window that is already open.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // see-through surfaces tell what lies behind them
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  bool msaa = desc.multisample && !p->offscreen();
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa ? 4 : 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A width or height of zero or less from the caller becomes 1.
  int w = std::max(desc.width, 1), h = std::max(desc.height, 1);
  int wx = SDL_WINDOWPOS_CENTERED, wy = SDL_WINDOWPOS_CENTERED;
  if (desc.position) {
    // A window remembered on a display that is gone would open out of sight.
    SDL_Point corner{desc.position->x, desc.position->y};
    // The remembered corner is used only if some connected display contains it. With a single
    // display 1920 wide starting at 0, a corner at x = 2000 is refused and the window opens
    // centred.
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect r;
      if (SDL_GetDisplayBounds(d, &r) == 0 && SDL_PointInRect(&corner, &r)) {
        wx = corner.x;
        wy = corner.y;
        break;
      }
    }
  }
  p->fullscreen_ = desc.fullscreen;
  p->remember_ = desc.remember_window;
  SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), wx, wy, w, h, flags);
  // A driver may have no multisampled format to offer, so one more try is made without it before
  // giving up.
  if (window == nullptr && msaa) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window = SDL_CreateWindow(desc.title.c_str(), wx, wy, w, h, flags);
  }
  if (window == nullptr) return fail("cannot open a window");
  p->window_ = window;
  SDL_GLContext ctx = SDL_GL_CreateContext(window);
  if (ctx == nullptr && msaa) {
    // Some drivers refuse multisampling only when the context is made.
    SDL_DestroyWindow(window);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window = SDL_CreateWindow(desc.title.c_str(), wx, wy, w, h, flags);
    // Stored before the null check: the old pointer names a destroyed window, and the destructor
    // would destroy it a second time if the new one failed to open.
    p->window_ = window;
    if (window == nullptr) return fail("cannot open a window");
    ctx = SDL_GL_CreateContext(window);
  }
  if (ctx == nullptr) return fail("cannot make an OpenGL ES 3.0 context");
  p->context_ = ctx;
  SDL_GL_MakeCurrent(window, ctx);
  // Never tied to the display's refresh for speed: the game runs on game time either way.
  if (desc.vsync && !p->offscreen() && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  // The line above asks first for adaptive sync (-1), where a late frame is shown at once, and
  // takes plain sync (1) if the driver refuses. Interval 0 makes a swap wait for no refresh.
  if (!desc.vsync || p->offscreen()) SDL_GL_SetSwapInterval(0);
  // The clock starts once setup is done, so the first frame is not charged for opening the window.
  p->last_counter_ = SDL_GetPerformanceCounter();
  return p;
}

// Things are released in the reverse order of their dependence: open devices before the device
// list, the virtual joystick closed before it is detached, the context before its window, and the
// subsystems last. Only the subsystems started by create are quit, which leaves the rest of SDL
// alone.
SdlPlatform::~SdlPlatform() {
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  controllers_.clear();
  if (virtual_joystick_ != nullptr) SDL_JoystickClose(static_cast<SDL_Joystick*>(virtual_joystick_));
  if (virtual_index_ >= 0) SDL_JoystickDetachVirtual(virtual_index_);
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(win(window_));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void* SdlPlatform::gl_proc_address(const char* name) const {
  return context_ != nullptr ? SDL_GL_GetProcAddress(name) : nullptr;
}

// Without a window the size is 0 by 0, which measure_screen takes as no answer.
glm::ivec2 SdlPlatform::drawable_size() const {
  int w = 0, h = 0;
  if (window_ != nullptr) SDL_GL_GetDrawableSize(win(window_), &w, &h);
  return {w, h};
}

void SdlPlatform::present() {
  if (window_ != nullptr) SDL_GL_SwapWindow(win(window_));
}

float SdlPlatform::frame_seconds() {
  std::uint64_t now = SDL_GetPerformanceCounter();
  double measured = static_cast<double>(now - last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  // The counter moves on even when a fixed time is returned. Each call measures from the call
  // before it, so a second call in one frame would take time away from the next.
  last_counter_ = now;
  if (fixed_ > 0) return fixed_;
  // A stall (a dragged window, a breakpoint) counts as a tenth of a second at most.
  return static_cast<float>(std::clamp(measured, 0.0, 0.1));
}

// SDL gives a finger as fractions of the window with y running down; the result is in drawable
// pixels with y running up. On a 1080 by 1920 drawable, (0.25, 0.1) becomes (270, 1728).
glm::vec2 SdlPlatform::finger_to_pixels(float x, float y) const {
  glm::ivec2 d = drawable_size();
  x = std::clamp(x, 0.0f, 1.0f);
  y = std::clamp(y, 0.0f, 1.0f);
  return {x * static_cast<float>(d.x), (1.0f - y) * static_cast<float>(d.y)};
}

// Mouse positions come in window units, which high-density screens scale up to pixels. For an 800
// by 600 window with a 1600 by 1200 drawable, (100, 50) becomes (200, 1200 - 100 = 1100), again
// with y running up.
glm::vec2 SdlPlatform::window_to_pixels(int x, int y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(win(window_), &ww, &wh);
  glm::ivec2 d = drawable_size();
  float sx = ww > 0 ? static_cast<float>(d.x) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(d.y) / static_cast<float>(wh) : 1.0f;
  float px = std::clamp(static_cast<float>(x) * sx, 0.0f, static_cast<float>(d.x));
  float py = std::clamp(static_cast<float>(d.y) - static_cast<float>(y) * sy, 0.0f, static_cast<float>(d.y));
  return {px, py};
}

// A finger already known keeps its id. With ids 0 and 1 held, lifting the first makes 0 the next
// id given out, once its end has been passed on.
int SdlPlatform::finger_slot(std::int64_t sdl_finger) {
  if (auto it = fingers_.find(sdl_finger); it != fingers_.end()) return it->second;
  // The smallest id not held by another finger, as a phone numbers its touches.
  int id = 0;
  // A lifted finger whose end waits for the next frame keeps its id until then.
  auto taken = [&](int i) {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == i; }) ||
           std::any_of(deferred_up_.begin(), deferred_up_.end(), [&](const auto& f) { return f.second == i; });
  };
  while (taken(id)) ++id;
  fingers_[sdl_finger] = id;
  return id;
}

void SdlPlatform::measure_screen(World& world) {
  Screen& s = world.screen();
  glm::ivec2 d = drawable_size();
  // Without a usable size the screen keeps the last good one, so code that divides by it is not
  // handed a zero from here.
  if (d.x > 0 && d.y > 0) {
    s.width = d.x;
    s.height = d.y;
  }
  int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(win(window_)) : 0;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
    s.dpi = ddpi;
  } else {
    // No figure from the display (offscreen, some X servers): the desktop convention, scaled
    // for high-density windows.
    int ww = 0, wh = 0;
    if (window_ != nullptr) SDL_GetWindowSize(win(window_), &ww, &wh);
    // An 800 wide window with a 1600 wide drawable gives 96 * 2 = 192.
    s.dpi = 96.0f * (ww > 0 && d.x > 0 ? static_cast<float>(d.x) / static_cast<float>(ww) : 1.0f);
  }
  // Any other platform name, a browser's included, counts as Desktop.
  std::string plat = SDL_GetPlatform();
  s.platform = plat == "Android" ? RuntimePlatform::Android : plat == "iOS" ? RuntimePlatform::IPhone
                                                                            : RuntimePlatform::Desktop;
}

// Each key has a word with one bit per source holding it; the game hears a press when the first
// bit is set and a release when the last one clears. With Left held on the keyboard (1) and on pad
// 0 (2) the word is 3. Letting go of the keyboard leaves 2 and the key stays down; letting go of
// the pad leaves 0 and releases it.
void SdlPlatform::controller_key(int source, Key key, bool down, Input& in) {
  if (key == Key::None) return;
  auto& h = holders_[static_cast<std::size_t>(key)];
  // The remainder keeps controller sources on bits 1 to 62, since shifting a 64-bit value too far
  // is undefined.
  std::uint64_t bit = source < 0 ? k_keyboard_bit : (2ull << (source % 62));
  if (down) {
    if (h == 0) in.press(key);
    h |= bit;
  } else {
    // An up event for a key nobody holds releases nothing. This happens when the key was let go by
    // a focus loss and its real up arrives later.
    bool had = h != 0;
    h &= ~bit;
    if (had && h == 0) in.release(key);
  }
}

// Turns the left stick into arrow keys. stick_ remembers the last direction of each axis as -1, 0
// or 1, and only a change of direction touches the keys.
void SdlPlatform::controller_axis(int which, int axis, int value, Input& in) {
  auto& dir = stick_[which];
  int i = axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : axis == SDL_CONTROLLER_AXIS_LEFTY ? 1 : -1;
  if (i < 0) return;
  int d = value < -k_stick_dead_zone ? -1 : value > k_stick_dead_zone ? 1 : 0;
  if (d == dir[static_cast<std::size_t>(i)]) return;
  Key neg = i == 0 ? Key::Left : Key::Up, pos = i == 0 ? Key::Right : Key::Down;  // SDL's y runs down
  // The stick is a source of its own, next to the controller's buttons.
  int source = which * 2 + 1;
  if (dir[static_cast<std::size_t>(i)] < 0) controller_key(source, neg, false, in);
  if (dir[static_cast<std::size_t>(i)] > 0) controller_key(source, pos, false, in);
  // The old direction is let go before the new one is pressed. A jump from -20000 to 15000 on the
  // x axis releases Left and then presses Right, so the stick never holds both.
  dir[static_cast<std::size_t>(i)] = d;
  if (d < 0) controller_key(source, neg, true, in);
  if (d > 0) controller_key(source, pos, true, in);
}

// A pad pulled out sends no more button ups, so all it could be holding is let go here. Buttons
// without a key fall out in controller_key, and a value of 0 centres each axis. stick_ is erased
// last because controller_axis would create the entry again.
void SdlPlatform::drop_controller(int which, Input& in) {
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) controller_key(which * 2, key_of_button(b), false, in);
  controller_axis(which, SDL_CONTROLLER_AXIS_LEFTX, 0, in);
  controller_axis(which, SDL_CONTROLLER_AXIS_LEFTY, 0, in);
  stick_.erase(which);
}

bool SdlPlatform::pump(World& world) {
  Input& in = world.input();
  // Lifts that came in the same frame as their touch began wait for this frame, so that the
  // game sees the Began phase of even the quickest tap.
  for (auto& [finger, id] : deferred_up_) in.touch_end(id, false);
  // Emptied before new events are read, so that the ids are free again and quick taps in this
  // batch can wait for the next frame.
  deferred_up_.clear();
  // The game asks for full screen through the screen (its settings page); the keys below flip it.
  if (world.screen().fullscreen != fullscreen_) set_fullscreen(world.screen().fullscreen);
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(&e, world);
  // Then what game code queued (the attract mode's touches), as on every platform.
  in.apply_queued();
  // Measured after the events, so the frame sees the size the window has now.
  measure_screen(world);
  return !quit_;
}

void SdlPlatform::handle(const void* ev, World& world) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
  Input& in = world.input();
  auto touch_up = [&](std::int64_t finger) {
    auto it = fingers_.find(finger);
    // A lift without a known finger is ignored. Losing focus empties fingers_, and the real lift
    // may still come afterwards.
    if (it == fingers_.end()) return;
    int id = it->second;
    // The finger is forgotten at once even if its end is put off, so the same SDL finger coming
    // down again starts a new touch. The id stays reserved through deferred_up_.
    fingers_.erase(it);
    for (const Touch& t : in.touches())
      if (t.finger_id == id && t.phase == TouchPhase::Began) {
        deferred_up_.emplace_back(finger, id);
        return;
      }
    in.touch_end(id, false);
  };
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_FINGERDOWN:
      in.touch_begin(finger_slot(e.tfinger.fingerId), finger_to_pixels(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
        in.touch_move(it->second, finger_to_pixels(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      touch_up(e.tfinger.fingerId);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL also sends a mouse copy of every touch. Letting it through would turn one tap into two
      // touches.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      in.touch_begin(finger_slot(k_mouse_finger), window_to_pixels(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // The mouse has an entry only while its left button is down, so plain hovering moves no
      // touch.
      if (auto it = fingers_.find(k_mouse_finger); it != fingers_.end())
        in.touch_move(it->second, window_to_pixels(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      touch_up(k_mouse_finger);
      break;
    case SDL_KEYDOWN:
      // F11 and Alt+Enter switch full screen on every desktop; that Enter is no game key.
      if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)) {
        // Holding the key down repeats the event, and without this test the window would flip back
        // and forth.
        if (e.key.repeat == 0) {
          set_fullscreen(!fullscreen_);
          // pump compares this flag with fullscreen_ every frame. Left at its old value, it would
          // undo the switch on the next one.
          world.screen().fullscreen = fullscreen_;
          world.settings().set_int("Fullscreen", fullscreen_ ? 1 : 0);
        }
        break;
      }
      if (e.key.repeat == 0) controller_key(-1, key_of(e.key.keysym.sym), true, in);
      break;
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)) break;
      controller_key(-1, key_of(e.key.keysym.sym), false, in);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // In an added event which is a device index, while the later events carry an instance id.
      // The map is therefore keyed by the id asked for here.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (controllers_.count(id) == 0) {
          controllers_[id] = c;
          world.log().info(std::string("platform: game controller '") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?") +
                           "' connected");
        } else {
          // SDL counts opens of the same controller, so this close only takes back the extra one.
          SDL_GameControllerClose(c);
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
        drop_controller(it->first, in);
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        controllers_.erase(it);
        world.log().info("platform: game controller disconnected");
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Only controllers opened above count, so events from a pad already dropped cannot press a
      // key that nothing would release.
      if (controllers_.count(e.cbutton.which) != 0)
        controller_key(e.cbutton.which * 2, key_of_button(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN, in);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (controllers_.count(e.caxis.which) != 0) controller_axis(e.caxis.which, e.caxis.axis, e.caxis.value, in);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys and touches held when the window lost the player would otherwise stay down for
          // good: their ends may never arrive.
          holders_.fill(0);
          in.release_all();
          // The map is walked and then cleared, so each finger ends once and a late lift finds
          // nothing.
          for (const auto& [finger, id] : fingers_) in.touch_end(id, true);
          fingers_.clear();
          // Told last, so that handlers already find the keys and touches let go.
          notify_focus(world, false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          notify_focus(world, true);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          measure_screen(world);
          remember_window(world);
          break;
        case SDL_WINDOWEVENT_MOVED:
          remember_window(world);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// --- Injected input ---

void SdlPlatform::push_finger(FingerEvent kind, std::int64_t finger, float x, float y) {
  // The event goes into SDL's own queue and takes effect at the next pump. x and y are window
  // fractions from 0 to 1 with y running down, as from a real touch screen.
  SDL_Event e{};
  e.type = kind == FingerEvent::Down ? SDL_FINGERDOWN : kind == FingerEvent::Motion ? SDL_FINGERMOTION : SDL_FINGERUP;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1;
  e.tfinger.windowID = window_ ? SDL_GetWindowID(win(window_)) : 0;
  SDL_PushEvent(&e);
}

void SdlPlatform::push_mouse_button(bool down, int x, int y, bool from_touch) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  // The touch mouse id marks the event as a touch's copy, which handle drops.
  e.button.which = from_touch ? SDL_TOUCH_MOUSEID : 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  e.button.windowID = window_ ? SDL_GetWindowID(win(window_)) : 0;
  SDL_PushEvent(&e);
}

void SdlPlatform::push_mouse_motion(int x, int y, bool left_held, bool from_touch) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = from_touch ? SDL_TOUCH_MOUSEID : 0;
  // Kept true to a real event, though handle goes by its own finger entry and not by this state.
  e.motion.state = left_held ? SDL_BUTTON_LMASK : 0;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.windowID = window_ ? SDL_GetWindowID(win(window_)) : 0;
  SDL_PushEvent(&e);
}

void SdlPlatform::set_fullscreen(bool on) {
  // Recorded even when no window is changed, so that pump's comparison settles and does not ask
  // again every frame.
  fullscreen_ = on;
  // The offscreen driver has no desktop to fill; its runs keep their fixed size.
  if (window_ != nullptr && !offscreen()) SDL_SetWindowFullscreen(win(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlPlatform::remember_window(World& world) {
  // Full screen is not a window size: the window it came from is what the next run opens.
  if (window_ == nullptr || !remember_ || fullscreen_ || (SDL_GetWindowFlags(win(window_)) & SDL_WINDOW_FULLSCREEN) != 0) return;
  // Position and size are in window units, the same ones SDL_CreateWindow takes, not in drawable
  // pixels.
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(win(window_), &x, &y);
  SDL_GetWindowSize(win(window_), &w, &h);
  if (w <= 0 || h <= 0) return;
  Settings& s = world.settings();
  s.set_int("WindowX", x);
  s.set_int("WindowY", y);
  s.set_int("WindowWidth", w);
  s.set_int("WindowHeight", h);
}

void SdlPlatform::place_window(int x, int y, int width, int height) {
  if (window_ == nullptr) return;
  // Any move and size events that SDL sends for this reach remember_window through handle, as when
  // a player drags the window.
  SDL_SetWindowPosition(win(window_), x, y);
  SDL_SetWindowSize(win(window_), width, height);
}

void SdlPlatform::push_fullscreen_key(bool alt_enter) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = alt_enter ? SDLK_RETURN : SDLK_F11;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  e.key.keysym.mod = alt_enter ? KMOD_LALT : KMOD_NONE;
  e.key.windowID = window_ ? SDL_GetWindowID(win(window_)) : 0;
  SDL_PushEvent(&e);
  // SDL_PushEvent copies the event, so the same one can be reused for the key up. It keeps the Alt
  // modifier, by which handle knows to pass over this Enter too.
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void SdlPlatform::push_key(bool down, Key key) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // A key without a keycode becomes SDLK_UNKNOWN, which key_of turns back into Key::None, so the
  // event does nothing.
  e.key.keysym.sym = keycode_of(key);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  e.key.windowID = window_ ? SDL_GetWindowID(win(window_)) : 0;
  SDL_PushEvent(&e);
}

void SdlPlatform::push_focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // Only the event is made; the window's real focus does not change.
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = window_ ? SDL_GetWindowID(win(window_)) : 0;
  SDL_PushEvent(&e);
}

bool SdlPlatform::attach_virtual_controller() {
  // One virtual pad at most: once attached, further calls leave it as it is.
  if (virtual_index_ >= 0) return true;
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // With SDL's full count of axes and buttons, its controller numbers can be used directly as the
  // device's own indices.
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.name = "Brinewake virtual controller";
  int index = SDL_JoystickAttachVirtualEx(&d);
  if (index < 0) return false;
  // Kept before the joystick is opened, so the destructor detaches the device even if opening
  // fails.
  virtual_index_ = index;
  // Opening it here keeps its state settable; the game-controller open happens in the next poll.
  virtual_joystick_ = SDL_JoystickOpen(index);
  return virtual_joystick_ != nullptr;
}

// PadButton and PadAxis values are cast straight to SDL's numbers below, so a shift in either
// numbering has to stop the build.
static_assert(static_cast<int>(SdlPlatform::PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(SdlPlatform::PadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

void SdlPlatform::set_virtual_button(PadButton b, bool down) {
  if (virtual_joystick_ != nullptr)
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(virtual_joystick_), static_cast<int>(b),
                                 down ? SDL_PRESSED : SDL_RELEASED);
}

void SdlPlatform::set_virtual_axis(PadAxis a, float v) {
  if (virtual_joystick_ == nullptr) return;
  // Clamped first because a value beyond the range of Sint16 cannot be converted safely. Against
  // the dead zone of 12000, 0.36 gives 11796 and does not steer, while 0.4 gives 13106 and does.
  auto raw = static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
  SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(virtual_joystick_), static_cast<int>(a), raw);
}

}  // namespace engine
