// Taking part and sitting out: objects park instead of leaving Bullet, and their pairs follow the
// layers they are on.
#include "engine/physics/bullet/bullet_world.h"

#include <algorithm>
#include <string>

namespace engine::detail {

// --- taking part -----------------------------------------------------------------------------

// A parked object costs Bullet nothing per step: asleep, out of every pair, in a far corner of the
// broadphase, and (for a rigid body) kinematic to Bullet, so it is neither moved nor damped.
void PhysicsImpl::park(SimObject& s) {
  if (s.parked) return;
  s.parked = true;
  forget(s.serial);
  s.serial = 0;
  btBroadphaseProxy* p = s.co->getBroadphaseHandle();
  p->m_collisionFilterGroup = 0;
  p->m_collisionFilterMask = 0;
  broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(p, &dispatcher_);
  stow(*s.co);
  sweeping_stale_ = true;
  if (s.collider == nullptr) {
    // A body comes back from its pool at rest.
    auto* rb = static_cast<btRigidBody*>(s.co);
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  }
}

void PhysicsImpl::stow(btCollisionObject& co) {
  const btVector3 corner(k_parking, k_parking, k_parking);
  broadphase_.setAabb(co.getBroadphaseHandle(), corner, corner, &dispatcher_);
  co.forceActivationState(ISLAND_SLEEPING);
}

void PhysicsImpl::unpark(SimObject& s, int activation) {
  s.parked = false;
  s.serial = next_serial_++;
  s.co->forceActivationState(activation);
  apply_filter(s);
  // Moving the handle out of the parking corner finds its pairs on the way.
  btVector3 lo, hi;
  s.co->getCollisionShape()->getAabb(s.co->getWorldTransform(), lo, hi);
  btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  broadphase_.setAabb(s.co->getBroadphaseHandle(), lo - slack, hi + slack, &dispatcher_);
}

void PhysicsImpl::apply_filter(SimObject& s) {
  int layer = s.owner->layer();
  s.layer = layer;
  LayerMask bit = layer_bit(layer);
  if (bit == 0 && !s.warned_layer) {
    s.warned_layer = true;
    warn("physics: '" + s.owner->name() + "' is on layer " + std::to_string(layer) +
         "; layers run 0..31, so it touches nothing");
  }
  btBroadphaseProxy* p = s.co->getBroadphaseHandle();
  if (s.parked || !s.collides || bit == 0) {
    p->m_collisionFilterGroup = 0;
    p->m_collisionFilterMask = 0;
  } else {
    p->m_collisionFilterGroup = static_cast<int>(bit);
    p->m_collisionFilterMask = static_cast<int>(owner_.layer_collision_mask(layer));
  }
}

// Drops the object's pairs and lets the broadphase find them again under its current filter and
// shape: a fresh handle, taken from the broadphase's own free list.
void PhysicsImpl::refresh_pairs(SimObject& s) {
  btBroadphaseProxy* old = s.co->getBroadphaseHandle();
  int group = old->m_collisionFilterGroup, mask = old->m_collisionFilterMask;
  broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(old, &dispatcher_);
  broadphase_.destroyProxy(old, &dispatcher_);
  btVector3 lo, hi;
  s.co->getCollisionShape()->getAabb(s.co->getWorldTransform(), lo, hi);
  btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  s.co->setBroadphaseHandle(broadphase_.createProxy(lo - slack, hi + slack,
                                                    s.co->getCollisionShape()->getShapeType(), s.co, group,
                                                    mask, &dispatcher_));
}

void PhysicsImpl::forget(std::uint64_t serial) {
  if (serial == 0) return;
  previous_.erase(std::remove_if(previous_.begin(), previous_.end(),
                                 [serial](const Touched& t) { return t.lo == serial || t.hi == serial; }),
                  previous_.end());
}

void PhysicsImpl::layers_changed() {
  for (auto& b : bodies_)
    if (!b->sim.parked) {
      apply_filter(b->sim);
      refresh_pairs(b->sim);
    }
  for (auto& c : colliders_)
    if (c->co && !c->sim.parked) {
      apply_filter(c->sim);
      refresh_pairs(c->sim);
    }
}

void PhysicsImpl::gravity_changed() {
  dynamics_.setGravity(to_bt(owner_.gravity()));
  for (auto& b : bodies_) mark(*b);
}

}  // namespace engine::detail
