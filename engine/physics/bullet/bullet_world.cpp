#include "engine/physics/bullet/bullet_world.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <string>

#include "engine/core/world.h"

namespace engine::detail {

namespace {

// A point this close counts as touching. A little slack keeps a resting contact, whose distance
// wobbles around zero, from starting again every step.
constexpr float k_touch_distance = 0.005f;
// Smallest half size of a shape; Bullet cannot handle a flat or empty one.
constexpr float k_min_half_size = 1e-4f;
// The broadphase's world, and the corner of it where parked objects wait out of everyone's way.
// Things beyond it still collide, only less cheaply.
constexpr float k_world_reach = 100000.0f;
constexpr float k_parking = k_world_reach * 0.99f;
// Bodies and stand-alone colliders at once; far beyond what a scene of this game holds.
constexpr unsigned k_max_proxies = 16384;

SimObject* sim_of(const btCollisionObject* co) { return static_cast<SimObject*>(co->getUserPointer()); }

bool is_identity(const glm::quat& q) { return std::abs(std::abs(q.w) - 1.0f) < 1e-6f; }
bool near(const glm::vec3& a, const glm::vec3& b) {
  glm::vec3 d = glm::abs(a - b);
  return d.x < 1e-5f && d.y < 1e-5f && d.z < 1e-5f;
}

float shape_volume(const ColliderRec& c) {
  switch (c.comp->kind()) {
    case Collider::Kind::Box: {
      glm::vec3 s = static_cast<const BoxCollider*>(c.comp)->size() * c.scale;
      return std::abs(s.x * s.y * s.z);
    }
    case Collider::Kind::Sphere: {
      float r = static_cast<const SphereCollider*>(c.comp)->radius() * std::max({c.scale.x, c.scale.y, c.scale.z});
      return 4.18879f * r * r * r;
    }
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<const CapsuleCollider*>(c.comp);
      int axis = static_cast<int>(cap->direction());
      float r = cap->radius() * std::max(c.scale[(axis + 1) % 3], c.scale[(axis + 2) % 3]);
      float h = std::max(0.0f, cap->height() * c.scale[axis] - 2 * r);
      return 3.14159265f * r * r * h + 4.18879f * r * r * r;
    }
    case Collider::Kind::Plane:
      return 0;
  }
  return 0;
}

// The member's pose relative to its body's object (position in the object's unscaled axes).
void relative_pose(const ColliderRec& c, const BodyRec& b, glm::vec3& pos, glm::quat& rot) {
  Transform& ct = c.obj->transform();
  if (c.obj == b.obj) {
    rot = glm::quat(1, 0, 0, 0);
    pos = c.comp->center() * ct.lossy_scale();
    return;
  }
  Transform& bt = b.obj->transform();
  glm::quat inv = glm::inverse(bt.rotation());
  rot = inv * ct.rotation();
  pos = inv * (ct.transform_point(c.comp->center()) - bt.position());
}

// The nearest Body up the hierarchy decides; a disabled one leaves its colliders static.
Body* find_body(Object& o) {
  for (Transform* t = &o.transform(); t != nullptr; t = t->parent())
    if (Body* b = t->object().get<Body>()) return b->enabled() ? b : nullptr;
  return nullptr;
}

template <class T>
void erase_one(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}

template <class T>
void swap_remove(std::vector<std::unique_ptr<T>>& v, T* p) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i].get() == p) {
      if (i + 1 != v.size()) std::swap(v[i], v.back());
      v.pop_back();
      return;
    }
  }
}

}  // namespace

void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    const BodyRec& b = *sim_of(body)->body;
    if (b.drag > 0) body->setLinearVelocity(body->getLinearVelocity() / (1 + b.drag * dt));
    if (b.angular_drag > 0) body->setAngularVelocity(body->getAngularVelocity() / (1 + b.angular_drag * dt));
  }
  for (btRigidBody* body : sweeping) body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
}

void DynamicsWorld::createPredictiveContacts(btScalar dt) {
  releasePredictiveContacts();
  if (!sweeping.empty()) createPredictiveContactsInternal(sweeping.data(), static_cast<int>(sweeping.size()), dt);
}

