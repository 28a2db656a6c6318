// Bodies, colliders and the physics world's entry points, over the Bullet records.
#include "engine/core/world.h"
#include "engine/physics/bullet/bullet_world.h"

namespace engine {

using detail::PhysicsImpl;
using detail::to_bt;
using detail::to_glm;

// --- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
  // Every layer starts with the full mask, and set_layer_collision then clears or sets single
  // bits.
  matrix_.fill(k_all_layers);
  impl_ = std::make_unique<detail::PhysicsImpl>(*this);
  events_.reserve(512);  // a busy step's contacts, so play does not grow the list
}

// Defaulted here because destroying impl_ needs PhysicsImpl as a complete type, which
// bullet_world.h supplies.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::set_gravity(const glm::vec3& g) {
  gravity_ = g;
  impl_->gravity_changed();
}

// The matrix is kept symmetric, so either layer's row gives the same answer. Switching off 3
// against 8 clears bit 8 in row 3 and bit 3 in row 8. With a equal to b, both writes hit the same
// bit.
void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
  if (layer_bit(a) == 0 || layer_bit(b) == 0) {
    world_.log().error("physics: set_layer_collision(" + std::to_string(a) + ", " + std::to_string(b) +
                       "): layers run 0..31; ignored");
    return;
  }
  // The casts must follow the range check, since -1 would turn into a huge index.
  auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  if (collide) {
    matrix_[ua] |= layer_bit(b);
    matrix_[ub] |= layer_bit(a);
  } else {
    matrix_[ua] &= ~layer_bit(b);
    matrix_[ub] &= ~layer_bit(a);
  }
  impl_->layers_changed();
}

std::optional<RaycastHit> PhysicsWorld::raycast(const math::Ray& ray, float max_distance, LayerMask layer_mask,
                                                bool hit_triggers) {
  return impl_->raycast(ray, max_distance, layer_mask, hit_triggers);
}

void PhysicsWorld::overlap_box(const glm::vec3& lo, const glm::vec3& hi, std::vector<Collider*>& out,
                               LayerMask layer_mask, bool hit_triggers) {
  impl_->overlap_box(lo, hi, out, layer_mask, hit_triggers);
}

PhysicsWorld::Stats PhysicsWorld::stats() const { return impl_->stats(); }

void PhysicsWorld::scene_built() { impl_->stock_for_play(); }

void PhysicsWorld::fixed_step(float dt) {
  impl_->step(dt);
  // Events go out after the step has returned, so whatever they set off runs outside Bullet's own
  // stepping.
  deliver_events();
}

// --- Body ------------------------------------------------------------------------------------

Body::Body(const BodyDesc& desc) : desc_(desc) {}
Body::~Body() = default;

void Body::on_attach() {
  impl_ = &PhysicsImpl::of(world());
  impl_->add(*this);
}

void Body::on_detach() {
  if (impl_ != nullptr) impl_->remove(*this);
  impl_ = nullptr;
}

// Enabling and disabling only mark the body and the colliders under it. Bullet catches up at the
// next flush, so code that reads simulation state has to flush first.
void Body::on_enable() {
  if (rec_ != nullptr) impl_->mark_tree(*rec_);
}

void Body::on_disable() {
  if (rec_ != nullptr) impl_->mark_tree(*rec_);
}

namespace {
// Applies a changed setting at once, so what follows sees it.
void changed(detail::PhysicsImpl* impl, detail::BodyRec* rec) {
  // Callers have already written desc_, so without a record there is nothing more to do.
  if (rec == nullptr) return;
  impl->mark(*rec);
  impl->flush();
}
}  // namespace

// With a record, set_velocity and set_angular_velocity leave desc_ alone, so the copied
// description may hold old velocities. They are overwritten with the live ones.
bool Body::keep_initial() {
  initial_ = desc_;
  initial_.velocity = velocity();
  initial_.angular_velocity = angular_velocity();
  return true;
}

// The settings are flushed first, so that the factors below come from the restored description.
// The velocities follow, because the rigid body holds them and desc_ alone would not bring them
// back.
void Body::restore_initial() {
  desc_ = initial_;
  changed(impl_, rec_);
  if (rec_ != nullptr) {
    rec_->rb->clearForces();
    rec_->rb->setLinearVelocity(to_bt(initial_.velocity * impl_->linear_factor(*rec_)));
    rec_->rb->setAngularVelocity(to_bt(initial_.angular_velocity * impl_->angular_factor(*rec_)));
  }
}

