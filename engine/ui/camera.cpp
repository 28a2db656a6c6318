#include "engine/ui/camera.h"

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

}  // namespace engine::ui