BulletAllocator::BulletAllocator() {
  static std::once_flag once;
  std::call_once(once, [] {
    btAlignedAllocSetCustom([](std::size_t n) -> void* { return ::operator new(n); },
                            [](void* p) { ::operator delete(p); });
  });
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
  if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
  SimObject* a = sim_of(static_cast<btCollisionObject*>(p0->m_clientObject));
  SimObject* b = sim_of(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (a == nullptr || b == nullptr) return false;
  if (a->body == nullptr && b->body == nullptr) return false;  // two static colliders never meet
  if (a->body != nullptr && a->body == b->body) return false;  // parts of one body
  return true;
}

PhysicsImpl::PhysicsImpl(PhysicsWorld& owner)
    : owner_(owner),
      world_(owner.world()),
      dispatcher_(&config_),
      broadphase_(btVector3(-k_world_reach, -k_world_reach, -k_world_reach),
                  btVector3(k_world_reach, k_world_reach, k_world_reach), k_max_proxies, nullptr,
                  /*disableRaycastAccelerator=*/true),
      dynamics_(&dispatcher_, &broadphase_, &solver_, &config_) {
  broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
  dynamics_.setGravity(to_bt(owner.gravity()));
  // Parked objects are skipped; static ones are updated whenever they are placed.
  dynamics_.setForceUpdateAllAabbs(false);
}

PhysicsImpl::~PhysicsImpl() {
  // Components normally leave before the world's systems do; let go of any that are left.
  for (auto& c : colliders_) {
    if (c->co) dynamics_.removeCollisionObject(c->co.get());
    c->comp->rec_ = nullptr;
    c->comp->impl_ = nullptr;
  }
  for (auto& b : bodies_) {
    dynamics_.removeRigidBody(b->rb.get());
    b->comp->rec_ = nullptr;
    b->comp->impl_ = nullptr;
  }
  for (ConstantForce* f : constant_forces_) f->impl_ = nullptr;
  colliders_.clear();
  bodies_.clear();
}

void PhysicsImpl::warn(std::string_view text) { world_.log().warn(text); }

// --- components ------------------------------------------------------------------------------

bool PhysicsImpl::take_proxy(Object& o) {
  // One handle stays free: the broadphase's own sentinel.
  if (static_cast<unsigned>(proxies_) + 2 >= k_max_proxies) {
    if (!warned_full_) {
      warned_full_ = true;
      world_.log().error("physics: more than " + std::to_string(k_max_proxies - 2) +
                         " bodies and stand-alone colliders at once; '" + o.name() +
                         "' and any more are left out of the physics");
    }
    return false;
  }
  ++proxies_;
  return true;
}

void PhysicsImpl::add(Body& b) {
  if (!take_proxy(b.object())) return;
  auto rec = std::make_unique<BodyRec>();
  rec->comp = &b;
  rec->obj = &b.object();
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &rec->empty, btVector3(0.1f, 0.1f, 0.1f));
  rec->rb = std::make_unique<btRigidBody>(info);
  rec->shape = &rec->empty;
  rec->sim.co = rec->rb.get();
  rec->sim.body = rec.get();
  rec->sim.owner = rec->obj;
  rec->rb->setUserPointer(&rec->sim);
  // Spinning bodies keep their axis as they are told; the game has no use for gyroscopic drift.
  rec->rb->setFlags(rec->rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  rec->rb->setLinearVelocity(to_bt(b.desc_.velocity));
  rec->rb->setAngularVelocity(to_bt(b.desc_.angular_velocity));
  dynamics_.addRigidBody(rec->rb.get(), 0, 0);
  rec->rb->setCollisionFlags(rec->rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  stow(*rec->rb);
  b.rec_ = rec.get();
  bodies_.push_back(std::move(rec));
}

void PhysicsImpl::remove(Body& b) {
  BodyRec* r = b.rec_;
  if (r == nullptr) return;
  park(r->sim);
  for (ColliderRec* c : r->members) {
    c->body = nullptr;
    c->member = false;
    mark(*c);
  }
  for (ColliderRec* c : r->followers) {
    park(c->sim);
    c->sim.body = nullptr;
    c->body = nullptr;
    mark(*c);
  }
  if (r->dirty) erase_one(dirty_bodies_, r);
  dynamics_.removeRigidBody(r->rb.get());
  --proxies_;
  sweeping_stale_ = true;
  b.rec_ = nullptr;
  swap_remove(bodies_, r);
}

void PhysicsImpl::add(Collider& c) {
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->obj = &c.object();
  rec->sim.collider = rec.get();
  rec->sim.owner = rec->obj;
  c.rec_ = rec.get();
  colliders_.push_back(std::move(rec));
}

void PhysicsImpl::remove(Collider& c) {
  ColliderRec* r = c.rec_;
  if (r == nullptr) return;
  if (r->body != nullptr) leave_body(*r);
  if (r->co) {
    park(r->sim);
    dynamics_.removeCollisionObject(r->co.get());
    --proxies_;
  }
  if (r->dirty) erase_one(dirty_colliders_, r);
  c.rec_ = nullptr;
  swap_remove(colliders_, r);
}

void PhysicsImpl::add(ConstantForce& f) { constant_forces_.push_back(&f); }
void PhysicsImpl::remove(ConstantForce& f) { erase_one(constant_forces_, &f); }

void PhysicsImpl::mark(BodyRec& b) {
  if (b.dirty) return;
  b.dirty = true;
  dirty_bodies_.push_back(&b);
}

void PhysicsImpl::mark(ColliderRec& c) {
  if (c.dirty) return;
  c.dirty = true;
  dirty_colliders_.push_back(&c);
}

void PhysicsImpl::mark_tree(BodyRec& b) {
  mark(b);
  scratch_.clear();
  b.obj->get_all_in_children<Collider>(scratch_, true);
  for (Collider* c : scratch_)
    if (c->rec_ != nullptr) mark(*c->rec_);
  scratch_.clear();
}

// --- structure -------------------------------------------------------------------------------

void PhysicsImpl::flush() {
  // Bodies on their way out park first, so colliders leaving them do not reshape them for nothing.
  for (BodyRec* b : dirty_bodies_)
    if (!b->comp->is_active_and_enabled() || b->obj->destroy_pending()) park(b->sim);
  // Resolving a collider can mark its body, never the other way round.
  while (!dirty_colliders_.empty() || !dirty_bodies_.empty()) {
    for (std::size_t i = 0; i < dirty_colliders_.size(); ++i) {
      ColliderRec* c = dirty_colliders_[i];
      c->dirty = false;
      resolve(*c);
    }
    dirty_colliders_.clear();
    for (std::size_t i = 0; i < dirty_bodies_.size(); ++i) {
      BodyRec* b = dirty_bodies_[i];
      b->dirty = false;
      rebuild(*b);
    }
    dirty_bodies_.clear();
  }
}

bool PhysicsImpl::refresh_shape(ColliderRec& c) {
  glm::vec3 s = glm::abs(c.obj->transform().lossy_scale());
  if (!c.reshape && s == c.scale) return false;
  c.scale = s;
  c.reshape = false;
  switch (c.comp->kind()) {
    case Collider::Kind::Box: {
      glm::vec3 half = glm::max(static_cast<BoxCollider*>(c.comp)->size() * 0.5f * s, glm::vec3(k_min_half_size));
      c.shape = &c.store.emplace<btBoxShape>(to_bt(half));
      break;
    }
    case Collider::Kind::Sphere: {
      float r = static_cast<SphereCollider*>(c.comp)->radius() * std::max({s.x, s.y, s.z});
      c.shape = &c.store.emplace<btSphereShape>(std::max(r, k_min_half_size));
      break;
    }
    case Collider::Kind::Capsule: {
      auto* cap = static_cast<CapsuleCollider*>(c.comp);
      int axis = static_cast<int>(cap->direction());
      float r = std::max(cap->radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]), k_min_half_size);
      float h = std::max(0.0f, cap->height() * s[axis] - 2 * r);
      if (axis == 0) c.shape = &c.store.emplace<btCapsuleShapeX>(r, h);
      else if (axis == 1) c.shape = &c.store.emplace<btCapsuleShape>(r, h);
      else c.shape = &c.store.emplace<btCapsuleShapeZ>(r, h);
      break;
    }
    case Collider::Kind::Plane: {
      auto* plane = static_cast<PlaneCollider*>(c.comp);
      glm::vec3 n = plane->unit_normal();
      c.shape = &c.store.emplace<BoundedPlaneShape>(to_bt(n), glm::dot(n, plane->center() * s));
      break;
    }
  }
  c.shape->setUserPointer(&c);
  return true;
}