void Body::set_mass(float m) {
  desc_.mass = m;
  changed(impl_, rec_);
}

void Body::set_use_gravity(bool g) {
  desc_.use_gravity = g;
  changed(impl_, rec_);
}

void Body::set_kinematic(bool k) {
  if (desc_.is_kinematic == k) return;
  desc_.is_kinematic = k;
  changed(impl_, rec_);
}

void Body::set_drag(float d) {
  desc_.drag = d;
  changed(impl_, rec_);
}

void Body::set_angular_drag(float d) {
  desc_.angular_drag = d;
  changed(impl_, rec_);
}

void Body::set_freeze(Freeze f) {
  desc_.freeze = f;
  changed(impl_, rec_);
  if (rec_ != nullptr) {
    // Frozen axes stop at once.
    btRigidBody& rb = *rec_->rb;
    // The product is taken per axis: a velocity of (3, 2, 0) with a factor of (1, 0, 1) becomes
    // (3, 0, 0). The flush in changed() comes first, so the new freeze is already in force.
    rb.setLinearVelocity(rb.getLinearVelocity() * to_bt(impl_->linear_factor(*rec_)));
    rb.setAngularVelocity(rb.getAngularVelocity() * to_bt(impl_->angular_factor(*rec_)));
  }
}

void Body::set_continuous(bool c) {
  desc_.continuous = c;
  changed(impl_, rec_);
}

glm::vec3 Body::center_of_mass() const {
  if (rec_ == nullptr) return desc_.center_of_mass.value_or(glm::vec3(0));
  // Pending changes can move the centre of mass, so they are applied before com is read.
  impl_->flush();
  return rec_->com;
}

void Body::set_center_of_mass(const glm::vec3& local) {
  desc_.center_of_mass = local;
  changed(impl_, rec_);
}

void Body::reset_center_of_mass() {
  desc_.center_of_mass.reset();
  changed(impl_, rec_);
}

glm::vec3 Body::world_center_of_mass() const {
  // com is in the object's unscaled axes, so rotation and position are enough and scale must not
  // be applied again. For an object at (10, 0, 0) turned 90 degrees about y, a com of (0, 0, 1)
  // lands at (11, 0, 0).
  return transform().position() + transform().rotation() * center_of_mass();
}

glm::vec3 Body::velocity() const {
  return rec_ != nullptr ? to_glm(rec_->rb->getLinearVelocity()) : desc_.velocity;
}

// Without a record the value waits in desc_, where velocity() reads it back. With one it goes
// straight to the rigid body, multiplied by the linear factor so that frozen axes stay still.
void Body::set_velocity(const glm::vec3& v) {
  if (rec_ == nullptr) {
    desc_.velocity = v;
    return;
  }
  impl_->flush();
  rec_->rb->setLinearVelocity(to_bt(v * impl_->linear_factor(*rec_)));
}

glm::vec3 Body::angular_velocity() const {
  return rec_ != nullptr ? to_glm(rec_->rb->getAngularVelocity()) : desc_.angular_velocity;
}

void Body::set_angular_velocity(const glm::vec3& w) {
  if (rec_ == nullptr) {
    desc_.angular_velocity = w;
    return;
  }
  impl_->flush();
  rec_->rb->setAngularVelocity(to_bt(w * impl_->angular_factor(*rec_)));
}

glm::vec3 Body::point_velocity(const glm::vec3& world_point) const {
  if (rec_ == nullptr) return desc_.velocity;
  // Adds the spin's share, the cross product of angular velocity and the arm from the centre of
  // mass. Moving at (1, 0, 0) and spinning at (0, 0, 2), a point 3 units along x from the centre
  // moves at (1, 6, 0).
  return velocity() + glm::cross(angular_velocity(), world_point - world_center_of_mass());
}

void Body::add_force(const glm::vec3& f, ForceMode mode) {
  // Unlike a velocity, a force given before there is a record is dropped, not kept for later.
  if (rec_ == nullptr) return;
  impl_->flush();
  impl_->apply_force(*rec_, f, mode);
}

