// Questions asked of the physics between steps: ray casts, box overlaps and the counts.
#include "engine/physics/bullet/bullet_world.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

// --- queries ---------------------------------------------------------------------------------

namespace {

// The filter runs before any exact test and the result after it. Bullet skips what lies beyond
// m_closestHitFraction, so each accepted hit shortens the ray and the last one kept is the
// nearest.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  LayerMask mask;
  bool triggers;
  btVector3 normal{0, 0, 0};
  int child = -1;

  RayCallback(LayerMask m, bool t) : mask(m), triggers(t) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto group = static_cast<LayerMask>(proxy->m_collisionFilterGroup);
    if ((group & mask) == 0) return false;  // parked, on no layer, or not asked for
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // Planes are met exactly, apart from Bullet.
    if (co->getCollisionShape()->getShapeType() == STATIC_PLANE_PROXYTYPE) return false;
    if (!triggers && (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0) return false;
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normal_in_world ? r.m_hitNormalLocal
                             : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // For a compound, Bullet passes the child's index in the triangle field. A plain convex shape
    // brings no shape info, and -1 then tells raycast there is no child to look up.
    child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

}  // namespace

namespace {

// Sees bounds only, so a hit means that the boxes around things meet, not their shapes. It only
// gathers the objects; overlap_box turns them into colliders afterwards.
struct BoxCallback final : btBroadphaseAabbCallback {
  LayerMask mask;
  bool triggers;
  std::vector<btCollisionObject*>* hits;
  BoxCallback(LayerMask m, bool t, std::vector<btCollisionObject*>* h) : mask(m), triggers(t), hits(h) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto group = static_cast<LayerMask>(proxy->m_collisionFilterGroup);
    if ((group & mask) == 0) return true;
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (co->getCollisionShape()->getShapeType() == STATIC_PLANE_PROXYTYPE) return true;
    if (!triggers && (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0) return true;
    hits->push_back(co);
    return true;
  }
};

}  // namespace

void PhysicsImpl::overlap_box(const glm::vec3& lo, const glm::vec3& hi, std::vector<Collider*>& out, LayerMask mask,
                              bool hit_triggers) {
  out.clear();
  if (mask == 0) return;
  flush();
  // flush settles what was marked, then sync_in takes over transforms and layers changed since the
  // last step. Without both, the answer would be that of the last step and not of the scene as it
  // stands.
  sync_in();
  box_hits_.clear();
  if (box_hits_.capacity() < 128) box_hits_.reserve(128);
  BoxCallback cb(mask, hit_triggers, &box_hits_);
  dynamics_.getBroadphase()->aabbTest(to_bt(lo), to_bt(hi), cb);
  for (btCollisionObject* co : box_hits_) {
    SimObject* s = sim_of(co);
    if (s == nullptr || s->parked) continue;
    if (s->collider != nullptr) {
      out.push_back(s->collider->comp);
    } else if (s->body != nullptr) {
      // A body's own shape holds its colliders; each is told by its own bounds.
      for (ColliderRec* c : s->body->members) out.push_back(c->comp);
    }
  }
}

std::optional<RaycastHit> PhysicsImpl::raycast(const math::Ray& ray, float max_distance, LayerMask mask,
                                               bool hit_triggers) {
  float len = glm::length(ray.direction);
  // Written as negated comparisons so that NaN is turned away too. The length check also guards
  // the division below.
  if (!(max_distance > 0) || !(len > 1e-6f) || mask == 0) return std::nullopt;
  glm::vec3 dir = ray.direction / len;
  // An infinite max_distance becomes a finite one here, which the end point of the ray needs.
  float reach = std::min(max_distance, PhysicsWorld::k_max_ray_distance);
  flush();
  sync_in();

  std::optional<RaycastHit> best;
  // Keeps the nearer of two hits. On a tie the first one stays, so an object Bullet found wins
  // over a plane at the same distance.
  auto take = [&](ColliderRec* c, const glm::vec3& point, const glm::vec3& normal, float distance) {
    if (best && best->distance <= distance) return;
    RaycastHit h;
    h.object = Ref<Object>(c->obj);
    h.collider = Ref<Collider>(c->comp);
    if (c->body != nullptr) h.body = Ref<Body>(c->body->comp);
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    best = h;
  };

  btVector3 from = to_bt(ray.origin), to = to_bt(ray.origin + dir * reach);
  RayCallback cb(mask, hit_triggers);
  dynamics_.rayTest(from, to, cb);
  if (cb.hasHit()) {
    SimObject* s = sim_of(cb.m_collisionObject);
    ColliderRec* c = s->collider;
    if (c == nullptr && s->body != nullptr) {
      const auto& members = s->body->members;
      // A child index fits the members list because fill_compound adds the children in that order
      // and the flush above has refilled a stale compound. A body that uses its single member's
      // shape directly has no child index and falls through to members[0].
      if (s->body->shape == s->body->compound.get() && cb.child >= 0 &&
          static_cast<std::size_t>(cb.child) < members.size())
        c = members[static_cast<std::size_t>(cb.child)];
      else if (!members.empty())
        c = members[0];
    }
    if (c != nullptr) {
      // The fraction runs along the ray as cast, which is reach long: 0.2 of a reach of 50 is a
      // distance of 10.
      float d = cb.m_closestHitFraction * reach;
      btVector3 n = cb.normal.safeNormalize();
      take(c, ray.origin + dir * d, to_glm(n), d);
    }
  }
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    // Planes are never members, so one that is in the simulation has an object of its own, and its
    // world transform can be read below.
    if (!c.in_sim || c.member || c.comp->kind() != Collider::Kind::Plane || c.sim.parked) continue;
    if ((layer_bit(c.sim.layer) & mask) == 0 || (c.sim.trigger && !hit_triggers)) continue;
    const BoundedPlaneShape& plane = std::get<BoundedPlaneShape>(c.store);
    const btTransform& t = c.co->getWorldTransform();
    glm::vec3 n = to_glm(t.getBasis() * plane.getPlaneNormal());
    glm::vec3 on = to_glm(t * (plane.getPlaneNormal() * plane.getPlaneConstant()));
    float facing = glm::dot(n, dir);
    // The ray runs along the plane: there is no single crossing, and the division below would blow
    // up.
    if (std::abs(facing) < 1e-9f) continue;
    // A ray from height 10 straight down onto a floor at 0 has facing -1 and a dot product of -10,
    // so d is 10. A negative d lies behind the origin.
    float d = glm::dot(on - ray.origin, n) / facing;
    if (d < 0 || d > reach) continue;
    glm::vec3 point = ray.origin + dir * d;
    // The plane ends at a cube around its object's position, measured along the world axes,
    // however the plane is turned.
    glm::vec3 off = glm::abs(point - to_glm(t.getOrigin()));
    float limit = BoundedPlaneShape::k_plane_reach;
    if (off.x > limit || off.y > limit || off.z > limit) continue;
    // Both sides of a plane can be hit; the normal is turned to point against the ray.
    take(&c, point, facing < 0 ? n : -n, d);
  }
  return best;
}

PhysicsWorld::Stats PhysicsImpl::stats() const {
  PhysicsWorld::Stats s;
  s.bodies = static_cast<int>(bodies_.size());
  s.colliders = static_cast<int>(colliders_.size());
  for (auto& b : bodies_) s.simulated += b->sim.parked ? 0 : 1;
  // A member collider's own object is missing or parked, so it is counted through its body and not
  // a second time here.
  for (auto& c : colliders_) s.simulated += (c->co && !c->sim.parked) ? 1 : 0;
  s.pairs = broadphase_.getOverlappingPairCache()->getNumOverlappingPairs();
  // The pairs found touching at the last step; nothing between steps changes this count.
  s.touching = static_cast<int>(previous_.size());
  s.steps = steps_;
  return s;
}

}  // namespace engine::detail
