/*
 * Gives the interface its orthographic view and sizes it to the screen. The three components join
 * the world's UiSystem, if there is one, when attached, and leave that same system when detached.
 * The fit methods write orthographic_size on the UiCamera of their own object, and camera() reads
 * it, so a fit must come first for its size to show.
 */
#include "engine/ui/camera.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

UiCamera::~UiCamera() = default;

math::Camera UiCamera::camera() const {
  math::Camera c;
  c.position = transform().position();
  c.rotation = transform().rotation();
  c.orthographic = true;
  c.ortho_half_height = orthographic_size;
  // The range reaches behind the camera too, so widgets on either side of its plane stay in view.
  c.near_clip = -1000.0f;
  c.far_clip = 1000.0f;
  return c;
}

void UiCamera::on_attach() {
  system_ = world().system<UiSystem>();
  if (system_ != nullptr) system_->add(*this);
}

void UiCamera::on_detach() {
  if (system_ != nullptr) system_->remove(*this);
  system_ = nullptr;
}

OrthoCamera::~OrthoCamera() = default;

void OrthoCamera::fit(const Screen& s) {
  if (UiCamera* c = object().get<UiCamera>())
    c->orthographic_size = static_cast<float>(s.height) * 0.5f * transform().lossy_scale().y;
}

void OrthoCamera::on_attach() {
  system_ = world().system<UiSystem>();
  if (system_ != nullptr) system_->add(*this);
}

void OrthoCamera::on_detach() {
  if (system_ != nullptr) system_->remove(*this);
  system_ = nullptr;
}

FrameCamera::~FrameCamera() = default;

float FrameCamera::size_for(glm::vec2 frame, const Screen& s) {
  float half_h = frame.y * 0.5f;
  if (s.width <= 0 || s.height <= 0 || frame.x <= 0 || frame.y <= 0) return half_h;
  float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
  // Takes the larger of the half heights that height and width need: 1024 × 768 keeps 384 on 1920
  // × 1080, but needs 512 / 0.75, about 683, on 768 × 1024.
  return std::max(half_h, frame.x * 0.5f / aspect);
}

void FrameCamera::fit(const Screen& s) {
  if (UiCamera* c = object().get<UiCamera>()) c->orthographic_size = size_for(frame, s) * transform().lossy_scale().y;
}

void FrameCamera::on_attach() {
  system_ = world().system<UiSystem>();
  if (system_ != nullptr) system_->add(*this);
}

void FrameCamera::on_detach() {
  if (system_ != nullptr) system_->remove(*this);
  system_ = nullptr;
}

}  // namespace engine::ui
