#include "engine/render/render_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/math/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera_component.h"
#include "engine/render/font.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_mesh.h"

namespace engine {

namespace {
constexpr std::size_t k_no_slot = static_cast<std::size_t>(-1);
}

RenderSystem::RenderSystem(World& world, std::unique_ptr<RenderBackend> backend)
    : world_(world), backend_(std::move(backend)) {
  // The lists of what takes part start at the size of a busy battle, so showing things in play
  // does not grow them.
  renderers_.reserve(2048);
  particles_.reserve(512);
  texts_.reserve(256);
  lights_.reserve(16);
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::add_mesh(std::string name, MeshPtr mesh) {
  if (!mesh) return;
  mesh->name = name;
  meshes_[std::move(name)] = std::move(mesh);
}

MeshPtr RenderSystem::mesh(std::string_view name) const {
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
  if (missing_meshes_.find(name) == missing_meshes_.end()) {
    missing_meshes_.emplace(name);
    world_.log().warn("render: no mesh named '" + std::string(name) + "'");
  }
  return nullptr;
}

void RenderSystem::add_texture(TexturePtr t) {
  if (!t) return;
  std::string name = t->name;
  textures_[std::move(name)] = std::move(t);
}

TexturePtr RenderSystem::texture(std::string_view name) const {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  // Looked up without building a key, so a missing texture asked for every frame costs nothing.
  if (missing_textures_.find(name) == missing_textures_.end()) {
    missing_textures_.emplace(name);
    world_.log().warn("render: no texture named '" + std::string(name) + "'");
  }
  return nullptr;
}

void RenderSystem::add_material(std::string name, MaterialPtr m) {
  if (!m) return;
  if (m->name.empty()) m->name = name;
  materials_[std::move(name)] = std::move(m);
}

MaterialPtr RenderSystem::material(std::string_view name) const {
  if (auto it = materials_.find(name); it != materials_.end()) return it->second;
  if (missing_materials_.find(name) == missing_materials_.end()) {
    missing_materials_.emplace(name);
    world_.log().warn("render: no material named '" + std::string(name) + "'");
  }
  return nullptr;
}

const Font* RenderSystem::font() {
  if (!font_tried_) {
    font_tried_ = true;
    std::string error;
    font_ = Font::load(Font::default_path(), 64.0f, &error);
    if (!font_) world_.log().warn("render: no font, text is not drawn: " + error);
  }
  return font_.get();
}

template <class T>
void RenderSystem::add_to(std::vector<T*>& list, T& item) {
  if (item.slot != k_no_slot) return;
  item.slot = list.size();
  list.push_back(&item);
}

template <class T>
void RenderSystem::remove_from(std::vector<T*>& list, T& item) {
  std::size_t i = item.slot;
  if (i == k_no_slot || i >= list.size() || list[i] != &item) return;
  list[i] = list.back();
  list[i]->slot = i;
  list.pop_back();
  item.slot = k_no_slot;
}

void RenderSystem::add(MeshRenderer& r) {
  if (r.serial == 0) r.serial = next_serial_++;
  add_to(renderers_, r);
}
void RenderSystem::remove(MeshRenderer& r) { remove_from(renderers_, r); }
void RenderSystem::add(ParticleSystem& p) { add_to(particles_, p); }
void RenderSystem::remove(ParticleSystem& p) { remove_from(particles_, p); }
void RenderSystem::add(TextMesh& t) { add_to(texts_, t); }
void RenderSystem::remove(TextMesh& t) { remove_from(texts_, t); }
void RenderSystem::add(Light& l) { add_to(lights_, l); }
void RenderSystem::remove(Light& l) { remove_from(lights_, l); }
void RenderSystem::add(CameraComponent& c) { add_to(cameras_, c); }
void RenderSystem::remove(CameraComponent& c) { remove_from(cameras_, c); }

void RenderSystem::after_update() {
  float dt = world_.clock().delta_time();
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    ParticleSystem& ps = *particles_[i];
    ps.simulate(dt);
    if (ps.desc().collide && ps.particle_count() > 0 && dt > 0) collide(ps, dt);
  }
}

void RenderSystem::collide(ParticleSystem& ps, float dt) {
  auto* physics = world_.system<PhysicsWorld>();
  if (physics == nullptr) return;
  const ParticleSystemDesc& d = ps.desc();
  bool local = d.space == ParticleSpace::Local;
  glm::mat4 m = local ? ps.transform().world_matrix() : glm::mat4(1);
  Object& own = ps.object();
  // The effect's own object and those it sits on (a trail on a torpedo) are not in its way.
  auto carries = [&](const Object* o) {
    for (const Transform* t = &own.transform(); t != nullptr; t = t->parent())
      if (&t->object() == o) return true;
    return false;
  };
  // Each particle's path this frame runs from where it was to half a step past where it is, so
  // that a path ending on a face is caught now. One query for the bounds of all the paths finds
  // what they may meet.
  auto path = [&](const Particle& p, glm::vec3& from, glm::vec3& to) {
    glm::vec3 at = local ? glm::vec3(m * glm::vec4(p.position, 1)) : p.position;
    glm::vec3 step = (local ? glm::vec3(m * glm::vec4(p.velocity, 0)) : p.velocity) * dt;
    from = at - step;
    to = at + 0.5f * step;
  };
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (int i = 0; i < ps.particle_count(); ++i) {
    glm::vec3 a, b;
    path(ps.particles()[i], a, b);
    lo = glm::min(lo, glm::min(a, b));
    hi = glm::max(hi, glm::max(a, b));
  }
  // Room for a crowded field from the first collision on, so play does not grow these later.
  if (near_colliders_.capacity() < 128) {
    near_colliders_.reserve(128);
    near_bounds_.reserve(128);
  }
  physics->overlap_box(lo, hi, near_colliders_, d.collision_mask, true);
  near_bounds_.clear();
  for (Collider* c : near_colliders_) {
    if (!c->is_active_and_enabled() || carries(&c->object())) continue;
    Bounds b = c->bounds();
    near_bounds_.push_back({&c->object(), b.center - b.extents, b.center + b.extents});
  }
  if (near_bounds_.empty()) return;
  for (int i = 0; i < ps.particle_count(); ++i) {
    glm::vec3 from, to;
    path(ps.particles()[i], from, to);
    glm::vec3 dir = to - from;
    // The first box the path enters (slabs), or none.
    Object* other = nullptr;
    float first = 2;
    for (const NearBox& nb : near_bounds_) {
      float t0 = 0, t1 = 1;
      for (int k = 0; k < 3 && t0 <= t1; ++k) {
        if (std::abs(dir[k]) < 1e-9f) {
          if (from[k] < nb.lo[k] || from[k] > nb.hi[k]) t0 = 2;
          continue;
        }
        float a = (nb.lo[k] - from[k]) / dir[k], b = (nb.hi[k] - from[k]) / dir[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
      }
      if (t0 <= t1 && t0 < first) {
        first = t0;
        other = nb.object;
      }
    }
    if (other == nullptr) continue;
    ps.kill(i);
    Ref<Object> other_ref(other);
    other->send("OnParticleCollision", Ref<Object>(&own));
    own.send("OnParticleCollision", other_ref);
    // A handler may have hidden the effect or the other side.
    if (!ps.is_active_and_enabled()) return;
  }
}

void RenderSystem::set_scene_scale(float s) {
  dynamic_ = false;
  scale_ = std::clamp(std::isfinite(s) ? s : 1.0f, 0.25f, 1.0f);
  apply_scale();
}

void RenderSystem::apply_scale() { backend_->set_scene_scale(held_ ? 1.0f : scale_); }

void RenderSystem::hold_full_resolution(bool hold) {
  held_ = hold;
  apply_scale();
}

void RenderSystem::set_dynamic_resolution(const DynamicResolutionDesc& d) {
  dynamic_ = true;
  resolution_ = DynamicResolution(d);
  resolution_.reset();
  scale_ = resolution_.scale();
  last_end_ms_ = -1;
  apply_scale();
}

void RenderSystem::end_frame() {
  if (!backend_->draws() || !drawing_) return;
  stats_ = {};
  bool want = capture_;
  capture_ = false;
  auto start = std::chrono::steady_clock::now();
  bool got = backend_->render(*this, want ? &image_ : nullptr);
  auto end = std::chrono::steady_clock::now();
  stats_.render_ms = std::chrono::duration<double, std::milli>(end - start).count();
  if (want) captured_ok_ = got;
  if (dynamic_ && !held_) {
    // A frame's time is from one frame shown to the next: the game's update and the drawing.
    double now_ms = std::chrono::duration<double, std::milli>(end.time_since_epoch()).count();
    if (last_end_ms_ >= 0) scale_ = resolution_.frame(now_ms - last_end_ms_);
    last_end_ms_ = now_ms;
    apply_scale();
  }
}

RenderSystem* renderer(World& world) { return world.system<RenderSystem>(); }

}  // namespace engine
