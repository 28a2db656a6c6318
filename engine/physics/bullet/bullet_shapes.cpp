// How the components become Bullet objects: each collider's shape, the shape and mass of each
// body, and where both stand.
#include "engine/physics/bullet/bullet_world.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::detail {

namespace {

// Smallest half size of a shape; Bullet cannot handle a flat or empty one.
constexpr float k_min_half_size = 1e-4f;

// q and -q are the same turn, so a w near -1 counts as well.
bool is_identity(const glm::quat& q) { return std::abs(std::abs(q.w) - 1.0f) < 1e-6f; }
bool near(const glm::vec3& a, const glm::vec3& b) {
  glm::vec3 d = glm::abs(a - b);
  return d.x < 1e-5f && d.y < 1e-5f && d.z < 1e-5f;
}

// Serves as the weight of a member when rebuild looks for the centre of mass. It reads c.scale,
// which refresh_shape sets, so the collider has to be resolved first; flush keeps that order.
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
      // The height counts both round ends, so the straight part is what two radii leave. Height 2
      // and radius 0.5 leave 1, for a volume of about 0.785 + 0.524 = 1.309. A height below two
      // radii gives a plain sphere.
      float h = std::max(0.0f, cap->height() * c.scale[axis] - 2 * r);
      return 3.14159265f * r * r * h + 4.18879f * r * r * r;
    }
    case Collider::Kind::Plane:
      return 0;
  }
  return 0;
}

// The nearest Body up the hierarchy decides; a disabled one leaves its colliders static.
Body* find_body(Object& o) {
  // The search starts at the object itself and ends at the first Body it meets, so a disabled one
  // also hides an enabled one further up.
  for (Transform* t = &o.transform(); t != nullptr; t = t->parent())
    if (Body* b = t->object().get<Body>()) return b->enabled() ? b : nullptr;
  return nullptr;
}

}  // namespace

// --- structure -------------------------------------------------------------------------------

void PhysicsImpl::flush() {
  // Bodies on their way out park first, so colliders leaving them do not reshape them for nothing.
  for (BodyRec* b : dirty_bodies_)
    if (!b->comp->is_active_and_enabled() || b->obj->destroy_pending()) park(b->sim);
  // Resolving a collider can mark its body, never the other way round.
  while (!dirty_colliders_.empty() || !dirty_bodies_.empty()) {
    // Walked by index with the flag dropped first: a mark made meanwhile is appended and still
    // handled, even if the list has to move in memory. Colliders go before bodies because rebuild
    // reads the shapes, scales and relative poses that resolve writes.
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

// Rebuilds the shape when the scale changed or reshape was set, and says whether it did. The
// emplace calls end the life of the old shape, so after true the caller must hand the shape to
// Bullet again or mark the compound stale. The scale is taken without its sign: a mirrored object
// has the size of its unmirrored twin.
bool PhysicsImpl::refresh_shape(ColliderRec& c) {
  glm::vec3 s = glm::abs(c.obj->transform().lossy_scale());
  if (!c.reshape && s == c.scale) return false;
  c.scale = s;
  c.reshape = false;
  switch (c.comp->kind()) {
    case Collider::Kind::Box: {
      // Bullet takes half sizes. A box of size (2, 0, 2) at scale 1 becomes (1, 0.0001, 1).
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
      // Bullet's capsule height is the straight part alone, without the round ends. It uses the
      // radius after its minimum, so both agree.
      float h = std::max(0.0f, cap->height() * s[axis] - 2 * r);
      if (axis == 0) c.shape = &c.store.emplace<btCapsuleShapeX>(r, h);
      else if (axis == 1) c.shape = &c.store.emplace<btCapsuleShape>(r, h);
      else c.shape = &c.store.emplace<btCapsuleShapeZ>(r, h);
      break;
    }
    case Collider::Kind::Plane: {
      auto* plane = static_cast<PlaneCollider*>(c.comp);
      glm::vec3 n = plane->unit_normal();
      // The plane's centre goes into its constant, scale included: normal (0, 1, 0), centre (0, 2,
      // 0) and scale 3 give 6. That is why place_collider does not add the centre for planes.
      c.shape = &c.store.emplace<BoundedPlaneShape>(to_bt(n), glm::dot(n, plane->center() * s));
      break;
    }
  }
  c.shape->setUserPointer(&c);
  return true;
}

bool PhysicsImpl::make_object(ColliderRec& c) {
  // The handle is claimed before anything is made, so a refusal leaves the collider unchanged.
  if (!take_proxy(*c.obj)) return false;
  if (!spare_objects_.empty()) {
    c.co = std::move(spare_objects_.back());
    spare_objects_.pop_back();
  } else {
    c.co = std::make_unique<btCollisionObject>();
  }
  c.co->setCollisionShape(c.shape);
  c.co->setUserPointer(&c.sim);
  c.co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  c.sim.co = c.co.get();
  c.sim.collides = true;
  // With group and mask 0 the pair filter refuses everything. The object meets nothing until
  // resolve has given it its flags, shape and place and unparks it.
  dynamics_.addCollisionObject(c.co.get(), 0, 0);
  stow(*c.co);
  return true;
}

// Undoes either tie to a body. A member is part of the body's shape and has to be taken out of it;
// a follower has its own object and only leaves a list.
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
    // Bullet fills the gap of a removed child with the last one, so the children may no longer
    // stand in the order of members, which raycast counts on. The refill in rebuild puts that
    // right, and the mark also brings new mass properties.
    b.compound_stale = true;
    mark(b);
  } else {
    erase_one(b.followers, &c);
  }
  c.body = nullptr;
  c.member = false;
}