bool PhysicsImpl::make_object(ColliderRec& c) {
  if (!take_proxy(*c.obj)) return false;
  c.co = std::make_unique<btCollisionObject>();
  c.co->setCollisionShape(c.shape);
  c.co->setUserPointer(&c.sim);
  c.co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  c.sim.co = c.co.get();
  c.sim.collides = true;
  dynamics_.addCollisionObject(c.co.get(), 0, 0);
  stow(*c.co);
  return true;
}

void PhysicsImpl::leave_body(ColliderRec& c) {
  BodyRec& b = *c.body;
  if (c.member) {
    erase_one(b.members, &c);
    // The body must let go of the shape now: the collider may be on its way out.
    if (b.shape == c.shape) {
      set_body_shape(b, &b.empty);
    } else if (b.compound && b.shape == b.compound.get()) {
      b.compound->removeChildShape(c.shape);
      if (!b.sim.parked) refresh_pairs(b.sim);
    }
    b.compound_stale = true;
    mark(b);
  } else {
    erase_one(b.followers, &c);
  }
  c.body = nullptr;
  c.member = false;
}

void PhysicsImpl::resolve(ColliderRec& c) {
  Collider& comp = *c.comp;
  Transform& t = c.obj->transform();
  bool want = comp.is_active_and_enabled() && !c.obj->destroy_pending();
  Body* body = want ? find_body(*c.obj) : nullptr;
  BodyRec* target = body != nullptr ? body->rec_ : nullptr;
  bool member = target != nullptr && !comp.is_trigger() && comp.kind() != Collider::Kind::Plane;
  if (c.body != nullptr && (c.body != target || c.member != member)) leave_body(c);
  c.version = t.version();
  c.parent = t.parent();
  c.root = t.root();
  if (!want) {
    if (c.co) park(c.sim);
    c.in_sim = false;
    return;
  }
  bool reshaped = refresh_shape(c);
  c.in_sim = true;

  if (member) {
    if (c.co) park(c.sim);
    if (c.body != target) {
      c.body = target;
      c.member = true;
      target->members.push_back(&c);
      target->compound_stale = true;
    }
    glm::vec3 pos;
    glm::quat rot;
    relative_pose(c, *target, pos, rot);
    if (reshaped || pos != c.rel_pos || rot != c.rel_rot) {
      c.rel_pos = pos;
      c.rel_rot = rot;
      target->compound_stale = true;
    }
    mark(*target);
    return;
  }

  if (target != nullptr && c.body != target) {
    c.body = target;
    c.member = false;
    target->followers.push_back(&c);
  }
  if (!c.co && !make_object(c)) {
    c.in_sim = false;
    return;
  }
  Object* owner = target != nullptr ? target->obj : c.obj;
  bool same = !c.sim.parked && c.sim.body == target && c.sim.owner == owner && c.sim.trigger == comp.is_trigger();
  if (same) {
    if (reshaped) c.co->setCollisionShape(c.shape);
    place_collider(c);
    if (reshaped) refresh_pairs(c.sim);
    return;
  }
  park(c.sim);
  c.sim.body = target;
  c.sim.owner = owner;
  c.sim.trigger = comp.is_trigger();
  int flags = comp.is_trigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  // A collider following a body moves every step; planes are static to Bullet whatever they follow.
  bool moving = target != nullptr && comp.kind() != Collider::Kind::Plane;
  flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  c.co->setCollisionFlags(flags);
  c.co->setCollisionShape(c.shape);
  place_collider(c);
  unpark(c.sim, target != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsImpl::set_body_shape(BodyRec& b, btCollisionShape* s) {
  if (b.shape == s) return;
  broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(b.rb->getBroadphaseHandle(), &dispatcher_);
  b.rb->setCollisionShape(s);
  b.shape = s;
  b.sim.collides = s != &b.empty;
  if (!b.sim.parked) {
    apply_filter(b.sim);
    refresh_pairs(b.sim);
  }
}

void PhysicsImpl::fill_compound(BodyRec& b) {
  btCompoundShape& cs = *b.compound;
  while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
  for (ColliderRec* m : b.members)
    cs.addChildShape(btTransform(to_bt(m->rel_rot), to_bt(m->rel_pos - b.com)), m->shape);
  cs.recalculateLocalAabb();
}

void PhysicsImpl::rebuild(BodyRec& b) {
  Body& body = *b.comp;
  if (!body.is_active_and_enabled() || b.obj->destroy_pending()) {
    park(b.sim);
    return;
  }
  glm::vec3 com{0};
  if (body.desc_.center_of_mass) {
    com = *body.desc_.center_of_mass;
  } else if (!b.members.empty()) {
    float total = 0;
    glm::vec3 sum{0};
    for (ColliderRec* m : b.members) {
      float v = shape_volume(*m);
      sum += m->rel_pos * v;
      total += v;
    }
    if (total > 0) {
      com = sum / total;
    } else {
      for (ColliderRec* m : b.members) com += m->rel_pos;
      com /= static_cast<float>(b.members.size());
    }
  }

  btCollisionShape* shape = &b.empty;
  if (b.members.size() == 1 && is_identity(b.members[0]->rel_rot) && near(b.members[0]->rel_pos, com)) {
    com = b.members[0]->rel_pos;
    shape = b.members[0]->shape;
  } else if (!b.members.empty()) {
    if (!b.compound) b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
    shape = b.compound.get();
  }
  bool moved_origin = com != b.com;
  b.com = com;
  if (shape == b.compound.get() && shape != nullptr && (b.compound_stale || moved_origin || b.shape != shape)) {
    fill_compound(b);
    if (b.shape == shape && !b.sim.parked) refresh_pairs(b.sim);
  }
  b.compound_stale = false;
  set_body_shape(b, shape);
  apply_mass(b);
  if (b.sim.parked) {
    place_body(b, true);
    unpark(b.sim, DISABLE_DEACTIVATION);
  } else if (moved_origin) {
    place_body(b, true);
  }
}

void PhysicsImpl::apply_mass(BodyRec& b) {
  const BodyDesc& d = b.comp->desc_;
  btRigidBody& rb = *b.rb;
  bool was_kinematic = rb.isKinematicObject();
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (d.is_kinematic) {
    rb.setMassProps(0, btVector3(0, 0, 0));
    // A zero mass makes Bullet call it static; it is kinematic, and stays with the moving bodies.
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    float m = d.mass;
    if (!(m > 0)) {
      if (!b.warned_mass) {
        b.warned_mass = true;
        warn("physics: '" + b.obj->name() + "' has mass " + std::to_string(m) +
             "; a body needs a mass above 0, using 0.001 (make it kinematic to have code move it)");
      }
      m = 0.001f;
    }
    btVector3 inertia(0, 0, 0);
    if (b.shape == &b.empty) inertia = btVector3(1, 1, 1) * (0.1f * m);
    else b.shape->calculateLocalInertia(m, inertia);
    rb.setCollisionFlags(flags);
    rb.setMassProps(m, inertia);
  }
  rb.updateInertiaTensor();
  // What responds to what changes with it; let the pairs be found again.
  if (was_kinematic != d.is_kinematic && !b.sim.parked) refresh_pairs(b.sim);
  if (d.use_gravity && !d.is_kinematic) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(dynamics_.getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  b.drag = std::max(d.drag, 0.0f);
  b.angular_drag = std::max(d.angular_drag, 0.0f);
  sweeping_stale_ = true;
  rb.setLinearFactor(to_bt(linear_factor(b)));
  rb.setAngularFactor(to_bt(angular_factor(b)));
  if (d.continuous && !d.is_kinematic && b.shape != &b.empty) {
    btVector3 lo, hi;
    b.shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    float r = std::max(std::min({half.x(), half.y(), half.z()}), k_min_half_size);
    rb.setCcdMotionThreshold(r);
    rb.setCcdSweptSphereRadius(r * 0.9f);
  } else {
    rb.setCcdMotionThreshold(0);
  }
}

glm::vec3 PhysicsImpl::linear_factor(const BodyRec& b) const {
  Freeze f = b.comp->desc_.freeze;
  return {any(f & Freeze::PositionX) ? 0.0f : 1.0f, any(f & Freeze::PositionY) ? 0.0f : 1.0f,
          any(f & Freeze::PositionZ) ? 0.0f : 1.0f};
}

glm::vec3 PhysicsImpl::angular_factor(const BodyRec& b) const {
  Freeze f = b.comp->desc_.freeze;
  return {any(f & Freeze::RotationX) ? 0.0f : 1.0f, any(f & Freeze::RotationY) ? 0.0f : 1.0f,
          any(f & Freeze::RotationZ) ? 0.0f : 1.0f};
}

void PhysicsImpl::place_body(BodyRec& b, bool teleport) {
  Transform& t = b.obj->transform();
  glm::quat r = t.rotation();
  glm::vec3 p = t.position();
  btTransform bt(to_bt(r), to_bt(p + r * b.com));
  b.rb->setWorldTransform(bt);
  // A kinematic body moved by code keeps its old step pose, so Bullet sees how fast it went.
  if (teleport || !b.comp->desc_.is_kinematic) b.rb->setInterpolationWorldTransform(bt);
  // A parked handle stays in its corner until unpark moves it out and finds its pairs.
  if (!b.sim.parked) dynamics_.updateSingleAabb(b.rb.get());
  b.written_pos = p;
  b.written_rot = r;
  b.version = t.version();
  for (ColliderRec* m : b.members) m->version = m->obj->transform().version();
}

void PhysicsImpl::place_collider(ColliderRec& c) {
  Transform& t = c.obj->transform();
  glm::vec3 p = c.comp->kind() == Collider::Kind::Plane ? t.position() : t.transform_point(c.comp->center());
  c.co->setWorldTransform(btTransform(to_bt(t.rotation()), to_bt(p)));
  if (!c.sim.parked) dynamics_.updateSingleAabb(c.co.get());
  c.version = t.version();
}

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

// --- the step --------------------------------------------------------------------------------

void PhysicsImpl::sync_in() {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (b.sim.parked) continue;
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
      c->version = v;
      if (ct.parent() != c->parent || ct.root() != c->root) {
        mark(*c);
        continue;
      }
      glm::vec3 pos;
      glm::quat rot;
      relative_pose(*c, b, pos, rot);
      bool reshaped = refresh_shape(*c);
      if (reshaped || pos != c->rel_pos || rot != c->rel_rot) {
        c->rel_pos = pos;
        c->rel_rot = rot;
        b.compound_stale = true;
        // The same shape object, rebuilt: Bullet must measure it again.
        if (reshaped && b.shape == c->shape) refresh_pairs(b.sim);
        mark(b);
      }
    }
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
      place_collider(c);
    }
  }
  flush();
}

