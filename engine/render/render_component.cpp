/*
 * Ties each component's place on the render system's lists to its life: attaching looks the system
 * up, enabling adds, disabling and detaching remove. The cast to Self picks the matching add or
 * remove overload.
 */
#include "engine/render/render_component.h"

#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"

namespace engine {

template <class Self>
void RenderComponent<Self>::on_attach() {
  system_ = renderer(object().world());
}

template <class Self>
void RenderComponent<Self>::on_enable() {
  if (system_ != nullptr) system_->add(static_cast<Self&>(*this));
}

template <class Self>
void RenderComponent<Self>::on_disable() {
  if (system_ != nullptr) system_->remove(static_cast<Self&>(*this));
}

template <class Self>
void RenderComponent<Self>::on_detach() {
  // After on_disable the slot is already reset, so this second removal then does nothing.
  if (system_ != nullptr) system_->remove(static_cast<Self&>(*this));
  system_ = nullptr;
}

// The template bodies live in this .cpp, so a component type not instantiated here fails to link.
template class RenderComponent<CameraComponent>;
template class RenderComponent<Light>;
template class RenderComponent<MeshRenderer>;
template class RenderComponent<ParticleSystem>;
template class RenderComponent<TextMesh>;

}  // namespace engine
