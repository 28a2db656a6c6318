// The physics world on Bullet: Bullet's parts set up and torn down, and the records of the
// components as they come and go.
#include "engine/physics/bullet/bullet_world.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>

#include "engine/core/alloc_counter.h"
#include "engine/core/world.h"

namespace engine::detail {

namespace {

// Bodies and stand-alone colliders at once; far beyond what a scene of this game holds.
constexpr unsigned k_max_proxies = 16384;

// What a busy battle holds at its busiest, with room to spare: bodies in one island, contacts and
// pairs at once (measured: 60 bodies, 4 contacts, 32 pairs at most in ten minutes of Mayhem).
constexpr int k_busy = 1024;
constexpr int k_spare_compounds = 16, k_spare_compound_children = 4;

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

namespace {

constexpr bool k_recycle_blocks = !engine::alloc::k_address_sanitizer;  // the sanitizer must see every block Bullet frees

// Bullet makes and frees small blocks as pairs come and go: contact records past its pools, the
// child lists of a compound pair, broadphase nodes. Freed blocks wait here by size and are handed
// out again, so once the busiest moment of a scene has passed Bullet takes nothing more from the
// heap. Kept for the whole process (Bullet's allocator is process-wide) and never shrinks.
class BlockPool {
 public:
  void* take(std::size_t n) {
    std::size_t cls = size_class(n);
    if (cls != 0) {
      std::lock_guard lock(mutex_);
      if (void* p = free_[cls]) {
        free_[cls] = *static_cast<void**>(p);
        return p;
      }
    }
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + (cls != 0 ? class_bytes(cls) : n)));
    h->cls = cls;
    return h + 1;
  }
  // Tops the shelf up to `count` free blocks of the size that holds `bytes`.
  void stock(std::size_t bytes, int count) {
    std::size_t cls = size_class(bytes);
    if (cls == 0) return;
    int have = 0;
    {
      std::lock_guard lock(mutex_);
      for (void* p = free_[cls]; p != nullptr && have < count; p = *static_cast<void**>(p)) ++have;
    }
    for (; have < count; ++have) {
      auto* h = static_cast<Header*>(::operator new(sizeof(Header) + class_bytes(cls)));
      h->cls = cls;
      give(h + 1);
    }
  }
  // The busiest moment of a battle comes late, long after the first second, and Bullet's lists
  // grow to meet it: the small ones each new pair of a compound makes (its children's algorithms
  // and their contact records), and the lists it keeps out of reach, which double as they grow
  // (the contact records and bodies of its islands). Once a scene is built, blocks for both wait
  // on the shelf. Bullet asks for a list's bytes plus room to align it.
  void stock_for_play() {
    constexpr std::size_t k_align_room = sizeof(void*) + 15;
    for (std::size_t bytes = 8; bytes <= 64; bytes += 8) stock(bytes + k_align_room, 128);
    for (std::size_t bytes = 128; bytes <= 4096; bytes *= 2) stock(bytes + k_align_room, 8);
  }
  void give(void* p) {
    if (p == nullptr) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->cls == 0) {
      ::operator delete(h);
      return;
    }
    std::lock_guard lock(mutex_);
    *static_cast<void**>(p) = free_[h->cls];
    free_[h->cls] = p;
  }

 private:
  // Steps of 16 bytes up to 8 KiB, then doubling sizes up to 4 MiB (the solver's arrays for a big
  // pile); anything larger is not kept.
  static constexpr std::size_t k_grain = 16, k_fine = 512, k_fine_bytes = k_grain * k_fine;
  static constexpr std::size_t k_coarse = 10, k_classes = k_fine + k_coarse;
  static std::size_t size_class(std::size_t n) {
    if (n < k_fine_bytes) return std::max<std::size_t>(1, (n + k_grain - 1) / k_grain);
    std::size_t c = k_fine, bytes = k_fine_bytes * 2;
    while (bytes < n && c < k_classes) {
      bytes *= 2;
      ++c;
    }
    return c < k_classes ? c : 0;
  }
  static std::size_t class_bytes(std::size_t c) {
    return c < k_fine ? c * k_grain : k_fine_bytes * (std::size_t{2} << (c - k_fine));
  }
  struct alignas(16) Header {
    std::size_t cls;  // 0: a block too large to keep, straight from and back to the heap
  };
  std::mutex mutex_;
  void* free_[k_classes] = {};
};

BlockPool& block_pool() {
  static BlockPool* pool = new BlockPool;  // outlives every world, whatever the exit order
  return *pool;
}

}  // namespace

