// The Bullet side of the physics world. Only files in this folder include Bullet.
//
// Every Body owns one btRigidBody and every collider one shape, kept in place for the component's
// whole life: showing and hiding an object parks its Bullet objects (no pairs, no simulation) and
// brings them back, so pooled objects come and go without allocating. A body takes the shape of its
// one collider directly when that collider sits on its centre of mass; otherwise it gets a compound.
// Triggers and planes always get a collision object of their own, which follows the body they
// belong to.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <algorithm>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/physics/physics_world.h"

namespace engine::detail {

inline btVector3 to_bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

struct BodyRec;
struct ColliderRec;

// What a Bullet collision object's user pointer leads to.
struct SimObject {
  btCollisionObject* co = nullptr;
  BodyRec* body = nullptr;          // the body it moves with; for a rigid body, its own record
  ColliderRec* collider = nullptr;  // set for a collider's own collision object
  Object* owner = nullptr;          // the object that hears its events and is reported to others
  std::uint64_t serial = 0;         // new each time it joins the simulation; 0 while parked
  int layer = -1;                   // the owner's layer it was filtered with
  bool parked = true;
  bool trigger = false;
  bool collides = false;  // has a shape that can touch anything
  bool warned_layer = false;
};

// A plane whose bounds reach k_plane_reach from its object's position instead of to infinity: an
// endless box in the broadphase makes every query walk the whole tree.
struct BoundedPlaneShape final : btStaticPlaneShape {
  static constexpr float k_plane_reach = 10000.0f;
  BoundedPlaneShape(const btVector3& normal, btScalar constant) : btStaticPlaneShape(normal, constant) {}
  void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
    btVector3 reach(k_plane_reach, k_plane_reach, k_plane_reach);
    lo = t.getOrigin() - reach;
    hi = t.getOrigin() + reach;
  }
};

using ShapeStore = std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShapeX, btCapsuleShape,
                                btCapsuleShapeZ, BoundedPlaneShape>;

struct ColliderRec {
  Collider* comp = nullptr;
  Object* obj = nullptr;
  ShapeStore store;  // rebuilt in place when the size or scale changes, so pointers to it stay good
  btCollisionShape* shape = nullptr;
  glm::vec3 scale{-1};  // the lossy scale the shape was built for
  bool reshape = true;  // a size parameter changed
  std::unique_ptr<btCollisionObject> co;  // its own collision object, made when first needed
  SimObject sim;
  BodyRec* body = nullptr;  // the body it belongs to
  bool member = false;      // part of the body's own shape (else it follows with its own object)
  bool in_sim = false;
  bool dirty = false;
  // Pose relative to the body's object, for members.
  glm::vec3 rel_pos{0};
  glm::quat rel_rot{1, 0, 0, 0};
  // What its transform looked like when last seen.
  std::uint64_t version = 0;
  Transform* parent = nullptr;
  Transform* root = nullptr;
};

struct BodyRec {
  Body* comp = nullptr;
  Object* obj = nullptr;
  std::unique_ptr<btRigidBody> rb;
  btEmptyShape empty;  // the shape of a body without colliders
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = nullptr;  // what the rigid body has now
  std::vector<ColliderRec*> members;
  std::vector<ColliderRec*> followers;
  SimObject sim;
  glm::vec3 com{0};  // the rigid body's origin in the object's own axes
  bool dirty = false;
  bool compound_stale = true;
  bool warned_mass = false;
  std::uint64_t version = 0;
  glm::vec3 written_pos{0};
  glm::quat written_rot{1, 0, 0, 0};
  glm::vec3 pre_velocity{0};  // before the step, for contacts' relative velocity
  float drag = 0, angular_drag = 0;
};

// Bullet's world, trimmed to what the game asks of it. Motion is predicted ahead of the step only
// for bodies that sweep their path (Bullet predicts every body twice over, to find the few that
// might need it), and drag is a plain factor per step instead of two powers per body.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // Bodies in the simulation with continuous collision; kept by PhysicsImpl.
  std::vector<btRigidBody*> sweeping;

 protected:
  void predictUnconstraintMotion(btScalar dt) override;
  void createPredictiveContacts(btScalar dt) override;
};

// Bullet's impulse solver with its working lists sized for a busy battle from the start: left to
// itself it sizes them to each new largest island, so it allocates whenever play gets busier than
// it has been.
class Solver final : public btSequentialImpulseConstraintSolver {
 public:
  Solver();
};

// Bullet's dispatcher with room in its list of contact records for a busy battle from the start.
class Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* config);
};

// Drops pairs that must never meet before Bullet makes anything of them.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Routes Bullet's allocations through operator new, where the allocation counter sees them, and
// hands the blocks Bullet frees back to it instead of returning them to the heap.
struct BulletAllocator {
  BulletAllocator();
};

struct PhysicsImpl {
  explicit PhysicsImpl(PhysicsWorld& owner);
  ~PhysicsImpl();
  PhysicsImpl(const PhysicsImpl&) = delete;
  PhysicsImpl& operator=(const PhysicsImpl&) = delete;

