// The step: components in, Bullet's step, poses out, and the contacts and trigger passes it found;
// and the forces bodies are given between steps.
#include "engine/physics/bullet/bullet_world.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// A point this close counts as touching. A little slack keeps a resting contact, whose distance
// wobbles around zero, from starting again every step.
constexpr float k_touch_distance = 0.005f;

}  // namespace

// --- the step --------------------------------------------------------------------------------

void PhysicsImpl::sync_in() {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (b.sim.parked) continue;
    // A body about to be destroyed leaves the world at once and takes no part in the coming step.
    if (b.obj->destroy_pending()) {
      park(b.sim);
      continue;
    }
    if (b.obj->layer() != b.sim.layer) {
      apply_filter(b.sim);
      refresh_pairs(b.sim);
    }
    Transform& t = b.obj->transform();
    bool moved = t.version() != b.version;
    for (ColliderRec* c : b.members) {
      Transform& ct = c->obj->transform();
      std::uint64_t v = ct.version();
      if (v == c->version) continue;
      // Noted before the checks, so each change is looked at once, whichever way it goes.
      c->version = v;
      // A new parent or root may put the collider under another body. Only resolve can sort that
      // out, so it is left to the flush at the end.
      if (ct.parent() != c->parent || ct.root() != c->root) {
        mark(*c);
        continue;
      }
      glm::vec3 pos;
      glm::quat rot;
      relative_pose(*c, b, pos, rot);
      bool reshaped = refresh_shape(*c);
      // A child that was merely carried along by its body has a new version too. If its pose
      // relative to the body comes out the same, nothing is rebuilt.
      if (reshaped || pos != c->rel_pos || rot != c->rel_rot) {
        c->rel_pos = pos;
        c->rel_rot = rot;
        b.compound_stale = true;
        // The same shape object, rebuilt: Bullet must measure it again.
        if (reshaped && b.shape == c->shape) refresh_pairs(b.sim);
        mark(b);
      }
    }
    // Not a teleport: a kinematic body moved by code is meant to have a speed, so that it can push
    // what it meets.
    if (moved) place_body(b, false);
  }
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    if (!c.in_sim || c.member) continue;
    if (c.obj->destroy_pending()) {
      park(c.sim);
      c.in_sim = false;
      continue;
    }
    // A follower goes by the layer of the body's object, a stand-alone collider by its own.
    if (c.sim.owner->layer() != c.sim.layer) {
      apply_filter(c.sim);
      refresh_pairs(c.sim);
    }
    Transform& t = c.obj->transform();
    if (t.version() == c.version) continue;
    if (t.parent() != c.parent || t.root() != c.root) {
      mark(c);
      continue;
    }
    if (refresh_shape(c)) {
      c.co->setCollisionShape(c.shape);
      place_collider(c);
      refresh_pairs(c.sim);
    } else {
      // Followers are moved here, so during a step they stand where their body was when the step
      // began.
      place_collider(c);
    }
  }
  // Settles what the two loops marked, so the caller finds shapes and bodies up to date.
  flush();
}

void PhysicsImpl::write_back() {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    // Kinematic bodies are moved by code, so their transform is the source and is not overwritten.
    if (b.sim.parked || b.comp->desc_.is_kinematic) continue;
    const btTransform& bt = b.rb->getWorldTransform();
    glm::quat r = to_glm(bt.getRotation());
    glm::vec3 p = to_glm(bt.getOrigin()) - r * b.com;
    // Each only when it changed: most projectiles never turn.
    if (p != b.written_pos) {
      b.obj->transform().set_position(p);
      b.written_pos = p;
    }
    if (r != b.written_rot) {
      b.obj->transform().set_rotation(r);
      b.written_rot = r;
    }
    // Our own writes raise the version. Without noting it, the next sync_in would take them for
    // moves made by code and place the body again.
    b.version = b.obj->transform().version();
    for (ColliderRec* m : b.members) m->version = m->obj->transform().version();
  }
}