BulletAllocator::BulletAllocator() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (k_recycle_blocks)
      btAlignedAllocSetCustom([](std::size_t n) -> void* { return block_pool().take(n); },
                              [](void* p) { block_pool().give(p); });
    else
      btAlignedAllocSetCustom([](std::size_t n) -> void* { return ::operator new(n); },
                              [](void* p) { ::operator delete(p); });
  });
}

Dispatcher::Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  m_manifoldsPtr.reserve(k_busy);
}

Solver::Solver() {
  m_tmpSolverBodyPool.reserve(k_busy);
  m_tmpSolverContactConstraintPool.reserve(k_busy);
  m_tmpSolverContactFrictionConstraintPool.reserve(2 * k_busy);
  m_orderTmpConstraintPool.reserve(k_busy);
  m_orderFrictionConstraintPool.reserve(2 * k_busy);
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
  // The pair cache grows its hash tables with its list of pairs; grow both now, with pairs of
  // stand-ins made and dropped again before the filter (which knows no stand-in) is in place.
  // The list's order is untouched by its size, so play goes as it would have.
  btOverlappingPairCache& pairs = *broadphase_.getOverlappingPairCache();
  {
    std::vector<btBroadphaseProxy> stand_in(46);  // 46 * 45 / 2 pairs: just over k_busy
    for (std::size_t i = 0; i < stand_in.size(); ++i) {
      stand_in[i].m_uniqueId = static_cast<int>(i) + 1;
      stand_in[i].m_collisionFilterGroup = stand_in[i].m_collisionFilterMask = 1;
    }
    for (std::size_t i = 0; i < stand_in.size(); ++i)
      for (std::size_t j = i + 1; j < stand_in.size(); ++j) pairs.addOverlappingPair(&stand_in[i], &stand_in[j]);
    for (std::size_t i = 0; i < stand_in.size(); ++i)
      for (std::size_t j = i + 1; j < stand_in.size(); ++j)
        pairs.removeOverlappingPair(&stand_in[i], &stand_in[j], &dispatcher_);
  }
  pairs.setOverlapFilterCallback(&filter_);
  dynamics_.setGravity(to_bt(owner.gravity()));
  // Parked objects are skipped; static ones are updated whenever they are placed.
  dynamics_.setForceUpdateAllAabbs(false);
  // The working lists start at the size of a busy battle, so play does not grow them.
  dirty_bodies_.reserve(k_busy);
  dirty_colliders_.reserve(k_busy);
  touching_.reserve(k_busy);
  fresh_.reserve(k_busy);
  previous_.reserve(k_busy);
  dynamics_.sweeping.reserve(k_busy);
  // Bullet's lists of objects grow with each one added, and its islands are worked out over every
  // object in the world, parked ones included: room for as many as there can be.
  dynamics_.getCollisionObjectArray().reserve(static_cast<int>(k_max_proxies));
  dynamics_.getNonStaticRigidBodies().reserve(static_cast<int>(k_max_proxies));
  dynamics_.getSimulationIslandManager()->getUnionFind().allocate(static_cast<int>(k_max_proxies));
  // Islands go to the solver one at a time instead of gathered into batches, whose lists Bullet
  // keeps out of reach and grows with the largest batch so far. Islands share no body, so each
  // comes out as it did in a batch.
  dynamics_.getSolverInfo().m_minimumSolverBatchSize = 1;
  for (int i = 0; i < k_spare_compounds; ++i)
    spare_compounds_.push_back(std::make_unique<btCompoundShape>(false, k_spare_compound_children));
}

void PhysicsImpl::stock_for_play() {
  if (k_recycle_blocks) block_pool().stock_for_play();
  // Any collider without an object of its own may come to need one.
  std::size_t without = 0;
  for (auto& c : colliders_) without += c->co ? 0 : 1;
  while (spare_objects_.size() < without) spare_objects_.push_back(std::make_unique<btCollisionObject>());
}

std::unique_ptr<btCompoundShape> PhysicsImpl::take_compound(int children) {
  if (spare_compounds_.empty() || children > k_spare_compound_children)
    return std::make_unique<btCompoundShape>(false, children);
  std::unique_ptr<btCompoundShape> c = std::move(spare_compounds_.back());
  spare_compounds_.pop_back();
  return c;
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
  // Room for the colliders of a body with several, so that a body first taking part in play (one
  // built while its scene loaded) does not grow its lists.
  rec->members.reserve(8);
  rec->followers.reserve(2);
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

}  // namespace engine::detail
