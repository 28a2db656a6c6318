/*
 * Answers where things are on the screen by building a fresh math::Camera from the object's
 * transform and the stored desc at each call, then passing it the world's current screen size.
 * Nothing is cached, so a moved object, an edited desc or a resized screen counts at the next
 * call.
 */
#include "engine/render/camera_component.h"

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

CameraDesc CameraComponent::ui_desc(float depth) {
  // The depth range spans both sides of the camera, so UI objects at its own z still draw.
  // Clearing depth alone keeps the scene's colours beneath, and main = false makes main_camera
  // pass it over.
  return CameraDesc{.near_clip = -100,
                    .far_clip = 100,
                    .orthographic = true,
                    .ortho_size = 1,
                    .depth = depth,
                    .clear = ClearFlags::DepthOnly,
                    .culling_mask = 1u << k_ui_layer,
                    .main = false};
}

math::Camera CameraComponent::camera() const {
  math::Camera c;
  c.position = transform().position();
  c.rotation = transform().rotation();
  c.fov_y_degrees = desc_.fov_y_degrees;
  c.near_clip = desc_.near_clip;
  c.far_clip = desc_.far_clip;
  c.orthographic = desc_.orthographic;
  c.ortho_half_height = desc_.ortho_size;
  return c;
}

math::Camera CameraComponent::render_camera() const {
  math::Camera c = camera();
  // Rotating first turns the offset from camera axes into world axes.
  c.position += c.rotation * shake_;
  return c;
}

glm::vec2 CameraComponent::screen_size() const {
  const Screen& s = object().world().screen();
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

glm::vec3 CameraComponent::world_to_screen(const glm::vec3& p) const { return camera().world_to_screen(p, screen_size()); }
glm::vec3 CameraComponent::world_to_viewport(const glm::vec3& p) const {
  return camera().world_to_viewport(p, screen_size());
}
glm::vec3 CameraComponent::screen_to_world(const glm::vec3& p) const { return camera().screen_to_world(p, screen_size()); }
glm::vec3 CameraComponent::viewport_to_world(const glm::vec3& p) const {
  return camera().viewport_to_world(p, screen_size());
}
math::Ray CameraComponent::screen_point_to_ray(const glm::vec2& p) const {
  return camera().screen_point_to_ray(p, screen_size());
}
math::Ray CameraComponent::viewport_point_to_ray(const glm::vec2& p) const {
  return camera().viewport_point_to_ray(p, screen_size());
}

CameraComponent* main_camera(World& world) {
  RenderSystem* rs = renderer(world);
  if (rs == nullptr) return nullptr;
  CameraComponent* best = nullptr;
  for (CameraComponent* c : rs->cameras())
    if (c->is_main() && (best == nullptr || c->desc().depth < best->desc().depth)) best = c;
  return best;
}

}  // namespace engine
