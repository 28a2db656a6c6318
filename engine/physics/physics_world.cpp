// The parts of the physics world that do not depend on the simulation library: the layer matrix,
// telling the behaviours about a step's events, and finding the world's physics.
#include "engine/physics/physics_world.h"

#include "engine/core/world.h"

namespace engine {

bool PhysicsWorld::layers_collide(int a, int b) const {
  if (layer_bit(a) == 0 || layer_bit(b) == 0) return false;
  return (matrix_[static_cast<std::size_t>(a)] & layer_bit(b)) != 0;
}

LayerMask PhysicsWorld::layer_collision_mask(int layer) const {
  return layer_bit(layer) == 0 ? 0 : matrix_[static_cast<std::size_t>(layer)];
}

namespace {

// Who hears an event: an object that is still alive, active and not on its way out. The other
// side may be going (a torpedo that blew itself up in its own handler still hits the ship).
Object* recipient(const Ref<Object>& r) {
  Object* o = r.get();
  if (o == nullptr || o->destroy_pending() || !o->active_in_hierarchy()) return nullptr;
  return o;
}

template <class F>
void each_behaviour(Object& o, F&& f) {
  // Index loop: a handler may add components to its object.
  for (std::size_t i = 0; i < o.components().size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(o.components()[i].get());
    if (b != nullptr && b->is_active_and_enabled()) f(*b);
  }
}

void tell(const detail::PhysicsEvent& e, bool side_b) {
  Object* self = recipient(side_b ? e.b : e.a);
  const Ref<Object>& other_ref = side_b ? e.a : e.b;
  Object* other = other_ref.get();
  if (self == nullptr || other == nullptr) return;
  if (e.kind == detail::PhysicsEvent::Kind::Contact) {
    Contact c;
    c.other = other_ref;
    c.other_layer = other->layer();
    c.other_tag = other->tag();
    c.normal = side_b ? -e.normal : e.normal;
    c.relative_velocity = side_b ? e.velocity_b - e.velocity_a : e.velocity_a - e.velocity_b;
    c.point_count = e.point_count;
    for (int i = 0; i < e.point_count; ++i)
      c.points[static_cast<std::size_t>(i)] = ContactPoint{e.points[static_cast<std::size_t>(i)], c.normal};
    each_behaviour(*self, [&](Behaviour& b) { b.on_contact(c); });
  } else {
    TriggerEvent t;
    t.other = other_ref;
    t.other_layer = other->layer();
    t.other_tag = other->tag();
    if (e.kind == detail::PhysicsEvent::Kind::TriggerEnter)
      each_behaviour(*self, [&](Behaviour& b) { b.on_trigger_enter(t); });
    else
      each_behaviour(*self, [&](Behaviour& b) { b.on_trigger_exit(t); });
  }
}

}  // namespace

void PhysicsWorld::deliver_events() {
  // Handlers cannot add events (no step runs inside them), so the list stays put.
  for (const detail::PhysicsEvent& e : events_) {
    tell(e, false);
    tell(e, true);
  }
  events_.clear();
}

PhysicsWorld& physics(World& world) {
  if (PhysicsWorld* p = world.system<PhysicsWorld>()) return *p;
  return world.add_system(std::make_unique<PhysicsWorld>(world));
}

}  // namespace engine