// Sorts a collider into one of four states: out of the simulation, member of a body's shape,
// follower with its own object tied to a body, or static on its own. It can be run again at any
// time and changes only what differs from the last time.
void PhysicsImpl::resolve(ColliderRec& c) {
  Collider& comp = *c.comp;
  Transform& t = c.obj->transform();
  bool want = comp.is_active_and_enabled() && !c.obj->destroy_pending();
  Body* body = want ? find_body(*c.obj) : nullptr;
  // A Body that got no handle has no record, and its colliders are then treated as static.
  BodyRec* target = body != nullptr ? body->rec_ : nullptr;
  // Triggers cannot be members, since the no-response flag belongs to a whole object and not to
  // one child of a compound.
  bool member = target != nullptr && !comp.is_trigger() && comp.kind() != Collider::Kind::Plane;
  // Comes before refresh_shape: leave_body finds the child by its shape pointer, so the old shape
  // must still be alive. A collider that only switches its trigger setting changes role and leaves
  // too, even if the body stays the same.
  if (c.body != nullptr && (c.body != target || c.member != member)) leave_body(c);
  // sync_in compares these to tell a plain move from a change of place in the hierarchy, which can
  // mean another body.
  c.version = t.version();
  c.parent = t.parent();
  c.root = t.root();
  if (!want) {
    // The object and its handle are kept for when the collider comes back.
    if (c.co) park(c.sim);
    c.in_sim = false;
    return;
  }
  bool reshaped = refresh_shape(c);
  c.in_sim = true;

  if (member) {
    // From here the body's shape stands for this collider; its own object in the world as well
    // would make it count twice.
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
    // Marked even when pose and shape are unchanged; rebuild refills the compound only if it is
    // stale.
    mark(*target);
    return;
  }

  if (target != nullptr && c.body != target) {
    c.body = target;
    c.member = false;
    target->followers.push_back(&c);
  }
  if (!c.co && !make_object(c)) {
    // No handle was left. The collider stays out, sync_in passes over it, and the next resolve
    // tries again.
    c.in_sim = false;
    return;
  }
  // Touches of a follower are reported for the body's object, not for the child that carries the
  // collider.
  Object* owner = target != nullptr ? target->obj : c.obj;
  // With the same role it stays in the world and is only placed anew. After a reshape the pairs
  // are refreshed last, once the new bounds are known.
  bool same = !c.sim.parked && c.sim.body == target && c.sim.owner == owner && c.sim.trigger == comp.is_trigger();
  if (same) {
    if (reshaped) c.co->setCollisionShape(c.shape);
    place_collider(c);
    if (reshaped) refresh_pairs(c.sim);
    return;
  }
  // The pair filter judges by sim.body, so the object leaves the world before that changes, and
  // unpark finds its pairs under the new role.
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
  // Bullet keeps with each pair an algorithm picked for the shape types it had. Those have to go
  // before the shape changes.
  broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(b.rb->getBroadphaseHandle(), &dispatcher_);
  b.rb->setCollisionShape(s);
  b.shape = s;
  b.sim.collides = s != &b.empty;
  if (!b.sim.parked) {
    apply_filter(b.sim);
    refresh_pairs(b.sim);
  }
}