void PhysicsImpl::gather() {
  auto velocity = [](const SimObject* s) -> glm::vec3 {
    // The speeds reported are those of the impact. After the step the solver has already changed a
    // dynamic body's velocity, so the one saved before it is used; a kinematic body's is worked
    // out by Bullet during the step and read afterwards. A static collider has none.
    if (s->body == nullptr) return glm::vec3(0);
    if (s->body->comp->desc_.is_kinematic) return to_glm(s->body->rb->getLinearVelocity());
    return s->body->pre_velocity;
  };

  touching_.clear();
  const int n = dispatcher_.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    bool touch = false;
    // Bullet keeps a manifold for shapes that are merely near each other, so at least one point
    // has to be close enough.
    for (int j = 0; j < m->getNumContacts() && !touch; ++j)
      touch = m->getContactPoint(j).getDistance() <= k_touch_distance;
    if (!touch) continue;
    SimObject* a = sim_of(m->getBody0());
    SimObject* b = sim_of(m->getBody1());
    if (a == nullptr || b == nullptr || a->parked || b->parked) continue;
    Touch t;
    // Ordered by serial, so a pair has the same key whichever object Bullet names first.
    t.lo = std::min(a->serial, b->serial);
    t.hi = std::max(a->serial, b->serial);
    t.manifold = i;
    t.trigger = a->trigger || b->trigger;
    t.a = a;
    t.b = b;
    touching_.push_back(t);
  }
  auto by_pair = [](const auto& x, const auto& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; };
  // Sorted by pair for the merge below, then by manifold, so that the lowest manifold of a pair is
  // the one that survives.
  std::sort(touching_.begin(), touching_.end(), [&](const Touch& x, const Touch& y) {
    if (x.lo != y.lo || x.hi != y.hi) return by_pair(x, y);
    return x.manifold < y.manifold;
  });
  // One pair can hold several manifolds (compound shapes); it is one touch.
  touching_.erase(std::unique(touching_.begin(), touching_.end(),
                              [](const Touch& x, const Touch& y) { return x.lo == y.lo && x.hi == y.hi; }),
                  touching_.end());

  // Ended first, so something passing from one trigger into the next leaves before it enters.
  fresh_.clear();
  // Both lists are sorted by pair, as previous_ was copied from touching_, so one walk compares
  // them. With 1-2 and 3-4 now and 1-2 and 2-5 before, 1-2 goes on without an event, 2-5 has ended
  // and 3-4 is fresh.
  std::size_t i = 0, j = 0;
  auto ended = [&](const Touched& p) {
    // Only triggers report an end; a solid contact ends silently.
    if (!p.trigger) return;
    detail::PhysicsEvent e;
    e.kind = PhysicsEvent::Kind::TriggerExit;
    e.a = p.owner_lo;
    e.b = p.owner_hi;
    owner_.events_.push_back(e);
  };
  while (i < touching_.size() || j < previous_.size()) {
    if (j == previous_.size() || (i < touching_.size() && by_pair(touching_[i], previous_[j]))) {
      fresh_.push_back(touching_[i++]);
    } else if (i == touching_.size() || by_pair(previous_[j], touching_[i])) {
      ended(previous_[j++]);
    } else {
      ++i;
      ++j;
    }
  }

  // Events go out in the order of Bullet's manifolds, not in that of the serials.
  std::sort(fresh_.begin(), fresh_.end(), [](const Touch& x, const Touch& y) { return x.manifold < y.manifold; });
  for (const Touch& t : fresh_) {
    detail::PhysicsEvent e;
    e.a = Ref<Object>(t.a->owner);
    e.b = Ref<Object>(t.b->owner);
    if (t.trigger) {
      e.kind = PhysicsEvent::Kind::TriggerEnter;
    } else {
      e.kind = PhysicsEvent::Kind::Contact;
      e.velocity_a = velocity(t.a);
      e.velocity_b = velocity(t.b);
      btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(t.manifold);
      glm::vec3 normal{0};
      // At most four points are reported, and only those that touch; the others in the manifold
      // would also skew the normal.
      for (int k = 0; k < m->getNumContacts() && e.point_count < 4; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() > k_touch_distance) continue;
        e.points[static_cast<std::size_t>(e.point_count++)] =
            to_glm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        normal += to_glm(pt.m_normalWorldOnB);
      }
      float len = glm::length(normal);
      // The normal is the mean over the points and points from b towards a. If the normals cancel
      // out, there is no direction to take and up is used.
      e.normal = len > 1e-6f ? normal / len : glm::vec3(0, 1, 0);
    }
    owner_.events_.push_back(e);
  }

  previous_.clear();
  for (const Touch& t : touching_) {
    Touched p;
    p.lo = t.lo;
    p.hi = t.hi;
    p.trigger = t.trigger;
    // a and b follow Bullet's order, lo and hi the serials, so the owners have to be matched
    // again. They are kept as references because the SimObjects may be gone when the touch ends.
    bool a_lo = t.a->serial == t.lo;
    p.owner_lo = Ref<Object>((a_lo ? t.a : t.b)->owner);
    p.owner_hi = Ref<Object>((a_lo ? t.b : t.a)->owner);
    previous_.push_back(p);
  }
}

