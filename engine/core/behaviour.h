// A behaviour is game code on an object. The world calls its hooks: start() once before its first
// update (set-up messages sent right after creation arrive first), update() each frame,
// fixed_update() each physics step, the contact and trigger hooks after a physics step.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

namespace engine {

struct ContactPoint {
  glm::vec3 point{0};
  glm::vec3 normal{0};  // pointing from the other object towards this one
};

// A newly touching pair, told to the behaviours of both sides once per touch.
struct Contact {
  Ref<Object> other;
  int other_layer = 0;
  std::string_view other_tag;  // valid during the call
  glm::vec3 normal{0};
  glm::vec3 relative_velocity{0};
  std::array<ContactPoint, 4> points{};
  int point_count = 0;
};

// A trigger overlap starting or ending.
struct TriggerEvent {
  Ref<Object> other;
  int other_layer = 0;
  std::string_view other_tag;
};

namespace detail {
template <class F>
struct handler_arg;
template <class C, class R>
struct handler_arg<R (C::*)() const> {
  using type = void;
};
template <class C, class R, class A>
struct handler_arg<R (C::*)(A) const> {
  using type = A;
};
template <class C, class R>
struct handler_arg<R (C::*)()> {
  using type = void;
};
template <class C, class R, class A>
struct handler_arg<R (C::*)(A)> {
  using type = A;
};
}  // namespace detail

class Behaviour : public Component {
 public:
  Behaviour() = default;
  ~Behaviour() override;

  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void fixed_update() {}
  virtual void on_contact(const Contact&) {}
  virtual void on_trigger_enter(const TriggerEvent&) {}
  virtual void on_trigger_exit(const TriggerEvent&) {}
  virtual void on_destroy() {}
  void on_enable() override {}
  void on_disable() override {}

  bool started() const { return started_; }

  // --- Messages ---
  // Declares a receiver: receive("SetLane", [this](int lane) { ... }). The handler takes one of
  // int, float, bool, std::string, Ref<Object>, glm::vec3, or nothing.
  template <class F>
  void receive(std::string name, F handler) {
    using Arg = typename detail::handler_arg<decltype(&F::operator())>::type;
    if constexpr (std::is_void_v<Arg>) {
      receivers_.push_back({std::move(name), [h = std::move(handler)](const Value&) { h(); }, "nothing"});
    } else {
      using Alt = value_alt_t<Arg>;
      std::string n = name;
      receivers_.push_back({std::move(name),
                            [h = std::move(handler), this, n = std::move(n)](const Value& v) {
                              if (auto* a = std::get_if<Alt>(&v)) {
                                h(*a);
                              } else if constexpr (std::is_same_v<Alt, float>) {
                                if (auto* i = std::get_if<int>(&v)) h(static_cast<float>(*i));
                                else wrong_argument(n, value_type_name_of<Alt>(), v);
                              } else {
                                wrong_argument(n, value_type_name_of<Alt>(), v);
                              }
                            },
                            value_type_name_of<Alt>()});
    }
  }
  // True when a receiver took the message.
  bool deliver(std::string_view name, const Value& arg);
  bool receives(std::string_view name) const;

  // --- Time, random, world ---
  double now() const;          // game time
  float delta_time() const;    // game seconds of this frame

  // --- Routines and delayed calls; both end with this behaviour ---
  void start_routine(Routine r);
  void stop_all_routines();
  int routine_count() const { return static_cast<int>(routines_.size()); }
  // Calls fn once after `delay` game seconds, or every `rate` seconds after that.
  void invoke(std::string name, float delay, std::function<void()> fn);
  void invoke_repeating(std::string name, float delay, float rate, std::function<void()> fn);
  void cancel_invoke(std::string_view name);
  void cancel_invoke();
  bool is_invoking(std::string_view name) const;

  // Destroys an object at the end of the frame, or after `delay` game seconds.
  void destroy(Object& o, float delay = 0);
  void destroy(const Ref<Object>& o, float delay = 0);

 protected:
  // Copies carry the fields of the game's own behaviour only: receivers, routines and delayed calls
  // belong to the one on the object.
  Behaviour(const Behaviour& o) : Component(o) {}
  Behaviour& operator=(const Behaviour&) { return *this; }

  void on_attach() override;
  void on_detach() override;
  // Any behaviour whose fields can be copied keeps a twin of itself as its template built it.
  bool keep_initial() override;
  void restore_initial() override;

 private:
  friend class World;
  friend class Object;
  struct Receiver {
    std::string name;
    std::function<void(const Value&)> fn;
    std::string_view type;
  };
  struct Invoke {
    std::string name;
    double due;
    float rate;  // 0: once
    std::function<void()> fn;
    bool cancelled = false;
  };
  void wrong_argument(std::string_view message, std::string_view expected, const Value& got);
  void tick_routines();
  void tick_invokes();
  void reserve_invokes();
  void end_routines();

  bool started_ = false;
  std::vector<Receiver> receivers_;
  std::vector<Routine::Handle> routines_;
  Routine::Handle running_{};  // the routine being resumed now
  bool running_ended_ = false;   // and it ended this behaviour's routines while it ran
  std::vector<Invoke> invokes_;
  bool ticking_invokes_ = false;
  std::unique_ptr<Component> initial_;
};

}  // namespace engine
