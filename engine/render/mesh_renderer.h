// Draws a mesh at its object's transform with a material. Switching the renderer off (or hiding
// its object) hides the model; the mesh is given directly or by a name registered with the
// render system.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_component.h"

namespace engine {

struct MeshRendererDesc {
  MeshPtr mesh;
  std::string mesh_name;   // used when `mesh` is empty
  MaterialPtr material;    // shared; empty: a material of its own from the fields below
  glm::vec4 color{1};
  std::string texture;
  bool transparent = false;
  bool lit = true;
  int sorting_order = 0;   // drawn later (on top, among transparent things and in the UI) when higher
};

class MeshRenderer final : public RenderComponent<MeshRenderer> {
 public:
  MeshRenderer() : MeshRenderer(MeshRendererDesc{}) {}
  explicit MeshRenderer(const MeshRendererDesc& d);

  // The mesh, looked up by name on first use when it was given by name.
  const MeshPtr& mesh() const;
  void set_mesh(MeshPtr m);
  void set_mesh(std::string name);
  const std::string& mesh_name() const { return mesh_name_; }

  // This renderer's own material: a shared one is copied on first call, so the change stays here.
  Material& material();
  // The material as it is, possibly shared with other renderers.
  const MaterialPtr& shared_material() const { return material_; }
  void set_shared_material(MaterialPtr m);

  void set_color(glm::vec4 c) { material().color = c; }
  glm::vec4 color() const { return material_->color; }
  void set_texture(std::string name) { material().texture = std::move(name); }
  void set_transparent(bool t) { material().blend = t ? Blend::Alpha : Blend::Opaque; }

  int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int o) { sorting_order_ = o; }
  // The same as enabled(): a renderer that is switched off draws nothing.
  bool visible() const { return enabled(); }
  void set_visible(bool v) { set_enabled(v); }

  // World-space bounds of the mesh at the object's transform.
  Bounds bounds() const;

  // For the render system.
  std::size_t slot = static_cast<std::size_t>(-1);
  std::uint64_t serial = 0;

 protected:
  bool keep_initial() override;
  void restore_initial() override;

 private:
  mutable MeshPtr mesh_;
  std::string mesh_name_;
  mutable bool looked_up_ = false;
  MaterialPtr material_;
  bool own_material_ = true;
  int sorting_order_ = 0;
  struct Initial {
    MeshPtr mesh;
    std::string mesh_name;
    bool looked_up = false;
    MaterialPtr shared;  // empty: it had a material of its own, as below
    Material material;
    int sorting_order = 0;
  };
  std::unique_ptr<Initial> initial_;
};

}  // namespace engine
