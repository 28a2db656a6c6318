#include "engine/core/behaviour.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

Behaviour::~Behaviour() { end_routines(); }

void Behaviour::on_attach() { world().register_behaviour(this); }

void Behaviour::on_detach() {
  end_routines();
  invokes_.clear();
  world().unregister_behaviour(this);
}

bool Behaviour::keep_initial() {
  if (copy_ == nullptr) return false;
  initial_.reset(copy_(nullptr, *this));
  return true;
}

void Behaviour::restore_initial() {
  if (initial_ != nullptr) copy_(this, *initial_);
}

bool Behaviour::deliver(std::string_view name, const Value& arg) {
  bool took = false;
  for (std::size_t i = 0; i < receivers_.size(); ++i) {
    if (receivers_[i].name == name) {
      receivers_[i].fn(arg);
      took = true;
    }
  }
  return took;
}

bool Behaviour::receives(std::string_view name) const {
  return std::any_of(receivers_.begin(), receivers_.end(), [&](const Receiver& r) { return r.name == name; });
}

void Behaviour::wrong_argument(std::string_view message, std::string_view expected, const Value& got) {
  std::string text = "message '";
  text += message;
  text += "' to '" + object().name() + "' expects ";
  text += expected;
  text += ", got ";
  text += value_type_name(got);
  text += "; ignored";
  world().log().warn(text);
}

double Behaviour::now() const { return world().clock().time(); }
float Behaviour::delta_time() const { return world().clock().delta_time(); }

void Behaviour::start_routine(Routine r) {
  if (!r.valid() || removed() || object().destroy_pending()) return;
  Routine::Handle h = r.release();
  // Runs up to its first wait now, as the caller expects.
  World* prev = World::current();
  world().make_current();
  bool finished = tick_routine(h);
  if (prev != nullptr && prev != &world()) prev->make_current();
  if (finished) {
    h.destroy();
    return;
  }
  routines_.push_back(h);
}

void Behaviour::end_routines() {
  for (auto h : routines_) {
    // The routine running now (it deactivated its own object) cannot be destroyed from inside
    // itself; it goes as soon as it has suspended.
    if (h == running_) {
      running_ended_ = true;
      continue;
    }
    destroy_routine(h);
  }
  routines_.clear();
}

void Behaviour::stop_all_routines() { end_routines(); }

void Behaviour::tick_routines() {
  // A routine may start others while it runs; those first run in start_routine and join the list.
  for (std::size_t i = 0; i < routines_.size();) {
    Routine::Handle h = routines_[i];
    running_ = h;
    bool finished = tick_routine(h);
    running_ = {};
    if (running_ended_) {
      running_ended_ = false;
      destroy_routine(h);
      continue;
    }
    if (finished) {
      // It may have ended this behaviour's routines itself (by deactivating its object).
      if (i < routines_.size() && routines_[i] == h) {
        h.destroy();
        routines_.erase(routines_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      continue;
    }
    if (i < routines_.size() && routines_[i] == h) ++i;
  }
}

void Behaviour::invoke(std::string name, float delay, std::function<void()> fn) {
  reserve_invokes();
  invokes_.push_back({std::move(name), now() + std::max(delay, 0.0f), 0.0f, std::move(fn)});
}

void Behaviour::invoke_repeating(std::string name, float delay, float rate, std::function<void()> fn) {
  reserve_invokes();
  invokes_.push_back({std::move(name), now() + std::max(delay, 0.0f), std::max(rate, 1e-4f), std::move(fn)});
}

// A call that sets up the next one from inside itself needs two places (the one running is
// dropped after the tick); room for a few from the first, so a chain like that never grows.
void Behaviour::reserve_invokes() {
  if (invokes_.capacity() == 0) invokes_.reserve(4);
}

void Behaviour::cancel_invoke(std::string_view name) {
  for (auto& i : invokes_)
    if (i.name == name) i.cancelled = true;
}

void Behaviour::cancel_invoke() {
  for (auto& i : invokes_) i.cancelled = true;
}

bool Behaviour::is_invoking(std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const Invoke& i) { return !i.cancelled && i.name == name; });
}

void Behaviour::tick_invokes() {
  if (invokes_.empty()) return;
  double t = now();
  // Calls due now may add new ones; those wait for their own time.
  std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n && i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled || invokes_[i].due > t + 1e-9) continue;
    if (invokes_[i].rate > 0) {
      invokes_[i].due += invokes_[i].rate;
      // Moved out for the call: it may add delayed calls, which can move the list.
      auto fn = std::move(invokes_[i].fn);
      fn();
      if (i < invokes_.size() && !invokes_[i].cancelled) invokes_[i].fn = std::move(fn);
    } else {
      invokes_[i].cancelled = true;
      auto fn = std::move(invokes_[i].fn);
      fn();
    }
    if (removed()) return;
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& i) { return i.cancelled; }),
                 invokes_.end());
}

void Behaviour::destroy(Object& o, float delay) { world().destroy(o, delay); }
void Behaviour::destroy(const Ref<Object>& o, float delay) { world().destroy(o, delay); }

}  // namespace engine
