#include "engine/core/world.h"

#include <algorithm>
#include <chrono>

#include "engine/core/paths.h"

namespace engine {

namespace {
World* g_current = nullptr;  // the world whose frame is running; see World::current()
}

const TemplateBuilder* Catalogue::find_template(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

const SceneBuilder* Catalogue::find_scene(std::string_view name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : &it->second;
}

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

World::World(const WorldDesc& desc, std::shared_ptr<const Catalogue> catalogue)
    : catalogue_(catalogue ? std::move(catalogue) : std::make_shared<Catalogue>()),
      data_dir_(desc.data_dir.empty() ? default_data_dir("Brinewake", "Brinewake") : desc.data_dir),
      screen_(desc.screen) {
  std::error_code ec;
  if (!desc.read_only) std::filesystem::create_directories(data_dir_, ec);
  LogDesc ld = desc.log;
  if (desc.log_to_file && !desc.read_only && ld.file.empty()) ld.file = data_dir_ / "brinewake.log";
  log_ = std::make_unique<Log>(ld);
  if (ec) log_->error("world: cannot create the data folder " + data_dir_.string() + ": " + ec.message());
  previous_current_ = g_current;
  g_current = this;
  std::uint64_t seed = desc.seed;
  if (seed == 0) seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  random_.seed(seed);
  device_id_ = desc.device_id.empty() ? device_identifier(data_dir_, !desc.read_only) : desc.device_id;
  settings_.open(data_dir_ / "settings.json", log_.get(), desc.read_only);
}

World::~World() {
  make_current();
  shutdown();
  // Objects go before the systems they registered with, children with their roots.
  std::vector<Object*> all;
  for (auto& o : objects_) all.push_back(o.get());
  for (Object* o : all) {
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->removed()) b->on_destroy();
  }
  for (Object* o : all)
    for (auto& s : systems_) s->object_destroyed(*o);
  for (Object* o : all) o->transform_.detach_children_on_destroy();
  objects_.clear();
  systems_.clear();
  if (g_current == this) g_current = previous_current_ == this ? nullptr : previous_current_;
}

World* World::current() { return g_current; }
void World::make_current() { g_current = this; }

void World::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (settings_.dirty()) settings_.save();
}

// --- objects -------------------------------------------------------------------------------

Object& World::create_object(std::string name, Object* parent) {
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
  const TemplateBuilder* b = catalogue_->find_template(name);
  if (b == nullptr) {
    log_->error("create: no template named '" + std::string(name) + "'");
    return {};
  }
  Object& root = create_object(std::string(name), parent);
  if (parent != nullptr) {
    root.transform().set_position(position);
    root.transform().set_rotation(rotation);
  } else {
    root.transform().set_local_position(position);
    root.transform().set_local_rotation(rotation);
  }
  (*b)(*this, root);
  return Ref<Object>(&root);
}

void World::collect_destroy(Object& o, std::vector<Object*>& out) {
  if (o.destroy_pending_) return;
  o.set_destroy_pending();
  out.push_back(&o);
  for (Transform* c : o.transform().children()) collect_destroy(c->object(), out);
}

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

void World::defer_component_removal(Object& o) {
  if (std::find(pending_component_removal_.begin(), pending_component_removal_.end(), &o) ==
      pending_component_removal_.end())
    pending_component_removal_.push_back(&o);
}

// --- scenes --------------------------------------------------------------------------------

bool World::has_scene(std::string_view name) const { return catalogue_->find_scene(name) != nullptr; }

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
  pending_scene_.reset();
  for (auto& o : objects_)
    if (!o->survives_load() && o->transform().parent() == nullptr) collect_destroy(*o, pending_destroy_);
  run_destruction();
  delayed_destroy_.erase(std::remove_if(delayed_destroy_.begin(), delayed_destroy_.end(),
                                        [](const DelayedDestroy& d) { return !d.object; }),
                         delayed_destroy_.end());
  ++scene_serial_;
  scene_name_ = name;
  const SceneBuilder* b = catalogue_->find_scene(name);
  (*b)(*this);
}

// --- the frame -----------------------------------------------------------------------------

void World::run_starts() {
  // Behaviours made by a start() start in the same pass.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b == nullptr || b->started_ || !b->is_active_and_enabled() || b->object().destroy_pending()) continue;
    b->started_ = true;
    b->enable_sent_ = true;
    b->on_enable();
    if (b->removed() || !b->is_active_and_enabled()) continue;
    b->start();
  }
}

void World::run_fixed_step() {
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
    b = behaviours_[i];
    if (b != nullptr && !b->removed() && b->is_active_and_enabled() && !b->object().destroy_pending())
      b->tick_routines();
  }
  if (!delayed_destroy_.empty()) {
    double t = clock_.time();
    for (auto& d : delayed_destroy_) {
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

void World::delete_object(Object* o) {
  for (auto& s : systems_) s->object_destroyed(*o);
  // Components it had removed this frame go with it; the sweep below must not visit it.
  pending_component_removal_.erase(
      std::remove(pending_component_removal_.begin(), pending_component_removal_.end(), o),
      pending_component_removal_.end());
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == o; });
  if (it == objects_.end()) return;
  std::unique_ptr<Object> keep = std::move(*it);
  *it = std::move(objects_.back());
  objects_.pop_back();
  keep.reset();
}

void World::run_destruction() {
  // on_destroy may destroy more; keep going until nothing is pending.
  while (!pending_destroy_.empty()) {
    destroy_scratch_.swap(pending_destroy_);
    pending_destroy_.clear();
    for (Object* o : destroy_scratch_) {
      for (std::size_t i = 0; i < o->components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && !b->removed()) {
          b->end_routines();
          b->on_destroy();
        }
    }
    // Children are unhooked first so deleting a parent never reaches a deleted child.
    for (Object* o : destroy_scratch_) {
      for (Transform* c : o->transform().children()) c->parent_ = nullptr;
      o->transform_.children_.clear();
      o->transform_.detach_children_on_destroy();
    }
    for (Object* o : destroy_scratch_) delete_object(o);
    destroy_scratch_.clear();
  }
  if (!pending_component_removal_.empty()) {
    for (Object* o : pending_component_removal_) {
      auto& cs = o->components_;
      cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->removed_; }), cs.end());
    }
    pending_component_removal_.clear();
  }
  if (behaviour_holes_ > 0) {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    behaviour_holes_ = 0;
  }
}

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