void PhysicsImpl::write_back() {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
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
    b.version = b.obj->transform().version();
    for (ColliderRec* m : b.members) m->version = m->obj->transform().version();
  }
}

void PhysicsImpl::gather() {
  auto velocity = [](const SimObject* s) -> glm::vec3 {
    if (s->body == nullptr) return glm::vec3(0);
    if (s->body->comp->desc_.is_kinematic) return to_glm(s->body->rb->getLinearVelocity());
    return s->body->pre_velocity;
  };

  touching_.clear();
  const int n = dispatcher_.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    bool touch = false;
    for (int j = 0; j < m->getNumContacts() && !touch; ++j)
      touch = m->getContactPoint(j).getDistance() <= k_touch_distance;
    if (!touch) continue;
    SimObject* a = sim_of(m->getBody0());
    SimObject* b = sim_of(m->getBody1());
    if (a == nullptr || b == nullptr || a->parked || b->parked) continue;
    Touch t;
    t.lo = std::min(a->serial, b->serial);
    t.hi = std::max(a->serial, b->serial);
    t.manifold = i;
    t.trigger = a->trigger || b->trigger;
    t.a = a;
    t.b = b;
    touching_.push_back(t);
  }
  auto by_pair = [](const auto& x, const auto& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; };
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
  std::size_t i = 0, j = 0;
  auto ended = [&](const Touched& p) {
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
      for (int k = 0; k < m->getNumContacts() && e.point_count < 4; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() > k_touch_distance) continue;
        e.points[static_cast<std::size_t>(e.point_count++)] =
            to_glm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        normal += to_glm(pt.m_normalWorldOnB);
      }
      float len = glm::length(normal);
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
    bool a_lo = t.a->serial == t.lo;
    p.owner_lo = Ref<Object>((a_lo ? t.a : t.b)->owner);
    p.owner_hi = Ref<Object>((a_lo ? t.b : t.a)->owner);
    previous_.push_back(p);
  }
}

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
    glm::vec3 force = f->desc_.force + r * f->desc_.relative_force;
    glm::vec3 torque = f->desc_.torque + r * f->desc_.relative_torque;
    b.rb->applyCentralForce(to_bt(force));
    b.rb->applyTorque(to_bt(torque));
  }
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
    case ForceMode::Acceleration: rb.applyCentralForce(to_bt(f * m)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(to_bt(f)); break;
    case ForceMode::VelocityChange:
      rb.setLinearVelocity(rb.getLinearVelocity() + to_bt(f * linear_factor(b)));
      break;
  }
}

