#include "engine/render/mesh_renderer.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

MeshRenderer::MeshRenderer(const MeshRendererDesc& d)
    : mesh_(d.mesh), mesh_name_(d.mesh_name), looked_up_(d.mesh != nullptr), sorting_order_(d.sorting_order) {
  if (d.material) {
    material_ = d.material;
    own_material_ = false;
  } else {
    material_ = std::make_shared<Material>();
    material_->color = d.color;
    material_->texture = d.texture;
    material_->blend = d.transparent ? Blend::Alpha : Blend::Opaque;
    material_->lit = d.lit;
  }
}

const MeshPtr& MeshRenderer::mesh() const {
  if (!looked_up_ && system_ != nullptr) {
    looked_up_ = true;
    if (!mesh_name_.empty()) mesh_ = system_->mesh(mesh_name_);
  }
  return mesh_;
}

void MeshRenderer::set_mesh(MeshPtr m) {
  mesh_ = std::move(m);
  mesh_name_ = mesh_ ? mesh_->name : std::string();
  looked_up_ = true;
}

void MeshRenderer::set_mesh(std::string name) {
  mesh_name_ = std::move(name);
  mesh_.reset();
  looked_up_ = false;
}

Material& MeshRenderer::material() {
  if (!own_material_) {
    material_ = std::make_shared<Material>(*material_);
    own_material_ = true;
  }
  return *material_;
}

void MeshRenderer::set_shared_material(MaterialPtr m) {
  if (!m) return;
  material_ = std::move(m);
  own_material_ = false;
}

Bounds MeshRenderer::bounds() const {
  const MeshPtr& m = mesh();
  if (!m) return {transform().position(), glm::vec3(0)};
  Bounds local = m->bounds();
  glm::mat4 w = transform().world_matrix();
  glm::vec3 c = glm::vec3(w * glm::vec4(local.center, 1));
  glm::vec3 e{0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(w[j][i]) * local.extents[j];
  return {c, e};
}

}  // namespace engine
