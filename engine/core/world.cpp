/*
 * Runs a game world frame by frame and owns its objects from creation to deletion. frame() fixes
 * the order: behaviours start and update, then timers, destruction and the scene swap follow.
 * destroy() queues objects, and run_destruction() calls on_destroy, then parks a whole template
 * tree or deletes the objects. create() tries to take a parked tree back through reuse() before it
 * builds a new one. behaviours_ holds raw pointers; unregister_behaviour() nulls a slot and
 * run_destruction() closes the gaps, so loops over it go by index and test for null.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <chrono>

#include "engine/core/paths.h"

namespace engine {

namespace {
World* g_current = nullptr;  // the world whose frame is running; see World::current()
}

// Gives null for an unknown name. A std::map does not move its elements, so the pointer stays good
// as more templates are added, and the world uses it as the template's identity.
const TemplateBuilder* Catalogue::find_template(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

const SceneBuilder* Catalogue::find_scene(std::string_view name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : &it->second;
}

// Names come out in the map's sorted order, not in the order of registration.
std::vector<std::string> Catalogue::scene_names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : scenes_) out.push_back(k);
  return out;
}

std::vector<std::string> Catalogue::template_names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : templates_) out.push_back(k);
  return out;
}

// A null catalogue is replaced by an empty one, so the lookups need no null check. The folder is
// made before the log, because the default log file lies in it.
World::World(const WorldDesc& desc, std::shared_ptr<const Catalogue> catalogue)
    : catalogue_(catalogue ? std::move(catalogue) : std::make_shared<Catalogue>()),
      data_dir_(desc.data_dir.empty() ? default_data_dir("Brinewake", "Brinewake") : desc.data_dir),
      screen_(desc.screen) {
  // The frame's working lists start at the size of a busy scene, so play does not grow them.
  constexpr std::size_t k_busy = 1024;
  objects_.reserve(k_busy);
  behaviours_.reserve(k_busy * 2);
  pending_destroy_.reserve(k_busy);
  destroy_scratch_.reserve(k_busy);
  delayed_destroy_.reserve(k_busy);
  parked_.reserve(k_busy);
  // The error is held here until log_ exists and can report it.
  std::error_code ec;
  if (!desc.read_only) std::filesystem::create_directories(data_dir_, ec);
  LogDesc ld = desc.log;
  if (desc.log_to_file && !desc.read_only && ld.file.empty()) ld.file = data_dir_ / "brinewake.log";
  log_ = std::make_unique<Log>(ld);
  if (ec) log_->error("world: cannot create the data folder " + data_dir_.string() + ": " + ec.message());
  // Remembered so that the destructor can hand the role back to the world that was current before.
  previous_current_ = g_current;
  g_current = this;
  std::uint64_t seed = desc.seed;
  if (seed == 0) seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  random_.seed(seed);
  device_id_ = desc.device_id.empty() ? device_identifier(data_dir_, !desc.read_only) : desc.device_id;
  settings_.open(data_dir_ / "settings.json", log_.get(), desc.read_only);
}

// Made current first, because on_destroy handlers may reach the world through world(). All
// handlers run before the systems are told and before anything is freed, so they still find the
// other objects whole.
World::~World() {
  make_current();
  shutdown();
  // Objects go before the systems they registered with, children with their roots.
  std::vector<Object*> all;
  // Raw pointers are copied out because an on_destroy that creates an object could grow objects_
  // under a loop over it.
  for (auto& o : objects_) all.push_back(o.get());
  for (Object* o : all) {
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->removed()) b->on_destroy();
  }
  for (Object* o : all)
    for (auto& s : systems_) s->object_destroyed(*o);
  for (Object* o : all) o->transform_.detach_children_on_destroy();
  drop_parked();
  objects_.clear();
  systems_.clear();
  // With world A current when B was constructed, the end of B makes A current again. Worlds that
  // overlap must therefore end in reverse order of their making.
  if (g_current == this) g_current = previous_current_ == this ? nullptr : previous_current_;
}

World* World::current() { return g_current; }
void World::make_current() { g_current = this; }

// Runs its body once, so an explicit call at exit followed by the destructor saves the settings a
// single time.
void World::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (settings_.dirty()) settings_.save();
}

// --- objects -------------------------------------------------------------------------------

Object& World::create_object(std::string name, Object* parent) {
  // The reference is taken before the move empties o. It stays good when objects_ grows, since the
  // vector moves the owning pointers and not the objects.
  auto o = std::make_unique<Object>(*this, std::move(name));
  Object& ref = *o;
  ref.scene_serial_ = scene_serial_;
  objects_.push_back(std::move(o));
  if (parent != nullptr) ref.transform().set_parent(&parent->transform(), false);
  return ref;
}

bool World::has_template(std::string_view name) const { return catalogue_->find_template(name) != nullptr; }

Ref<Object> World::create(std::string_view name, const glm::vec3& position, const glm::quat& rotation,
                          Object* parent) {
  // Its address also tells reuse() which parked trees belong to this template.
  const TemplateBuilder* b = catalogue_->find_template(name);
  if (b == nullptr) {
    log_->error("create: no template named '" + std::string(name) + "'");
    return {};
  }
  // A tree a template builds while building another is part of that one.
  Object* reused = building_ == 0 && !prewarming_ ? reuse(b, parent) : nullptr;
  Object& root = reused != nullptr ? *reused : create_object(std::string(name), parent);
  if (parent != nullptr) {
    root.transform().set_position(position);
    root.transform().set_rotation(rotation);
  } else {
    root.transform().set_local_position(position);
    root.transform().set_local_rotation(rotation);
  }
  // A reused root already has the place the caller asked for. Parts the template had set itself
  // are put back over it, as the builder would have done after the same calls.
  if (reused != nullptr) {
    TemplateInstance& in = *root.instance_;
    const TemplateInstance::Member& m = in.members.front();
    Transform& t = root.transform_;
    if (in.own_position) t.set_local_position(m.position);
    if (in.own_rotation) t.set_local_rotation(m.rotation);
    if (in.own_scale) t.set_local_scale(m.scale);
    // Shown as the template left it: its parts take part again, its behaviours start afresh.
    if (m.active) root.set_active(true);
    // Starts the template's own destruction timers again, counted from now.
    for (const TemplateInstance::Delay& d : in.delays)
      if (Object* o = in.members[d.member].object) destroy(*o, d.seconds);
    return Ref<Object>(&root);
  }
  // create_object() has just appended the root, so it is the last entry, and what the builder
  // makes follows it. The same goes for first_delay: entries from there on were scheduled during
  // the build.
  std::size_t first_object = objects_.size() - 1;
  std::size_t first_delay = delayed_destroy_.size();
  // The root's place before the builder runs, compared afterwards to find what the template set.
  // If create() gives (5,0,0) and the builder moves the root to (0,2,0), own_position is true and
  // a later reuse at (9,0,0) still ends at (0,2,0).
  glm::vec3 p = root.transform().local_position(), sc = root.transform().local_scale();
  glm::quat q = root.transform().local_rotation();
  ++building_;
  // Lowers building_ on leaving the function, also when the builder throws; a count left above
  // zero would switch off reuse and recording for good.
  struct Done {
    int& n;
    ~Done() { --n; }
  } done{building_};
  (*b)(*this, root);
  // A nested create() sees building_ at 2 and is skipped, since its objects belong to the outer
  // tree. The index test confirms that the root is still where it was appended before the entries
  // after it are taken as its tree.
  if (building_ == 1 && first_object < objects_.size() && objects_[first_object].get() == &root) {
    keep_instance(root, first_object, first_delay);
    if (TemplateInstance* in = root.instance_.get()) {
      in->builder = b;
      in->own_position = root.transform().local_position() != p;
      in->own_rotation = root.transform().local_rotation() != q;
      in->own_scale = root.transform().local_scale() != sc;
    }
  }
  return Ref<Object>(&root);
}

// --- reuse of template trees -------------------------------------------------------------------
//
// A tree a template built is remembered as built (each object's name, tag, layer, activity and
// place, each component's settings) on its root. When the whole tree is destroyed as it was built,
// it is not deleted but parked: out of the world's lists, hidden, its handles given up, so every
// Ref to it reads empty as for any destroyed object. The next create() of the same template takes
// it back, sets every part to its built state and shows it; its behaviours start again. A tree
// that lost or gained a component, lost an object or had one moved out is deleted as usual.

namespace {

// Translates handles recorded at build time into those the same objects and components hold after
// being tracked again. With a key of index 7, generation 3 whose owner now sits at index 12,
// generation 1, a stored 7/3 becomes 12/1. Handles of another table, or to things outside the
// tree, pass unchanged.
class TreeRemap final : public HandleRemap {
 public:
  TreeRemap(const TemplateInstance& in, std::uint32_t table) : in_(in), table_(table) {}
  void apply(std::uint32_t& table, std::uint32_t& index, std::uint32_t& generation) const override {
    if (table != table_) return;
    for (const TemplateInstance::Key& k : in_.keys) {
      if (k.index == index && k.generation == generation) {
        index = k.now->handle_index();
        generation = k.now->handle_generation();
        return;
      }
    }
  }

 private:
  const TemplateInstance& in_;
  std::uint32_t table_;
};

}  // namespace

// Records the tree on its root, or returns early and leaves instance_ empty, in which case the
// tree is simply deleted when destroyed. Nothing is written to the objects until all checks have
// passed.
void World::keep_instance(Object& root, std::size_t first_object, std::size_t first_delay) {
  auto in = std::make_unique<TemplateInstance>();
  std::size_t n = objects_.size() - first_object;
  in->members.reserve(n);
  for (std::size_t i = first_object; i < objects_.size(); ++i) {
    Object& o = *objects_[i];
    // Everything the template made must hang under its root.
    const Transform* t = &o.transform_;
    while (t != nullptr && t != &root.transform_) t = t->parent_;
    if (t == nullptr) return;
    TemplateInstance::Member m;
    m.object = &o;
    m.parent = &o == &root ? nullptr : o.transform_.parent_;
    m.name = o.name_;
    m.tag = o.tag_;
    m.layer = o.layer_;
    m.active = o.active_;
    m.survives_load = o.survives_load_;
    m.position = o.transform_.local_position_;
    m.rotation = o.transform_.local_rotation_;
    m.scale = o.transform_.local_scale_;
    m.components = o.components_.size();
    m.enabled.reserve(m.components);
    for (auto& c : o.components_) {
      // One component that cannot store its initial settings rules out the whole tree, as it could
      // not be set back later.
      if (c->removed_ || !c->keep_initial()) return;
      m.enabled.push_back(c->enabled_);
    }
    in->members.push_back(std::move(m));
  }
  // Counts what really hangs under the root. All new objects were just found there, so a larger
  // count means the builder also took in an older object: 3 made plus 1 adopted gives 4 against n
  // = 3, and the tree is not kept.
  std::size_t subtree = 0;
  std::vector<Transform*> walk{&root.transform_};
  while (!walk.empty()) {
    Transform* t = walk.back();
    walk.pop_back();
    ++subtree;
    walk.insert(walk.end(), t->children_.begin(), t->children_.end());
  }
  if (subtree != n) return;
  // Keys keep the handles of the first build through all later reuses, because the stored settings
  // refer to those.
  for (auto& m : in->members) {
    in->keys.push_back({m.object->handle_index(), m.object->handle_generation(), m.object});
    for (auto& c : m.object->components_) in->keys.push_back({c->handle_index(), c->handle_generation(), c.get()});
  }
  // Stores the time left rather than the due time. A timer set at 10 s and due at 12.5 s is kept
  // as 2.5, so a reuse at 40 s makes it due at 42.5 s.
  for (std::size_t i = first_delay; i < delayed_destroy_.size(); ++i) {
    Object* o = delayed_destroy_[i].object.get();
    for (std::size_t j = 0; j < in->members.size(); ++j)
      if (in->members[j].object == o)
        in->delays.push_back({j, static_cast<float>(delayed_destroy_[i].due - clock_.time())});
  }
  // Room for all members but the root, so park() need not allocate for them.
  in->parked.reserve(n - 1);
  // The back link lets forget_member() find the record when a single member is deleted.
  for (std::size_t j = 1; j < in->members.size(); ++j) in->members[j].object->built_root_ = &root;
  root.instance_ = std::move(in);
}

// True while the tree still matches its record and is being destroyed as a whole. Callers must run
// collect_destroy() first, because a member that is not pending counts as still in use.
bool World::parkable(Object& root) const {
  const TemplateInstance* in = root.instance_.get();
  if (in == nullptr || !in->reusable || root.parked_) return false;
  for (std::size_t i = 0; i < in->members.size(); ++i) {
    const TemplateInstance::Member& m = in->members[i];
    Object* o = m.object;
    if (o == nullptr || !o->destroy_pending_ || o->components_.size() != m.components) return false;
    // The root is exempt, since the caller may have hung it anywhere; the others must have the
    // parent they were built with.
    if (i > 0 && o->transform_.parent_ != m.parent) return false;
    for (auto& c : o->components_)
      if (c->removed_) return false;
  }
  return true;
}

// Takes a tree out of play without freeing it; parkable() must have returned true. Behaviours lose
// their routines, delayed calls and place in behaviours_, while other components get on_disable if
// they had been enabled.
void World::park(Object& root) {
  TemplateInstance& in = *root.instance_;
  // Hidden first, so that the parts that leave play see their object gone.
  root.active_ = false;
  for (auto& m : in.members) {
    Object& o = *m.object;
    o.parked_ = true;
    for (auto& c : o.components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        b->end_routines();
        b->invokes_.clear();
        unregister_behaviour(b);
        b->started_ = false;
        b->enable_sent_ = false;
      } else if (c->enable_sent_) {
        c->enable_sent_ = false;
        c->on_disable();
      }
      // Gives up the handle, so that a Ref to a parked part reads empty like one to a deleted
      // part.
      c->untrack();
    }
    o.untrack();
  }
  root.transform_.detach_children_on_destroy();
  // Removes by moving the last entry into the gap, which avoids a shift but changes the order of
  // objects_. The pointer is moved out first, so the case where the object is itself last also
  // works.
  auto take = [&](Object* o) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == o; });
    std::unique_ptr<Object> keep = std::move(*it);
    *it = std::move(objects_.back());
    objects_.pop_back();
    return keep;
  };
  // Starts at 1 because the root goes to parked_ and owns the rest through its record. The order
  // of members is kept, which reuse() relies on when it refills objects_.
  for (std::size_t i = 1; i < in.members.size(); ++i) in.parked.push_back(take(in.members[i].object));
  parked_.push_back(take(&root));
}

// Returns null if no tree of this template waits. The root comes back inactive, so create() can
// place it before showing it.
Object* World::reuse(const TemplateBuilder* b, Object* parent) {
  // Searches from the back and so takes the tree parked last.
  auto it = std::find_if(parked_.rbegin(), parked_.rend(), [&](const auto& p) { return p->instance_->builder == b; });
  if (it == parked_.rend()) return nullptr;
  std::unique_ptr<Object> keep = std::move(*it);
  // Turns the reverse iterator into a forward one at the same element. With three parked trees and
  // a match at index 2, it.base() is 3 and std::next(it).base() is 2.
  parked_.erase(std::next(it).base());
  Object& root = *keep;
  TemplateInstance& in = *root.instance_;
  // Back into the world's list in the order the template made them, as a new build would be.
  objects_.push_back(std::move(keep));
  for (auto& o : in.parked) objects_.push_back(std::move(o));
  in.parked.clear();
  for (std::size_t i = 0; i < in.members.size(); ++i) {
    const TemplateInstance::Member& m = in.members[i];
    Object& o = *m.object;
    // Gives the object a handle again, so that new Refs to it work while the old ones stay empty.
    o.track(handles_);
    for (auto& c : o.components_) c->track(handles_);
    o.parked_ = false;
    o.destroy_pending_ = false;
    o.scene_serial_ = scene_serial_;
    o.name_ = m.name;
    o.tag_ = m.tag;
    o.layer_ = m.layer;
    o.active_ = i == 0 ? false : m.active;
    o.survives_load_ = m.survives_load;
    o.transform_.local_position_ = m.position;
    o.transform_.local_rotation_ = m.rotation;
    o.transform_.local_scale_ = m.scale;
    o.transform_.touch();
  }
  // Handles the template stored in its behaviours lead to the tree as it is now.
  TreeRemap remap(in, handles_.id());
  // The previous remap is saved and put back afterwards, so that this one applies just to the
  // restores below.
  const HandleRemap* outer = detail::active_remap;
  detail::active_remap = &remap;
  // A second pass, because a stored handle may point to any member and can be translated correctly
  // only after all of them have been tracked again.
  for (const TemplateInstance::Member& m : in.members) {
    Object& o = *m.object;
    for (std::size_t j = 0; j < o.components_.size(); ++j) {
      Component& c = *o.components_[j];
      c.enabled_ = m.enabled[j];
      c.enable_sent_ = false;
      c.restore_initial();
      if (auto* bh = dynamic_cast<Behaviour*>(&c)) {
        bh->started_ = false;
        bh->running_ended_ = false;
        register_behaviour(bh);
      }
    }
  }
  detail::active_remap = outer;
  if (parent != nullptr) root.transform_.set_parent(&parent->transform_, false);
  return &root;
}

// Trees already waiting count towards the total: with count 5 and 2 parked, 3 are built.
void World::prewarm(std::string_view name, int count) {
  const TemplateBuilder* b = catalogue_->find_template(name);
  if (b == nullptr) {
    log_->error("prewarm: no template named '" + std::string(name) + "'");
    return;
  }
  int have = 0;
  for (auto& p : parked_)
    if (p->instance_->builder == b) ++have;
  std::vector<Object*> tree;
  for (; have < count; ++have) {
    prewarming_ = true;  // a new tree each time, not the one just parked
    Ref<Object> made = create(name, {0, 0, 0}, {1, 0, 0, 0}, nullptr);
    prewarming_ = false;
    Object* root = made.get();
    if (root == nullptr) return;
    // Never shown to play: no behaviour has started, so none hears on_destroy.
    tree.clear();
    // Sets the pending marks that parkable() asks for. The list goes to a local vector, so that a
    // tree which can be parked does not enter pending_destroy_.
    collect_destroy(*root, tree);
    if (!parkable(*root)) {
      pending_destroy_.insert(pending_destroy_.end(), tree.begin(), tree.end());
      run_destruction();
      return;
    }
    park(*root);
  }
  // Every waiting tree may be in play at once: room for all of them in the world's lists now.
  std::size_t objects = 0, tracked = 0, behaviours = 0;
  // Counts what all parked trees would add on return. Three trees of 4 objects with 2 components
  // each need 12 object slots and 12 * (1 + 2) = 36 handles.
  for (auto& p : parked_)
    for (const TemplateInstance::Member& m : p->instance_->members) {
      ++objects;
      tracked += 1 + m.object->components_.size();
      for (auto& c : m.object->components_) behaviours += dynamic_cast<Behaviour*>(c.get()) != nullptr ? 1 : 0;
    }
  objects_.reserve(objects_.size() + objects);
  behaviours_.reserve(behaviours_.size() + behaviours);
  handles_.reserve(handles_.live() + tracked);
}

// Frees the waiting trees. Links between members are cut first, so that no transform is left
// pointing at one already freed.
void World::drop_parked() {
  for (auto& root : parked_) {
    TemplateInstance& in = *root->instance_;
    for (auto& m : in.members) {
      m.object->transform_.parent_ = nullptr;
      m.object->transform_.children_.clear();
    }
    root.reset();  // the root first, then the rest with its record, as a destroyed tree goes
  }
  parked_.clear();
}

// An object of a template's tree goes for good: the tree can no longer be handed out whole.
void World::forget_member(Object& o) {
  // A member other than the root: the root's record loses its pointer to it and is marked
  // unusable, so parkable() refuses the tree from then on.
  if (Object* root = o.built_root_) {
    o.built_root_ = nullptr;
    if (TemplateInstance* in = root->instance_.get()) {
      in->reusable = false;
      for (auto& m : in->members)
        if (m.object == &o) m.object = nullptr;
    }
  }
  // The root itself: its members drop their back links, which would otherwise point to a deleted
  // object.
  if (TemplateInstance* in = o.instance_.get()) {
    for (std::size_t i = 1; i < in->members.size(); ++i)
      if (Object* m = in->members[i].object) m->built_root_ = nullptr;
    in->reusable = false;
  }
}

// Lists the object and then its descendants. The pending mark doubles as a visited mark, so asking
// twice for the same object, or for a parent and then its child, lists it once.
void World::collect_destroy(Object& o, std::vector<Object*>& out) {
  if (o.destroy_pending_) return;
  o.set_destroy_pending();
  out.push_back(&o);
  for (Transform* c : o.transform().children()) collect_destroy(c->object(), out);
}

// A delay of zero or less means the end of this frame. A delayed entry holds a Ref, so it goes
// empty if the object is deleted or parked sooner, and the children are collected when the time
// comes, not now.
void World::destroy(Object& o, float delay) {
  if (delay > 0) {
    delayed_destroy_.push_back({Ref<Object>(&o), clock_.time() + delay});
    return;
  }
  collect_destroy(o, pending_destroy_);
}

void World::destroy(const Ref<Object>& o, float delay) {
  if (Object* p = o.get()) destroy(*p, delay);
}

// Returns the first match in objects_. Removals move the last entry forward, so among objects with
// the same name the one found can change over time.
Object* World::find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroy_pending_ && o->name() == name && o->active_in_hierarchy()) return o.get();
  return nullptr;
}

Object* World::find_with_tag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroy_pending_ && o->tag() == tag && o->active_in_hierarchy()) return o.get();
  return nullptr;
}

// Appends to out without clearing it, so the caller can gather several tags in one list.
void World::find_all_with_tag(std::string_view tag, std::vector<Object*>& out) const {
  for (auto& o : objects_)
    if (!o->destroy_pending_ && o->tag() == tag && o->active_in_hierarchy()) out.push_back(o.get());
}

void World::register_behaviour(Behaviour* b) { behaviours_.push_back(b); }

void World::unregister_behaviour(Behaviour* b) {
  auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
  if (it != behaviours_.end()) {
    *it = nullptr;  // compacted after the frame, so running loops keep their places
    ++behaviour_holes_;
  }
}

// The component stays allocated until run_destruction(), so code of its own that is still running
// stays valid. An object is listed once, however many components it loses.
void World::defer_component_removal(Object& o) {
  if (std::find(pending_component_removal_.begin(), pending_component_removal_.end(), &o) ==
      pending_component_removal_.end())
    pending_component_removal_.push_back(&o);
}

// --- scenes --------------------------------------------------------------------------------

bool World::has_scene(std::string_view name) const { return catalogue_->find_scene(name) != nullptr; }

// The swap waits for the end of the frame; a second valid request before then replaces the first.
bool World::load_scene(std::string_view name) {
  if (!has_scene(name)) {
    log_->error("load_scene: no scene named '" + std::string(name) + "'; staying in '" + scene_name_ + "'");
    return false;
  }
  pending_scene_ = std::string(name);
  return true;
}

void World::swap_scene() {
  if (!pending_scene_) return;
  std::string name = std::move(*pending_scene_);
  // Cleared before handlers and the builder run, so a load_scene() they make is kept for the end
  // of the next frame.
  pending_scene_.reset();
  // Looks at roots alone, as collect_destroy() brings their children. A child marked to survive
  // still goes if its root does.
  for (auto& o : objects_)
    if (!o->survives_load() && o->transform().parent() == nullptr) collect_destroy(*o, pending_destroy_);
  // The old objects go before the new scene is built, so its builder does not meet them.
  run_destruction();
  drop_parked();  // what the old scene left waiting is of no use to the next
  // Drops the timers whose objects are gone; those of surviving objects keep running.
  delayed_destroy_.erase(std::remove_if(delayed_destroy_.begin(), delayed_destroy_.end(),
                                        [](const DelayedDestroy& d) { return !d.object; }),
                         delayed_destroy_.end());
  // Raised before the builder runs, so that the new scene's objects carry the new number.
  ++scene_serial_;
  scene_name_ = name;
  const SceneBuilder* b = catalogue_->find_scene(name);
  (*b)(*this);
  for (auto& s : systems_) s->scene_built();
}

// --- the frame -----------------------------------------------------------------------------

void World::run_starts() {
  // Behaviours made by a start() start in the same pass.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    // A behaviour that is inactive now stays unstarted and is looked at again in later passes.
    if (b == nullptr || b->started_ || !b->is_active_and_enabled() || b->object().destroy_pending()) continue;
    b->started_ = true;
    b->enable_sent_ = true;
    b->on_enable();
    // on_enable() may have removed or disabled the behaviour, or hidden its object, so this is
    // tested again before start().
    if (b->removed() || !b->is_active_and_enabled()) continue;
    b->start();
  }
}

void World::run_fixed_step() {
  // The count is fixed up front: behaviours registered during the pass have not started and wait.
  // Slots do not move, since unregistering leaves a null.
  std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b != nullptr && b->started_ && b->is_active_and_enabled() && !b->object().destroy_pending())
      b->fixed_update();
  }
  for (auto& s : systems_) s->fixed_step(Clock::k_fixed_step);
}

void World::run_updates() {
  std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b != nullptr && b->started_ && b->is_active_and_enabled() && !b->object().destroy_pending()) b->update();
  }
  // A separate pass, so that late_update() sees the results of all update() calls of this frame.
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b != nullptr && b->started_ && b->is_active_and_enabled() && !b->object().destroy_pending())
      b->late_update();
  }
}

void World::run_timers() {
  std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b == nullptr || b->removed() || b->object().destroy_pending()) continue;
    // Delayed calls run whether or not the object is shown; routines only while it is.
    b->tick_invokes();
    // Read again because a delayed call may have unregistered the behaviour and nulled its slot.
    b = behaviours_[i];
    if (b != nullptr && !b->removed() && b->is_active_and_enabled() && !b->object().destroy_pending())
      b->tick_routines();
  }
  if (!delayed_destroy_.empty()) {
    double t = clock_.time();
    for (auto& d : delayed_destroy_) {
      // The small margin absorbs rounding in summed times: an entry due at 2.0 goes at
      // 1.9999999995 instead of waiting another frame.
      if (d.due <= t + 1e-9) {
        if (Object* o = d.object.get()) collect_destroy(*o, pending_destroy_);
        d.object.reset();
      }
    }
    delayed_destroy_.erase(std::remove_if(delayed_destroy_.begin(), delayed_destroy_.end(),
                                          [](const DelayedDestroy& d) { return !d.object; }),
                           delayed_destroy_.end());
  }
}

// Clears other records of the object before freeing it: template data, systems and the list of
// component removals.
void World::delete_object(Object* o) {
  forget_member(*o);
  for (auto& s : systems_) s->object_destroyed(*o);
  // Components it had removed this frame go with it; the sweep below must not visit it.
  pending_component_removal_.erase(
      std::remove(pending_component_removal_.begin(), pending_component_removal_.end(), o),
      pending_component_removal_.end());
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == o; });
  if (it == objects_.end()) return;
  // Moved out of the list before it is freed, so objects_ is whole again by the time the
  // destructor runs.
  std::unique_ptr<Object> keep = std::move(*it);
  *it = std::move(objects_.back());
  objects_.pop_back();
  keep.reset();
}

void World::run_destruction() {
  // on_destroy may destroy more; keep going until nothing is pending.
  while (!pending_destroy_.empty()) {
    // Swapping lets on_destroy() queue further objects in pending_destroy_ while this batch is
    // being walked, and both vectors keep their capacity.
    destroy_scratch_.swap(pending_destroy_);
    pending_destroy_.clear();
    for (Object* o : destroy_scratch_) {
      // Goes by index and reads the size again, because on_destroy() may add components.
      for (std::size_t i = 0; i < o->components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && !b->removed()) {
          b->end_routines();
          b->on_destroy();
        }
    }
    // Whole trees that templates built wait to be handed out again.
    bool parked_any = false;
    // Parking comes after all handlers of the batch and before the unhooking below, as parkable()
    // checks the very parent links that the unhooking cuts.
    for (Object* o : destroy_scratch_) {
      if (o->instance_ != nullptr && parkable(*o)) {
        park(*o);
        parked_any = true;
      }
    }
    if (parked_any)
      destroy_scratch_.erase(std::remove_if(destroy_scratch_.begin(), destroy_scratch_.end(),
                                            [](Object* o) { return o->parked_; }),
                             destroy_scratch_.end());
    // Children are unhooked first so deleting a parent never reaches a deleted child.
    for (Object* o : destroy_scratch_) {
      for (Transform* c : o->transform().children()) c->parent_ = nullptr;
      o->transform_.children_.clear();
      o->transform_.detach_children_on_destroy();
    }
    for (Object* o : destroy_scratch_) delete_object(o);
    destroy_scratch_.clear();
  }
  // Done after the deletions, so the objects still listed here are alive.
  if (!pending_component_removal_.empty()) {
    for (Object* o : pending_component_removal_) {
      auto& cs = o->components_;
      cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->removed_; }), cs.end());
    }
    pending_component_removal_.clear();
  }
  // Closing the gaps shifts slots, so it waits until the frame's loops over behaviours_ are done.
  if (behaviour_holes_ > 0) {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    behaviour_holes_ = 0;
  }
}

// steps may be zero or more, depending on the time passed. Starts run before the fixed steps and
// again after them, so that what a fixed step creates is started before update(). The scene swap
// follows destruction, and end_frame() therefore already sees the new scene.
void World::frame(float real_dt) {
  make_current();
  int steps = clock_.begin_frame(real_dt);
  for (auto& s : systems_) s->begin_frame();
  run_starts();
  for (int i = 0; i < steps; ++i) run_fixed_step();
  run_starts();
  run_updates();
  for (auto& s : systems_) s->after_update();
  run_timers();
  run_destruction();
  swap_scene();
  for (auto& s : systems_) s->end_frame();
}

}  // namespace engine
