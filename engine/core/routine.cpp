/*
 * Runs coroutines step by step: an awaiter's await_suspend records in the promise what the routine
 * waits for, and tick_routine later checks that record and resumes the handle once it is met. A
 * routine waiting on another stays suspended until that child has finished, so a tick goes down
 * the chain of children first. Frames of ended routines go onto free lists by size, where operator
 * new looks before it asks the heap.
 */
#include "engine/core/routine.h"

#include <string>

#include "engine/core/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

using Wait = Routine::promise_type::Wait;

namespace {

constexpr bool k_keep_frames = !engine::alloc::k_address_sanitizer;  // the sanitizer must see every frame that is freed

// Free frames by size in steps of 16 bytes, up to 4 KiB; routines run on the game's thread.
constexpr std::size_t k_grain = 16, k_sizes = 256;
void* g_free_frames[k_sizes] = {};

// Rounds up: a frame of 100 bytes is in class 7, which holds 112.
std::size_t frame_size_class(std::size_t n) { return (n + k_grain - 1) / k_grain; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t n) {
  std::size_t c = frame_size_class(n);
  if (k_keep_frames && c < k_sizes && g_free_frames[c] != nullptr) {
    void* p = g_free_frames[c];
    g_free_frames[c] = *static_cast<void**>(p);
    return p;
  }
  // A listed class gets its full size, not n, because the block may later serve a larger frame of
  // the same class.
  return ::operator new(c < k_sizes ? c * k_grain : n);
}

void Routine::promise_type::operator delete(void* p, std::size_t n) noexcept {
  std::size_t c = frame_size_class(n);
  if (!k_keep_frames || c >= k_sizes) {
    ::operator delete(p);
    return;
  }
  *static_cast<void**>(p) = g_free_frames[c];
  // The first bytes of a free frame hold the link to the next one, so the lists need no memory of
  // their own.
  g_free_frames[c] = p;
}

namespace {
void report(Routine::promise_type& p);
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  // The child runs up to its first wait straight away, as a routine started on its own does.
  child.resume();
  if (child.done()) {
    // The exception lives in the child's promise, so it is logged before the frame goes; the
    // parent carries on and never sees it.
    report(child.promise());
    child.destroy();
    return false;  // finished without waiting: the caller goes straight on
  }
  auto& p = parent.promise();
  p.wait = Wait::Child;
  p.child = child;
  return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Wait::GameTime;
  p.until = world().clock().time() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Wait::RealTime;
  p.until = world().clock().real_time() + seconds;
}

void WaitNextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Wait::Frame;
  p.frame = world().clock().frame_count();
}

namespace {

bool due(Routine::promise_type& p) {
  const Clock& c = world().clock();
  switch (p.wait) {
    case Wait::None: return true;
    // The small margin lets a time that falls short by a rounding error count as reached.
    case Wait::GameTime: return c.time() + 1e-9 >= p.until;
    case Wait::RealTime: return c.real_time() + 1e-9 >= p.until;
    case Wait::Frame: return c.frame_count() > p.frame;
    case Wait::Ready: return p.ready(p.ready_ctx);
    case Wait::Child: return false;
  }
  return true;
}

void report(Routine::promise_type& p) {
  if (!p.error) return;
  try {
    std::rethrow_exception(p.error);
  } catch (const std::exception& e) {
    log_error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    log_error("routine ended by an unknown exception");
  }
  p.error = nullptr;
}

}  // namespace

bool tick_routine(Routine::Handle h) {
  if (!h || h.done()) return true;
  auto& p = h.promise();
  if (p.wait == Wait::Child) {
    if (!tick_routine(p.child)) return false;
    report(p.child.promise());
    p.child.destroy();
    p.child = {};
    p.wait = Wait::None;
  } else if (!due(p)) {
    return false;
  }
  // Cleared before the resume, since the body may record its next wait while it runs.
  p.wait = Wait::None;
  h.resume();
  if (h.done()) report(p);
  return h.done();
}

void destroy_routine(Routine::Handle h) {
  if (!h) return;
  // The parent's frame holds only a bare handle to the child, so destroying the parent alone would
  // leak the child.
  if (!h.done() && h.promise().wait == Wait::Child && h.promise().child) destroy_routine(h.promise().child);
  h.destroy();
}

}  // namespace engine
