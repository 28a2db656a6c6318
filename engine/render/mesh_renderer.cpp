/*
 * Holds what one object draws: a mesh, given directly or found by name on first use, and a
 * material, shared or its own. looked_up_ tells whether the name still has to be resolved, and
 * own_material_ whether the material may be written to. Both flags must change together with the
 * pointers they describe, also when the starting state is kept and restored.
 */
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
  // Without a render system the search is left for a later call. Once made it isn't repeated, even
  // if it found nothing, until looked_up_ is reset.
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

bool MeshRenderer::keep_initial() {
  initial_ = std::make_unique<Initial>();
  initial_->mesh = mesh_;
  initial_->mesh_name = mesh_name_;
  initial_->looked_up = looked_up_;
  // An own material is kept by value, since later edits change it in place; a shared one is kept
  // by pointer.
  if (own_material_) initial_->material = *material_;
  else initial_->shared = material_;
  initial_->sorting_order = sorting_order_;
  return true;
}

void MeshRenderer::restore_initial() {
  if (!initial_) return;
  mesh_ = initial_->mesh;
  mesh_name_ = initial_->mesh_name;
  looked_up_ = initial_->looked_up;
  sorting_order_ = initial_->sorting_order;
  // A material of its own made in play stays, with the values it started from.
  if (initial_->shared == nullptr) {
    // Writing into the existing object keeps references handed out by material() valid.
    if (own_material_) {
      *material_ = initial_->material;
    } else {
      material_ = std::make_shared<Material>(initial_->material);
      own_material_ = true;
    }
  } else if (own_material_) {
    *material_ = *initial_->shared;
  } else {
    material_ = initial_->shared;
  }
}

Material& MeshRenderer::material() {
  // Copy on first write: the other users of the shared material keep their values.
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