void PhysicsImpl::apply_force_at(BodyRec& b, const glm::vec3& f, const glm::vec3& at, ForceMode mode) {
  if (b.comp->desc_.is_kinematic) return;
  btRigidBody& rb = *b.rb;
  float m = rb.getInvMass() > 0 ? 1.0f / rb.getInvMass() : 0.0f;
  btVector3 rel = to_bt(at) - rb.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb.applyForce(to_bt(f), rel); break;
    case ForceMode::Acceleration: rb.applyForce(to_bt(f * m), rel); break;
    case ForceMode::Impulse: rb.applyImpulse(to_bt(f), rel); break;
    case ForceMode::VelocityChange: rb.applyImpulse(to_bt(f * m), rel); break;
  }
}

void PhysicsImpl::apply_torque(BodyRec& b, const glm::vec3& t, ForceMode mode) {
  if (b.comp->desc_.is_kinematic) return;
  btRigidBody& rb = *b.rb;
  // Through the inertia about world axes, for the modes that ignore it.
  auto times_inertia = [&](const glm::vec3& v) {
    const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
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
      rb.setAngularVelocity(rb.getAngularVelocity() + to_bt(t * angular_factor(b)));
      break;
  }
}

// --- queries ---------------------------------------------------------------------------------

namespace {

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
    child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

}  // namespace