void Body::add_relative_force(const glm::vec3& local, ForceMode mode) {
  add_force(transform().rotation() * local, mode);
}

void Body::add_torque(const glm::vec3& t, ForceMode mode) {
  if (rec_ == nullptr) return;
  impl_->flush();
  impl_->apply_torque(*rec_, t, mode);
}

void Body::add_relative_torque(const glm::vec3& local, ForceMode mode) {
  add_torque(transform().rotation() * local, mode);
}

void Body::add_force_at_position(const glm::vec3& f, const glm::vec3& world_point, ForceMode mode) {
  if (rec_ == nullptr) return;
  impl_->flush();
  impl_->apply_force_at(*rec_, f, world_point, mode);
}

bool Body::simulated() const {
  if (rec_ == nullptr) return false;
  // The parked flag changes only when marks are worked off, so without this flush a body just
  // disabled could still report itself simulated.
  impl_->flush();
  return !rec_->sim.parked;
}

// --- ConstantForce ---------------------------------------------------------------------------

ConstantForce::~ConstantForce() = default;

void ConstantForce::on_attach() {
  impl_ = &PhysicsImpl::of(world());
  impl_->add(*this);
}

void ConstantForce::on_detach() {
  if (impl_ != nullptr) impl_->remove(*this);
  impl_ = nullptr;
}

// --- Collider --------------------------------------------------------------------------------

Collider::~Collider() = default;

void Collider::on_attach() {
  impl_ = &PhysicsImpl::of(world());
  impl_->add(*this);
  // add() has to come first, as it supplies the rec_ dereferenced here.
  impl_->mark(*rec_);
}

void Collider::on_detach() {
  if (impl_ != nullptr) impl_->remove(*this);
  impl_ = nullptr;
}

bool Collider::keep_initial() {
  initial_trigger_ = trigger_;
  initial_center_ = center_;
  initial_size_ = shape_size();
  return true;
}

void Collider::restore_initial() {
  set_trigger(initial_trigger_);
  // set_center and set_shape_size ask for a reshape even when the value is the same, so the
  // comparisons spare unchanged colliders that work. set_trigger makes its own comparison.
  if (center_ != initial_center_) set_center(initial_center_);
  if (shape_size() != initial_size_) set_shape_size(initial_size_);
}

void Collider::on_enable() {
  if (rec_ != nullptr) impl_->mark(*rec_);
}

void Collider::on_disable() {
  if (rec_ != nullptr) impl_->mark(*rec_);
}

// Shared by the size, centre and direction setters. It only flags and queues the record, and
// unlike the Body setters it does not flush.
void Collider::reshaped() {
  if (rec_ == nullptr) return;
  rec_->reshape = true;
  impl_->mark(*rec_);
}

void Collider::set_trigger(bool t) {
  if (trigger_ == t) return;
  // No reshape is asked for, since the geometry stays as it was.
  trigger_ = t;
  if (rec_ != nullptr) impl_->mark(*rec_);
}

void Collider::set_center(const glm::vec3& c) {
  center_ = c;
  reshaped();
}

Body* Collider::attached_body() const {
  if (rec_ == nullptr) return nullptr;
  // The owning body is worked out from marked records, so the flush comes before rec_->body is
  // read. A collider that belongs to no body gives null.
  impl_->flush();
  return rec_->body != nullptr ? rec_->body->comp : nullptr;
}

void BoxCollider::set_size(const glm::vec3& s) {
  size_ = s;
  reshaped();
}

void SphereCollider::set_radius(float r) {
  radius_ = r;
  reshaped();
}

void CapsuleCollider::set_radius(float r) {
  radius_ = r;
  reshaped();
}

void CapsuleCollider::set_height(float h) {
  height_ = h;
  reshaped();
}

// Bullet has a separate capsule class for each axis, so a new direction puts a different type into
// the record's ShapeStore.
void CapsuleCollider::set_direction(Axis a) {
  direction_ = a;
  reshaped();
}

// BoundedPlaneShape takes its normal when constructed, so a new normal needs a new shape.
void PlaneCollider::set_normal(const glm::vec3& n) {
  normal_ = n;
  reshaped();
}

}  // namespace engine