// The order matters: components go in first, then forces onto bodies whose mass and pose are
// current, then Bullet's step, and last the poses and touches it left.
void PhysicsImpl::step(float dt) {
  flush();
  sync_in();
  for (ConstantForce* f : constant_forces_) {
    if (!f->is_active_and_enabled()) continue;
    Body* body = f->object().get<Body>();
    if (body == nullptr || body->rec_ == nullptr) continue;
    BodyRec& b = *body->rec_;
    if (b.sim.parked || body->desc_.is_kinematic) continue;
    glm::quat r = to_glm(b.rb->getWorldTransform().getRotation());
    // The relative part turns with the body. Bullet clears its forces after the step, so both are
    // given anew each time.
    glm::vec3 force = f->desc_.force + r * f->desc_.relative_force;
    glm::vec3 torque = f->desc_.torque + r * f->desc_.relative_torque;
    b.rb->applyCentralForce(to_bt(force));
    b.rb->applyTorque(to_bt(torque));
  }
  // apply_mass and the removal of a body set this flag. The list holds bare pointers, so it must
  // be rebuilt before Bullet walks it again.
  if (sweeping_stale_) {
    sweeping_stale_ = false;
    dynamics_.sweeping.clear();
    for (auto& b : bodies_)
      if (!b->sim.parked && b->rb->getCcdMotionThreshold() > 0) dynamics_.sweeping.push_back(b->rb.get());
    // Bullet's swept bounds and sweeps are only worth their price when a body wants them.
    dynamics_.getDispatchInfo().m_useContinuous = !dynamics_.sweeping.empty();
  }
  for (auto& b : bodies_)
    if (!b->sim.parked) b->pre_velocity = to_glm(b->rb->getLinearVelocity());
  // With no substeps allowed, Bullet makes one step of exactly dt and keeps no leftover time.
  dynamics_.stepSimulation(dt, 0, dt);
  ++steps_;
  write_back();
  gather();
}

// --- forces ----------------------------------------------------------------------------------

void PhysicsImpl::apply_force(BodyRec& b, const glm::vec3& f, ForceMode mode) {
  if (b.comp->desc_.is_kinematic) return;
  btRigidBody& rb = *b.rb;
  float m = rb.getInvMass() > 0 ? 1.0f / rb.getInvMass() : 0.0f;
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(to_bt(f)); break;
    // Bullet divides a force by the mass, so it is multiplied in first: acceleration 3 on mass 2
    // is a force of 6.
    case ForceMode::Acceleration: rb.applyCentralForce(to_bt(f * m)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(to_bt(f)); break;
    case ForceMode::VelocityChange:
      // Setting a velocity bypasses the frozen axes, so they are applied by hand; the other modes
      // get them from Bullet.
      rb.setLinearVelocity(rb.getLinearVelocity() + to_bt(f * linear_factor(b)));
      break;
  }
}

void PhysicsImpl::apply_force_at(BodyRec& b, const glm::vec3& f, const glm::vec3& at, ForceMode mode) {
  if (b.comp->desc_.is_kinematic) return;
  btRigidBody& rb = *b.rb;
  float m = rb.getInvMass() > 0 ? 1.0f / rb.getInvMass() : 0.0f;
  // Bullet wants the arm from the centre of mass, in world axes, not the point itself.
  btVector3 rel = to_bt(at) - rb.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb.applyForce(to_bt(f), rel); break;
    case ForceMode::Acceleration: rb.applyForce(to_bt(f * m), rel); break;
    case ForceMode::Impulse: rb.applyImpulse(to_bt(f), rel); break;
    // Scaling by mass makes the change in linear speed equal f; the spin it causes still depends
    // on the inertia.
    case ForceMode::VelocityChange: rb.applyImpulse(to_bt(f * m), rel); break;
  }
}

void PhysicsImpl::apply_torque(BodyRec& b, const glm::vec3& t, ForceMode mode) {
  if (b.comp->desc_.is_kinematic) return;
  btRigidBody& rb = *b.rb;
  // Through the inertia about world axes, for the modes that ignore it.
  auto times_inertia = [&](const glm::vec3& v) {
    const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
    // The inertia is stored along the body's own axes, so the vector is turned into them, scaled
    // and turned back. An inverse of 0.5 means inertia 2, so an acceleration of 3 needs a torque
    // of 6. An inverse of 0 marks an axis that cannot turn and gives 0.
    btVector3 local = basis.transpose() * to_bt(v);
    btVector3 inv = rb.getInvInertiaDiagLocal();
    btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0,
                     inv.z() > 0 ? local.z() / inv.z() : 0);
    return basis * scaled;
  };
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(to_bt(t)); break;
    case ForceMode::Acceleration: rb.applyTorque(times_inertia(t)); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(to_bt(t)); break;
    case ForceMode::VelocityChange:
      // As with linear velocity, the frozen axes have to be left out by hand.
      rb.setAngularVelocity(rb.getAngularVelocity() + to_bt(t * angular_factor(b)));
      break;
  }
}

}  // namespace engine::detail
