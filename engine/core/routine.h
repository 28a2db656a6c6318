// Sequenced routines: C++20 coroutines owned by a behaviour. They wait on game time, a frame, a
// condition or another routine, and end with their owner.
//
//   engine::Routine Game::GameOver() {
//     co_await engine::seconds(3);
//     world().load_scene("HighScores");
//   }
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, GameTime, RealTime, Frame, Ready, Child };
    Wait wait = Wait::None;
    double until = 0;
    std::uint64_t frame = 0;
    bool (*ready)(void*) = nullptr;
    void* ready_ctx = nullptr;
    std::coroutine_handle<promise_type> child;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    // A routine's frame comes from the frames of routines that have ended, kept by size, so that
    // starting one in play allocates nothing once one of its size has run.
    static void* operator new(std::size_t n);
    static void operator delete(void* p, std::size_t n) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a routine runs it as a child: the caller resumes when it has finished.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    bool await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{release()}; }

 private:
  void destroy() {
    if (h_) {
      h_.destroy();
      h_ = {};
    }
  }
  Handle h_;
};

// Resumes h (and its children) when what it waits for has come. Returns true when the routine has
// finished. Called by the world once per frame for every live routine.
bool tick_routine(Routine::Handle h);
// Destroys a routine and every child it is waiting on.
void destroy_routine(Routine::Handle h);

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return seconds <= 0; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return seconds <= 0; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until a condition holds, checked once per frame in the routine phase.
template <class F>
struct WaitUntil {
  F condition;
  bool await_ready() { return condition(); }
  void await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Ready;
    p.ready = [](void* ctx) { return static_cast<WaitUntil*>(ctx)->condition(); };
    p.ready_ctx = this;
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds seconds(float s) { return {s}; }
inline WaitRealSeconds real_seconds(float s) { return {s}; }
inline WaitNextFrame next_frame() { return {}; }
template <class F>
WaitUntil<F> until(F condition) {
  return WaitUntil<F>{std::move(condition)};
}

}  // namespace engine
