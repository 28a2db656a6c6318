// Everything a world shows: the registries of meshes and textures that content fills by name,
// the scene's light environment, the renderers, particle effects, text meshes, lights and
// cameras that are active, and the backend that draws them. Particle effects are simulated here
// in every run; drawing happens at the end of the frame, and only with a real backend.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/dynamic_resolution.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_backend.h"
#include "engine/render/texture.h"

namespace engine {

class World;
class MeshRenderer;
class ParticleSystem;
class TextMesh;
class Light;
class CameraComponent;
class Font;

struct Environment {
  glm::vec3 ambient{0.35f, 0.38f, 0.45f};
  bool fog = false;
  glm::vec3 fog_color{0.6f, 0.7f, 0.8f};
  float fog_start = 50;   // distance from the camera where fog begins
  float fog_end = 400;    // and where it hides everything
};

struct RenderStats {
  int cameras = 0;
  int draw_calls = 0;
  int triangles = 0;
  int particles = 0;
  int glyphs = 0;
  int widgets = 0;  // UI widgets drawn
  int programs = 0;  // distinct shader programs the frame used (each a set of shading features)
  int textures = 0;  // pictures the backend holds a copy of, drawn this frame or not
  // Wall time of drawing and showing the frame; with finished frames (set_finish_frames) it
  // includes the rasteriser's work on it.
  double render_ms = 0;
  float scene_scale = 1;  // the share of each side of the screen the 3D scene was drawn at
};

class RenderSystem final : public System {
 public:
  RenderSystem(World& world, std::unique_ptr<RenderBackend> backend);
  ~RenderSystem() override;

  // --- Assets by name; a later one of the same name replaces the earlier ---
  void add_mesh(std::string name, MeshPtr mesh);
  MeshPtr mesh(std::string_view name) const;  // null (and one log line per name) when unknown
  bool has_mesh(std::string_view name) const { return meshes_.find(name) != meshes_.end(); }
  void add_texture(TexturePtr texture);
  TexturePtr texture(std::string_view name) const;
  bool has_texture(std::string_view name) const { return textures_.find(name) != textures_.end(); }
  void add_material(std::string name, MaterialPtr m);
  MaterialPtr material(std::string_view name) const;
  // The text font, loaded on first use; null when it cannot be loaded (logged once).
  const Font* font();

  Environment& environment() { return env_; }
  const Environment& environment() const { return env_; }

  // --- Active components (kept by the components themselves) ---
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void add(ParticleSystem& p);
  void remove(ParticleSystem& p);
  void add(TextMesh& t);
  void remove(TextMesh& t);
  void add(Light& l);
  void remove(Light& l);
  void add(CameraComponent& c);
  void remove(CameraComponent& c);
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  const std::vector<ParticleSystem*>& particle_systems() const { return particles_; }
  const std::vector<TextMesh*>& texts() const { return texts_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<CameraComponent*>& cameras() const { return cameras_; }

  // --- Frames ---
  bool draws() const { return backend_->draws(); }
  const RenderBackend& backend() const { return *backend_; }
  void set_finish_frames(bool f) { backend_->set_finish_frames(f); }
  // The 3D scene at a fixed share of the screen's resolution along each side (from 0.25 to 1);
  // this ends dynamic resolution.
  void set_scene_scale(float s);
  // The share chosen each frame from how long the frames take (see DynamicResolution), starting
  // at full resolution.
  void set_dynamic_resolution(const DynamicResolutionDesc& d = {});
  bool dynamic_resolution() const { return dynamic_; }
  float scene_scale() const { return scale_; }
  // While held, the scene is drawn at full resolution whatever is asked (screenshots, which must
  // be the same picture every run).
  void hold_full_resolution(bool hold);
  // While off, frames are simulated (particles included) but not drawn: for measurements that
  // fast-forward a scene to the moment they time.
  void set_drawing(bool on) { drawing_ = on; }
  // The next drawn frame is read back; captured() holds it afterwards.
  void capture_next_frame() { capture_ = true; }
  const Image* captured() const { return captured_ok_ ? &image_ : nullptr; }
  RenderStats& stats() { return stats_; }
  const RenderStats& stats() const { return stats_; }
  World& world() const { return world_; }
  // Seeds for the particle effects' own random numbers, so that effects never draw from the
  // game's random sequence and runs stay repeatable.
  std::uint64_t next_particle_seed() { return 0x9E3779B97F4A7C15ull * ++particle_seeds_; }

  void after_update() override;
  void end_frame() override;

 private:
  // Particles of an effect that collides meet the colliders on their path this frame.
  void collide(ParticleSystem& ps, float dt);
  struct NearBox {
    Object* object;
    glm::vec3 lo, hi;
  };
  std::vector<class Collider*> near_colliders_;
  std::vector<NearBox> near_bounds_;
  template <class T>
  void add_to(std::vector<T*>& list, T& item);
  template <class T>
  void remove_from(std::vector<T*>& list, T& item);
  // Hands the backend the share to draw at: full resolution while held.
  void apply_scale();

  World& world_;
  float scale_ = 1;
  bool dynamic_ = false;
  bool held_ = false;
  DynamicResolution resolution_;
  double last_end_ms_ = -1;
  std::unique_ptr<RenderBackend> backend_;
  Environment env_;
  std::map<std::string, MeshPtr, std::less<>> meshes_;
  std::map<std::string, TexturePtr, std::less<>> textures_;
  std::map<std::string, MaterialPtr, std::less<>> materials_;
  // Names asked for and not found, each warned about once.
  mutable std::set<std::string, std::less<>> missing_meshes_, missing_textures_, missing_materials_;
  std::unique_ptr<Font> font_;
  bool font_tried_ = false;
  std::vector<MeshRenderer*> renderers_;
  std::vector<ParticleSystem*> particles_;
  std::vector<TextMesh*> texts_;
  std::vector<Light*> lights_;
  std::vector<CameraComponent*> cameras_;
  std::uint64_t next_serial_ = 1;
  std::uint64_t particle_seeds_ = 0;
  bool capture_ = false;
  bool captured_ok_ = false;
  bool drawing_ = true;
  Image image_;
  RenderStats stats_;
};

// The world's render system, or null when none is installed.
RenderSystem* renderer(World& world);

}  // namespace engine