namespace {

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
  sync_in();
  box_hits_.clear();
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
  if (!(max_distance > 0) || !(len > 1e-6f) || mask == 0) return std::nullopt;
  glm::vec3 dir = ray.direction / len;
  float reach = std::min(max_distance, PhysicsWorld::k_max_ray_distance);
  flush();
  sync_in();

  std::optional<RaycastHit> best;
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
      if (s->body->shape == s->body->compound.get() && cb.child >= 0 &&
          static_cast<std::size_t>(cb.child) < members.size())
        c = members[static_cast<std::size_t>(cb.child)];
      else if (!members.empty())
        c = members[0];
    }
    if (c != nullptr) {
      float d = cb.m_closestHitFraction * reach;
      btVector3 n = cb.normal.safeNormalize();
      take(c, ray.origin + dir * d, to_glm(n), d);
    }
  }
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    if (!c.in_sim || c.member || c.comp->kind() != Collider::Kind::Plane || c.sim.parked) continue;
    if ((layer_bit(c.sim.layer) & mask) == 0 || (c.sim.trigger && !hit_triggers)) continue;
    const BoundedPlaneShape& plane = std::get<BoundedPlaneShape>(c.store);
    const btTransform& t = c.co->getWorldTransform();
    glm::vec3 n = to_glm(t.getBasis() * plane.getPlaneNormal());
    glm::vec3 on = to_glm(t * (plane.getPlaneNormal() * plane.getPlaneConstant()));
    float facing = glm::dot(n, dir);
    if (std::abs(facing) < 1e-9f) continue;
    float d = glm::dot(on - ray.origin, n) / facing;
    if (d < 0 || d > reach) continue;
    glm::vec3 point = ray.origin + dir * d;
    glm::vec3 off = glm::abs(point - to_glm(t.getOrigin()));
    float limit = BoundedPlaneShape::k_plane_reach;
    if (off.x > limit || off.y > limit || off.z > limit) continue;
    take(&c, point, facing < 0 ? n : -n, d);
  }
  return best;
}

PhysicsWorld::Stats PhysicsImpl::stats() const {
  PhysicsWorld::Stats s;
  s.bodies = static_cast<int>(bodies_.size());
  s.colliders = static_cast<int>(colliders_.size());
  for (auto& b : bodies_) s.simulated += b->sim.parked ? 0 : 1;
  for (auto& c : colliders_) s.simulated += (c->co && !c->sim.parked) ? 1 : 0;
  s.pairs = broadphase_.getOverlappingPairCache()->getNumOverlappingPairs();
  s.touching = static_cast<int>(previous_.size());
  s.steps = steps_;
  return s;
}

}  // namespace engine::detail