  static PhysicsImpl& of(World& w) { return *physics(w).impl_; }

  // Components come and go.
  void add(Body& b);
  void remove(Body& b);
  void add(Collider& c);
  void remove(Collider& c);
  void add(ConstantForce& f);
  void remove(ConstantForce& f);
  void mark(BodyRec& b);
  void mark_tree(BodyRec& b);  // the body and every collider under it
  void mark(ColliderRec& c);

  // Brings Bullet up to date with the components.
  void flush();
  void step(float dt);
  std::optional<RaycastHit> raycast(const math::Ray& ray, float max_distance, LayerMask mask, bool hit_triggers);
  void overlap_box(const glm::vec3& lo, const glm::vec3& hi, std::vector<Collider*>& out, LayerMask mask,
                   bool hit_triggers);
  void layers_changed();
  void gravity_changed();
  void stock_for_play();
  PhysicsWorld::Stats stats() const;

  // Body operations.
  void apply_force(BodyRec& b, const glm::vec3& f, ForceMode mode);
  void apply_force_at(BodyRec& b, const glm::vec3& f, const glm::vec3& at, ForceMode mode);
  void apply_torque(BodyRec& b, const glm::vec3& t, ForceMode mode);
  glm::vec3 linear_factor(const BodyRec& b) const;
  glm::vec3 angular_factor(const BodyRec& b) const;

 private:
  void resolve(ColliderRec& c);
  void rebuild(BodyRec& b);
  void leave_body(ColliderRec& c);
  bool refresh_shape(ColliderRec& c);
  bool make_object(ColliderRec& c);
  std::unique_ptr<btCompoundShape> take_compound(int children);
  bool take_proxy(Object& o);
  void set_body_shape(BodyRec& b, btCollisionShape* s);
  void fill_compound(BodyRec& b);
  void apply_mass(BodyRec& b);
  void place_body(BodyRec& b, bool teleport);
  void place_collider(ColliderRec& c);
  void park(SimObject& s);
  void stow(btCollisionObject& co);
  void unpark(SimObject& s, int activation);
  void apply_filter(SimObject& s);
  void refresh_pairs(SimObject& s);
  void forget(std::uint64_t serial);
  void sync_in();
  void write_back();
  void gather();
  void warn(std::string_view text);

  PhysicsWorld& owner_;
  World& world_;

  // Bullet, in the order it has to be built. The filter outlives the pair cache that calls it.
  BulletAllocator allocator_;
  PairFilter filter_;
  btDefaultCollisionConfiguration config_;
  Dispatcher dispatcher_;
  // Sweep and prune: all its handles are made up front, so objects coming and going never
  // allocate (the tree broadphase allocates a node whenever an object settles or starts moving).
  bt32BitAxisSweep3 broadphase_;
  int proxies_ = 0;  // handles in use
  bool warned_full_ = false;
  Solver solver_;
  DynamicsWorld dynamics_;
  bool sweeping_stale_ = true;

  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<std::unique_ptr<ColliderRec>> colliders_;
  std::vector<ConstantForce*> constant_forces_;
  std::vector<BodyRec*> dirty_bodies_;
  std::vector<ColliderRec*> dirty_colliders_;
  std::vector<Collider*> scratch_;
  // Bullet objects made ahead for the colliders that first need an object of their own in play
  // (a mine whose body switches off), one for each collider without one once a scene is built,
  // and for the bodies that first need a compound there (a centre of mass moved when an aircraft
  // starts); a tree built at load has neither until then.
  std::vector<std::unique_ptr<btCollisionObject>> spare_objects_;
  std::vector<std::unique_ptr<btCompoundShape>> spare_compounds_;

  // Pairs touching now and after the step before, sorted by their serials.
  struct Touch {
    std::uint64_t lo = 0, hi = 0;
    int manifold = 0;
    bool trigger = false;
    SimObject* a = nullptr;  // this step only
    SimObject* b = nullptr;
  };
  struct Touched {
    std::uint64_t lo = 0, hi = 0;
    bool trigger = false;
    Ref<Object> owner_lo, owner_hi;
  };
  std::vector<Touch> touching_;
  std::vector<btCollisionObject*> box_hits_;  // overlap_box's working list
  std::vector<Touch> fresh_;
  std::vector<Touched> previous_;
  std::uint64_t next_serial_ = 1;
  std::uint64_t steps_ = 0;
};

// --- shared by the files that make up PhysicsImpl --------------------------------------------

// The broadphase's world, and the corner of it where parked objects wait out of everyone's way.
// Things beyond it still collide, only less cheaply.
inline constexpr float k_world_reach = 100000.0f;
inline constexpr float k_parking = k_world_reach * 0.99f;

inline SimObject* sim_of(const btCollisionObject* co) { return static_cast<SimObject*>(co->getUserPointer()); }

// The member's pose relative to its body's object (position in the object's unscaled axes).
inline void relative_pose(const ColliderRec& c, const BodyRec& b, glm::vec3& pos, glm::quat& rot) {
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

template <class T>
inline void erase_one(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}

}  // namespace engine::detail
