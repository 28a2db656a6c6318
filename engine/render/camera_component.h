// A camera on an object: the object's position and rotation with the lens below. The main camera
// is the one the game's conversions use (world to screen, rays through touches); a UI camera
// draws the user interface over it.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/math/camera.h"
#include "engine/render/render_component.h"

namespace engine {

// The object layer the user interface lives on. The scene camera leaves it out; a UI camera
// draws only it.
inline constexpr int k_ui_layer = 5;

enum class ClearFlags { Color, DepthOnly, Nothing };

struct CameraDesc {
  float fov_y_degrees = 60;
  float near_clip = 0.3f;
  float far_clip = 1000;
  bool orthographic = false;
  float ortho_size = 1;  // half the view's height, for orthographic cameras
  float depth = 0;       // cameras draw in rising depth
  ClearFlags clear = ClearFlags::Color;
  glm::vec4 clear_color{0.19f, 0.30f, 0.47f, 1};
  std::uint32_t culling_mask = k_all_layers & ~(1u << k_ui_layer);
  bool main = true;
};

class CameraComponent final : public RenderComponent<CameraComponent> {
 public:
  CameraComponent() : CameraComponent(CameraDesc{}) {}
  explicit CameraComponent(const CameraDesc& d) : desc_(d) {}
  // An orthographic camera two units high that draws only the UI layer over the scene.
  static CameraDesc ui_desc(float depth = 10);

  CameraDesc& desc() { return desc_; }
  const CameraDesc& desc() const { return desc_; }
  bool is_main() const { return desc_.main; }
  bool sees_layer(int layer) const {
    return layer >= 0 && layer < 32 && (desc_.culling_mask & (1u << static_cast<unsigned>(layer))) != 0;
  }

  // The lens at the object's current position and rotation.
  math::Camera camera() const;
  // What the renderer draws through: the lens moved by the shake offset. A shake is only seen:
  // the conversions below, and so aiming and every rule that asks where something is on the
  // screen, keep to the unshaken lens.
  math::Camera render_camera() const;
  // In the camera's own axes (right, up, back), in world units.
  void set_shake_offset(glm::vec3 o) { shake_ = o; }
  glm::vec3 shake_offset() const { return shake_; }
  // Conversions against the world's screen.
  glm::vec3 world_to_screen(const glm::vec3& p) const;
  glm::vec3 world_to_viewport(const glm::vec3& p) const;
  glm::vec3 screen_to_world(const glm::vec3& p) const;
  glm::vec3 viewport_to_world(const glm::vec3& p) const;
  math::Ray screen_point_to_ray(const glm::vec2& p) const;
  math::Ray viewport_point_to_ray(const glm::vec2& p) const;

  std::size_t slot = static_cast<std::size_t>(-1);

 private:
  glm::vec2 screen_size() const;
  CameraDesc desc_;
  glm::vec3 shake_{0};
};

class World;
// The enabled main camera of lowest depth, or null.
CameraComponent* main_camera(World& world);

}  // namespace engine