// The body's origin in Bullet is its centre of mass, so children are placed relative to it: a
// member at x 2 with the centre at 0.5 becomes a child at 1.5.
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
      // The centre is the mean of the member positions weighted by volume: volume 1 at x 0 and
      // volume 3 at x 4 give 12 / 4 = 3. If no member has volume, the plain mean is used.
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
    // The weighted mean of one member can miss its position by a rounding error. Taking the
    // position itself keeps the bare shape exactly where the collider is.
    com = b.members[0]->rel_pos;
    shape = b.members[0]->shape;
  } else if (!b.members.empty()) {
    if (!b.compound) b.compound = take_compound(static_cast<int>(b.members.size()));
    shape = b.compound.get();
  }
  bool moved_origin = com != b.com;
  b.com = com;
  // A compound that was out of use is refilled too, since the members may have changed while the
  // body had another shape.
  if (shape == b.compound.get() && shape != nullptr && (b.compound_stale || moved_origin || b.shape != shape)) {
    fill_compound(b);
    // set_body_shape does nothing when the shape object is the same, so the pairs of a refilled
    // compound are refreshed here.
    if (b.shape == shape && !b.sim.parked) refresh_pairs(b.sim);
  }
  b.compound_stale = false;
  set_body_shape(b, shape);
  // Needs the new shape in place, because inertia and sweep size are measured from it.
  apply_mass(b);
  if (b.sim.parked) {
    // Placed as a teleport, so the jump into the world does not read as speed. Unparking comes
    // last, when shape, mass and pose are settled.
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
    // Also catches NaN. The warning is given once for each body, as this runs at every rebuild.
    if (!(m > 0)) {
      if (!b.warned_mass) {
        b.warned_mass = true;
        warn("physics: '" + b.obj->name() + "' has mass " + std::to_string(m) +
             "; a body needs a mass above 0, using 0.001 (make it kinematic to have code move it)");
      }
      m = 0.001f;
    }
    btVector3 inertia(0, 0, 0);
    // A body without colliders has no shape to measure. Zero inertia would mean to Bullet that it
    // cannot turn at all, so it gets a small one: 0.2 about each axis for mass 2.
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
    // The flag keeps a later change of the world's gravity from reaching this body.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  // Never negative: the damping divides by 1 + drag * dt, and a negative drag would speed the body
  // up.
  b.drag = std::max(d.drag, 0.0f);
  b.angular_drag = std::max(d.angular_drag, 0.0f);
  sweeping_stale_ = true;
  rb.setLinearFactor(to_bt(linear_factor(b)));
  rb.setAngularFactor(to_bt(angular_factor(b)));
  if (d.continuous && !d.is_kinematic && b.shape != &b.empty) {
    btVector3 lo, hi;
    b.shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    // The thinnest half size decides. Half sizes of 0.1, 0.05 and 0.5 give 0.05, so moves longer
    // than that in one step are swept, with a sphere of 0.045 that fits inside.
    float r = std::max(std::min({half.x(), half.y(), half.z()}), k_min_half_size);
    rb.setCcdMotionThreshold(r);
    rb.setCcdSweptSphereRadius(r * 0.9f);
  } else {
    // A threshold of 0 turns sweeping off and keeps the body out of the list that step builds.
    rb.setCcdMotionThreshold(0);
  }
}

// 1 lets a world axis move and 0 holds it: freezing PositionY gives (1, 0, 1). Bullet applies this
// to forces and impulses; apply_force has to do it for velocities it sets directly.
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
  // Bullet gets the centre of mass, not the object's position. An unturned object at (5, 0, 0)
  // with its centre at (0, 1, 0) is put at (5, 1, 0), and write_back takes the offset off again.
  btTransform bt(to_bt(r), to_bt(p + r * b.com));
  b.rb->setWorldTransform(bt);
  // A kinematic body moved by code keeps its old step pose, so Bullet sees how fast it went.
  if (teleport || !b.comp->desc_.is_kinematic) b.rb->setInterpolationWorldTransform(bt);
  // A parked handle stays in its corner until unpark moves it out and finds its pairs.
  if (!b.sim.parked) dynamics_.updateSingleAabb(b.rb.get());
  b.written_pos = p;
  b.written_rot = r;
  b.version = t.version();
  // The members moved along with the body; noting their versions keeps sync_in from looking at
  // them again.
  for (ColliderRec* m : b.members) m->version = m->obj->transform().version();
}

void PhysicsImpl::place_collider(ColliderRec& c) {
  Transform& t = c.obj->transform();
  glm::vec3 p = c.comp->kind() == Collider::Kind::Plane ? t.position() : t.transform_point(c.comp->center());
  c.co->setWorldTransform(btTransform(to_bt(t.rotation()), to_bt(p)));
  if (!c.sim.parked) dynamics_.updateSingleAabb(c.co.get());
  c.version = t.version();
}

}  // namespace engine::detail
