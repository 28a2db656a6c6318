// A world stepping one physics step per frame, and a behaviour that writes down what it hears.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "tests/support/harness.h"

namespace physics_test {

using engine::Object;
using engine::Ref;

inline std::string name_of(const Ref<Object>& o) { return o ? o->name() : std::string("(gone)"); }

// Joins its parts into one text (built by appending; GCC 12 misreads some chains of operator+).
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  (out.append(parts), ...);
  return out;
}
inline std::string cat_n(const char* text, int n) { return cat(std::string(text), std::to_string(n)); }

class Journal final : public engine::Behaviour {
 public:
  // Lines also go to `outlives`, when set, for objects the test destroys.
  explicit Journal(std::vector<std::string>* outlives = nullptr) : outlives_(outlives) {}

  void on_contact(const engine::Contact& c) override {
    note(cat(std::string("contact "), name_of(c.other), std::string(" layer "), std::to_string(c.other_layer),
             std::string(" tag "), std::string(c.other_tag)));
    last = c;
    last.other_tag = {};  // only good during the call
    if (on_hit) on_hit(c);
  }
  void on_trigger_enter(const engine::TriggerEvent& t) override {
    note(cat(std::string("enter "), name_of(t.other), std::string(" tag "), std::string(t.other_tag)));
  }
  void on_trigger_exit(const engine::TriggerEvent& t) override {
    note(cat(std::string("exit "), name_of(t.other), std::string(" tag "), std::string(t.other_tag)));
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::vector<std::string> lines;
  engine::Contact last;
  std::function<void(const engine::Contact&)> on_hit;

 private:
  void note(std::string line) {
    if (outlives_ != nullptr) outlives_->push_back(line);
    lines.push_back(std::move(line));
  }
  std::vector<std::string>* outlives_;
};

struct PhysicsTest : ::testing::Test {
  engine::testing::Harness h{engine::testing::HarnessDesc{
      .frame_seconds = engine::Clock::k_fixed_step, .catalogue = std::make_shared<engine::Catalogue>()}};
  engine::World& w = h.world();
  engine::PhysicsWorld& physics = engine::physics(h.world());

  Object& make(const std::string& name, const glm::vec3& pos, int layer = 0, const std::string& tag = "Untagged") {
    Object& o = w.create_object(name);
    o.transform().set_position(pos);
    o.set_layer(layer);
    o.set_tag(tag);
    return o;
  }
  // A static floor whose top is at y = 0.
  Object& ground(int layer = 0) {
    Object& g = make("ground", {0, -0.5f, 0}, layer, "Ground");
    g.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {40, 1, 40}});
    return g;
  }
  Object& ball(const std::string& name, const glm::vec3& pos, int layer = 0, float radius = 0.5f) {
    Object& b = make(name, pos, layer, "Ball");
    b.add<engine::Body>();
    b.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = radius});
    return b;
  }
  // Steps until `done` holds, at most `limit` frames; returns whether it did.
  bool step_until(const std::function<bool()>& done, int limit = 500) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      h.step();
    }
    return done();
  }
};

}  // namespace physics_test
