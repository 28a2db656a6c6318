#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/render/camera_component.h"
#include "engine/render/font.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

const char* k_vertex_shader = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normal_matrix;
uniform vec2 u_uv_offset;
uniform vec2 u_uv_scale;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_eye;
void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
  vec4 eye = u_view * world;
  gl_Position = u_proj * eye;
  v_normal = u_normal_matrix * a_normal;
  v_uv = a_uv * u_uv_scale + u_uv_offset;
  v_color = a_color;
  v_eye = eye.xyz;
}
)";

const char* k_fragment_shader = R"(#version 300 es
precision highp float;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_eye;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform int u_lit;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform int u_fog;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
  vec4 c = texture(u_texture, v_uv) * v_color * u_color;
  if (u_lit == 1) {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -u_light_dir), 0.0);
    c.rgb *= u_ambient + u_light_color * diffuse;
  }
  if (u_fog == 1) {
    // Per fragment: a large sea triangle's corners are far away even where it passes the camera.
    float f = clamp((length(v_eye) - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
    c.rgb = mix(c.rgb, u_fog_color, f);
  }
  o_color = c;
}
)";

struct Vertex {
  glm::vec3 pos;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
};
static_assert(sizeof(Vertex) == 48);

struct GpuMesh {
  std::weak_ptr<Mesh> source;
  std::uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  bool indexed = true;
};

struct GpuTexture {
  std::weak_ptr<Texture> source;
  std::uint64_t version = 0;
  GLuint id = 0;
};

enum class ItemKind { Mesh, Dynamic };

struct Item {
  ItemKind kind;
  const GpuMesh* mesh = nullptr;
  GLint first = 0;
  GLsizei count = 0;
  glm::mat4 model{1};
  GLuint texture = 0;
  glm::vec4 color{1};
  glm::vec2 uv_offset{0}, uv_scale{1};
  Blend blend = Blend::Opaque;
  bool lit = true, fog = true, double_sided = false;
  int queue = Material::k_transparent_queue;
  int order = 0;
  float depth = 0;
  std::uint64_t serial = 0;
  std::uint32_t seq = 0;  // collection order, the last word of every sort (std::sort needs no buffer)
};

class GlRenderer final : public RenderBackend {
 public:
  explicit GlRenderer(Platform& platform) : platform_(platform) {}
  ~GlRenderer() override;

  bool init(std::string* error);
  std::string name() const override { return "gl:" + renderer_name_; }
  bool draws() const override { return true; }
  bool render(RenderSystem& scene, Image* capture) override;
  void set_finish_frames(bool f) override { finish_ = f; }

 private:
  GLuint compile(GLenum type, const char* src, std::string* error);
  const GpuMesh* upload(const MeshPtr& mesh);
  GLuint texture_id(RenderSystem& scene, std::string_view name);
  GLuint upload(const TexturePtr& tex);
  void draw_camera(RenderSystem& scene, CameraComponent& cam, glm::ivec2 size);
  void collect(RenderSystem& scene, CameraComponent& cam, const math::Camera& lens);
  void add_particles(RenderSystem& scene, const ParticleSystem& ps, const math::Camera& lens);
  void add_text(RenderSystem& scene, const TextMesh& t, const math::Camera& lens);
  // One quad as two triangles, corners a b c d in order, with their texture corners.
  void push_quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n, glm::vec2 ua, glm::vec2 ub,
                 glm::vec2 uc, glm::vec2 ud, glm::vec4 colour);
  // Laid-out glyphs moved by `offset`, facing the viewer, in white (the item's colour tints them).
  void push_glyphs(const std::vector<GlyphQuad>& glyphs, glm::vec2 offset);
  void draw(const Item& it);
  void upload_dynamic();
  void begin_pass(RenderSystem& scene, const math::Camera& lens, glm::ivec2 size, bool upload = true);
  void draw_sorted();
  // The 2D pass: the UI system's draw list, view by view, one draw call a batch, over the scene
  // without depth.
  void draw_ui(RenderSystem& scene, glm::ivec2 size);
  void collect_garbage();

  Platform& platform_;
  gl::Api gl_;
  std::string renderer_name_;
  GLuint program_ = 0;
  struct {
    GLint model, view, proj, normal_matrix, uv_offset, uv_scale, texture, color, lit, light_dir, light_color,
        ambient, fog, fog_color, fog_range;
  } u_{};
  GLuint white_ = 0, dot_ = 0;
  GLuint dyn_vao_ = 0, dyn_vbo_ = 0;
  std::size_t dyn_capacity_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::vector<Item> opaque_, sorted_;
  std::vector<Vertex> dynamic_;
  std::vector<CameraComponent*> cameras_;
  ui::DrawListBuilder ui_builder_;
  ui::DrawList ui_list_;
  std::uint64_t frames_ = 0;
  RenderStats* stats_ = nullptr;
  bool depth_enabled_ = true;
  bool fog_on_ = false;
  bool finish_ = false;
  glm::vec3 fog_color_{0};
};

GlRenderer::~GlRenderer() {
  if (!platform_.has_gl_context()) return;
  for (auto& [k, m] : meshes_) {
    gl_.DeleteVertexArrays(1, &m.vao);
    gl_.DeleteBuffers(1, &m.vbo);
    gl_.DeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, t] : textures_) gl_.DeleteTextures(1, &t.id);
  GLuint own[] = {white_, dot_};
  gl_.DeleteTextures(2, own);
  gl_.DeleteVertexArrays(1, &dyn_vao_);
  gl_.DeleteBuffers(1, &dyn_vbo_);
  gl_.DeleteProgram(program_);
}

GLuint GlRenderer::compile(GLenum type, const char* src, std::string* error) {
  GLuint s = gl_.CreateShader(type);
  gl_.ShaderSource(s, 1, &src, nullptr);
  gl_.CompileShader(s);
  GLint ok = 0;
  gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl_.GetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader does not compile: ") + log;
    gl_.DeleteShader(s);
    return 0;
  }
  return s;
}

bool GlRenderer::init(std::string* error) {
  if (!platform_.has_gl_context()) {
    if (error) *error = "the platform has no OpenGL ES context";
    return false;
  }
#define BRINEWAKE_GL_LOAD(type, name)                                                         \
  gl_.name = reinterpret_cast<type>(platform_.gl_proc_address("gl" #name));                  \
  if (gl_.name == nullptr) {                                                                  \
    if (error) *error = "the GL driver lacks gl" #name;                                       \
    return false;                                                                             \
  }
  BRINEWAKE_GL_FUNCTIONS(BRINEWAKE_GL_LOAD)
#undef BRINEWAKE_GL_LOAD
  const auto* r = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
  const auto* v = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
  renderer_name_ = std::string(r ? r : "?") + " (" + (v ? v : "?") + ")";

  GLuint vs = compile(GL_VERTEX_SHADER, k_vertex_shader, error);
  if (vs == 0) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, k_fragment_shader, error);
  if (fs == 0) {
    gl_.DeleteShader(vs);
    return false;
  }
  program_ = gl_.CreateProgram();
  gl_.AttachShader(program_, vs);
  gl_.AttachShader(program_, fs);
  gl_.LinkProgram(program_);
  gl_.DeleteShader(vs);
  gl_.DeleteShader(fs);
  GLint ok = 0;
  gl_.GetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl_.GetProgramInfoLog(program_, sizeof log, nullptr, log);
    if (error) *error = std::string("shaders do not link: ") + log;
    return false;
  }
  auto loc = [&](const char* n) { return gl_.GetUniformLocation(program_, n); };
  u_ = {loc("u_model"),     loc("u_view"),      loc("u_proj"),        loc("u_normal_matrix"), loc("u_uv_offset"),
        loc("u_uv_scale"),  loc("u_texture"),   loc("u_color"),       loc("u_lit"),           loc("u_light_dir"),
        loc("u_light_color"), loc("u_ambient"), loc("u_fog"),         loc("u_fog_color"),     loc("u_fog_range")};

  auto white = Texture::generate("white", 1, 1, [](float, float) { return glm::vec4(1); });
  white_ = upload(white);
  auto dot = Texture::generate("particle", 64, 64, [](float u, float v) {
    float d = glm::length(glm::vec2(u, v) * 2.0f - 1.0f);
    float a = std::clamp(1.0f - d, 0.0f, 1.0f);
    return glm::vec4(1, 1, 1, a * a * (3 - 2 * a));
  });
  dot->repeat = false;
  dot_ = upload(dot);

  gl_.GenVertexArrays(1, &dyn_vao_);
  gl_.GenBuffers(1, &dyn_vbo_);
  gl_.BindVertexArray(dyn_vao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, dyn_vbo_);
  for (GLuint a = 0; a < 4; ++a) gl_.EnableVertexAttribArray(a);
  gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
  gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  gl_.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  gl_.BindVertexArray(0);
  return true;
}

const GpuMesh* GlRenderer::upload(const MeshPtr& mesh) {
  if (!mesh || mesh->positions.empty()) return nullptr;
  GpuMesh& g = meshes_[mesh.get()];
  if (g.vao != 0 && g.version == mesh->version() && g.source.lock() == mesh) return &g;
  if (!mesh->valid()) return nullptr;
  if (g.vao == 0) {
    gl_.GenVertexArrays(1, &g.vao);
    gl_.GenBuffers(1, &g.vbo);
    gl_.GenBuffers(1, &g.ibo);
  }
  g.source = mesh;
  g.version = mesh->version();
  std::vector<glm::vec3> normals = mesh->normals;
  if (normals.size() != mesh->positions.size()) {
    Mesh copy = *mesh;
    copy.recalculate_normals();
    normals = copy.normals;
  }
  std::vector<Vertex> v(mesh->positions.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = {mesh->positions[i], normals[i], mesh->uvs.empty() ? glm::vec2(0) : mesh->uvs[i],
            mesh->colors.empty() ? glm::vec4(1) : mesh->colors[i]};
  gl_.BindVertexArray(g.vao);
  gl_.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  for (GLuint a = 0; a < 4; ++a) gl_.EnableVertexAttribArray(a);
  gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
  gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  gl_.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  g.indexed = !mesh->indices.empty();
  if (g.indexed) {
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                   mesh->indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<GLsizei>(mesh->indices.size());
  } else {
    g.count = static_cast<GLsizei>(mesh->positions.size());
  }
  gl_.BindVertexArray(0);
  return &g;
}

GLuint GlRenderer::upload(const TexturePtr& tex) {
  if (!tex || !tex->valid()) return 0;
  GpuTexture& g = textures_[tex.get()];
  if (g.id != 0 && g.version == tex->version() && g.source.lock() == tex) return g.id;
  if (g.id == 0) gl_.GenTextures(1, &g.id);
  g.source = tex;
  g.version = tex->version();
  gl_.BindTexture(GL_TEXTURE_2D, g.id);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->rgba.data());
  GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (tex->smooth) {
    gl_.GenerateMipmap(GL_TEXTURE_2D);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return g.id;
}

GLuint GlRenderer::texture_id(RenderSystem& scene, std::string_view name) {
  if (name.empty()) return white_;
  GLuint id = upload(scene.texture(name));
  return id != 0 ? id : white_;
}

void GlRenderer::collect(RenderSystem& scene, CameraComponent& cam, const math::Camera& lens) {
  opaque_.clear();
  sorted_.clear();
  dynamic_.clear();
  bool paint = lens.orthographic;  // UI cameras paint in order
  glm::vec3 eye = lens.position, fwd = lens.forward();
  auto depth_of = [&](const glm::vec3& p) { return glm::dot(p - eye, fwd); };

  for (MeshRenderer* r : scene.renderers()) {
    if (!cam.sees_layer(r->object().layer())) continue;
    const GpuMesh* g = upload(r->mesh());
    if (g == nullptr) continue;
    const Material& m = *r->shared_material();
    Item it{ItemKind::Mesh};
    it.mesh = g;
    it.model = r->transform().world_matrix();
    it.texture = texture_id(scene, m.texture);
    it.color = m.color;
    it.uv_offset = m.texture_offset;
    it.uv_scale = m.texture_scale;
    it.blend = m.blend;
    it.queue = m.queue();
    it.lit = m.lit;
    it.fog = m.fog;
    it.double_sided = m.double_sided;
    it.order = r->sorting_order();
    it.depth = depth_of(glm::vec3(it.model[3]));
    it.serial = r->serial;
    it.seq = static_cast<std::uint32_t>(opaque_.size() + sorted_.size());
    if (paint || m.transparent()) sorted_.push_back(it);
    else opaque_.push_back(it);
  }
  for (ParticleSystem* ps : scene.particle_systems())
    if (ps->particle_count() > 0 && cam.sees_layer(ps->object().layer())) add_particles(scene, *ps, lens);
  if (!scene.texts().empty() && scene.font() != nullptr)
    for (TextMesh* t : scene.texts())
      if (!t->text().empty() && cam.sees_layer(t->object().layer())) add_text(scene, *t, lens);
}

void GlRenderer::add_particles(RenderSystem& scene, const ParticleSystem& ps, const math::Camera& lens) {
  const ParticleSystemDesc& d = ps.desc();
  glm::vec3 right = lens.rotation * glm::vec3(1, 0, 0), up = lens.rotation * glm::vec3(0, 1, 0);
  glm::vec3 to_eye = -lens.forward();
  bool local = d.space == ParticleSpace::Local;
  glm::mat4 m = local ? ps.transform().world_matrix() : glm::mat4(1);
  auto first = static_cast<GLint>(dynamic_.size());
  const Particle* p = ps.particles();
  for (int i = 0; i < ps.particle_count(); ++i) {
    glm::vec3 c = local ? glm::vec3(m * glm::vec4(p[i].position, 1)) : p[i].position;
    float h = ps.size_of(p[i]) * 0.5f;
    glm::vec4 col = ps.color_of(p[i]);
    glm::vec3 a = c - right * h - up * h, b = c - right * h + up * h, e = c + right * h + up * h,
              f = c + right * h - up * h;
    push_quad(a, b, e, f, to_eye, {0, 0}, {0, 1}, {1, 1}, {1, 0}, col);
  }
  Item it{ItemKind::Dynamic};
  it.first = first;
  it.count = static_cast<GLsizei>(dynamic_.size()) - first;
  it.texture = d.texture.empty() ? dot_ : texture_id(scene, d.texture);
  it.blend = d.blend == Blend::Opaque ? Blend::Alpha : d.blend;
  it.lit = false;
  it.double_sided = true;
  it.order = d.sorting_order;
  it.queue = ps.render_queue();
  it.depth = glm::dot(ps.transform().position() - lens.position, lens.forward());
  if (stats_) stats_->particles += ps.particle_count();
  it.seq = static_cast<std::uint32_t>(opaque_.size() + sorted_.size());
  sorted_.push_back(it);
}

void GlRenderer::push_quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n, glm::vec2 ua,
                           glm::vec2 ub, glm::vec2 uc, glm::vec2 ud, glm::vec4 colour) {
  dynamic_.push_back({a, n, ua, colour});
  dynamic_.push_back({b, n, ub, colour});
  dynamic_.push_back({c, n, uc, colour});
  dynamic_.push_back({a, n, ua, colour});
  dynamic_.push_back({c, n, uc, colour});
  dynamic_.push_back({d, n, ud, colour});
}

void GlRenderer::push_glyphs(const std::vector<GlyphQuad>& glyphs, glm::vec2 offset) {
  for (const GlyphQuad& q : glyphs) {
    glm::vec2 lo = offset + q.lo, hi = offset + q.hi;
    push_quad({lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}, {0, 0, -1}, q.uv_lo,
              {q.uv_lo.x, q.uv_hi.y}, q.uv_hi, {q.uv_hi.x, q.uv_lo.y}, glm::vec4(1));
  }
}

void GlRenderer::add_text(RenderSystem& scene, const TextMesh& t, const math::Camera& lens) {
  const Font& font = *scene.font();
  const auto& glyphs = t.glyphs(font);
  if (glyphs.empty()) return;
  auto first = static_cast<GLint>(dynamic_.size());
  push_glyphs(glyphs, {0, 0});
  Item it{ItemKind::Dynamic};
  it.first = first;
  it.count = static_cast<GLsizei>(dynamic_.size()) - first;
  it.model = t.transform().world_matrix();
  it.texture = upload(font.atlas());
  it.color = t.color();
  it.blend = Blend::Alpha;
  it.lit = false;
  it.fog = false;
  it.double_sided = true;
  it.order = t.sorting_order();
  it.depth = glm::dot(t.transform().position() - lens.position, lens.forward());
  if (stats_) stats_->glyphs += static_cast<int>(glyphs.size());
  it.seq = static_cast<std::uint32_t>(opaque_.size() + sorted_.size());
  sorted_.push_back(it);
}

void GlRenderer::draw(const Item& it) {
  gl_.UniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(it.model));
  glm::mat3 nm = glm::inverseTranspose(glm::mat3(it.model));
  gl_.UniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, glm::value_ptr(nm));
  gl_.Uniform2f(u_.uv_offset, it.uv_offset.x, it.uv_offset.y);
  gl_.Uniform2f(u_.uv_scale, it.uv_scale.x, it.uv_scale.y);
  gl_.Uniform4f(u_.color, it.color.r, it.color.g, it.color.b, it.color.a);
  gl_.Uniform1i(u_.lit, it.lit ? 1 : 0);
  gl_.Uniform1i(u_.fog, it.fog && fog_on_ ? 1 : 0);
  // Added light fades to nothing in the fog rather than to the fog's colour.
  glm::vec3 fc = it.blend == Blend::Additive ? glm::vec3(0) : fog_color_;
  gl_.Uniform3f(u_.fog_color, fc.r, fc.g, fc.b);
  gl_.BindTexture(GL_TEXTURE_2D, it.texture);
  if (it.double_sided) gl_.Disable(GL_CULL_FACE);
  else gl_.Enable(GL_CULL_FACE);
  if (it.blend == Blend::Opaque) {
    gl_.Disable(GL_BLEND);
    gl_.DepthMask(depth_enabled_ ? GL_TRUE : GL_FALSE);
  } else {
    gl_.Enable(GL_BLEND);
    gl_.BlendFunc(GL_SRC_ALPHA, it.blend == Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
  }
  if (it.kind == ItemKind::Mesh) {
    gl_.BindVertexArray(it.mesh->vao);
    if (it.mesh->indexed) gl_.DrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    else gl_.DrawArrays(GL_TRIANGLES, 0, it.mesh->count);
    if (stats_) stats_->triangles += it.mesh->count / 3;
  } else {
    gl_.BindVertexArray(dyn_vao_);
    gl_.DrawArrays(GL_TRIANGLES, it.first, it.count);
    if (stats_) stats_->triangles += it.count / 3;
  }
  if (stats_) ++stats_->draw_calls;
}

void GlRenderer::begin_pass(RenderSystem& scene, const math::Camera& lens, glm::ivec2 size, bool upload) {
  float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
  glm::mat4 view = lens.view_matrix(), proj = lens.projection_matrix(aspect);
  gl_.UseProgram(program_);
  gl_.UniformMatrix4fv(u_.view, 1, GL_FALSE, glm::value_ptr(view));
  gl_.UniformMatrix4fv(u_.proj, 1, GL_FALSE, glm::value_ptr(proj));
  gl_.Uniform1i(u_.texture, 0);
  gl_.ActiveTexture(GL_TEXTURE0);
  const Environment& env = scene.environment();
  glm::vec3 ld{0, -1, 0}, lc{0};
  if (!scene.lights().empty()) {
    const Light* l = scene.lights().front();
    ld = l->direction();
    lc = l->desc.color * l->desc.intensity;
  }
  gl_.Uniform3f(u_.light_dir, ld.x, ld.y, ld.z);
  gl_.Uniform3f(u_.light_color, lc.r, lc.g, lc.b);
  gl_.Uniform3f(u_.ambient, env.ambient.r, env.ambient.g, env.ambient.b);
  fog_on_ = env.fog && !lens.orthographic;
  fog_color_ = env.fog_color;
  gl_.Uniform2f(u_.fog_range, env.fog_start, env.fog_end);
  depth_enabled_ = !lens.orthographic;
  if (depth_enabled_) gl_.Enable(GL_DEPTH_TEST);
  else gl_.Disable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LEQUAL);
  if (upload) upload_dynamic();
}

void GlRenderer::upload_dynamic() {
  if (dynamic_.empty()) return;
  gl_.BindBuffer(GL_ARRAY_BUFFER, dyn_vbo_);
  std::size_t bytes = dynamic_.size() * sizeof(Vertex);
  if (bytes > dyn_capacity_) dyn_capacity_ = std::max(bytes, dyn_capacity_ * 2);
  // Orphaned each time, so the driver need not wait for the last pass's draws.
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dyn_capacity_), nullptr, GL_STREAM_DRAW);
  gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dynamic_.data());
}

void GlRenderer::draw_sorted() {
  // Back to front within a sorting order; equal depths (UI widgets on one plane) in the order
  // their renderers were made.
  std::sort(sorted_.begin(), sorted_.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.serial != b.serial) return a.serial < b.serial;
    return a.seq < b.seq;
  });
  for (const Item& it : sorted_) draw(it);
  gl_.BindVertexArray(0);
  gl_.DepthMask(GL_TRUE);
}

void GlRenderer::draw_camera(RenderSystem& scene, CameraComponent& cam, glm::ivec2 size) {
  math::Camera lens = cam.render_camera();
  const CameraDesc& d = cam.desc();
  if (d.clear == ClearFlags::Color) {
    gl_.ClearColor(d.clear_color.r, d.clear_color.g, d.clear_color.b, d.clear_color.a);
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (d.clear == ClearFlags::DepthOnly) {
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
  }
  collect(scene, cam, lens);
  if (opaque_.empty() && sorted_.empty()) return;
  begin_pass(scene, lens, size);
  // Nearest first, so that hidden surfaces fail the depth test early.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.seq < b.seq;
  });
  for (const Item& it : opaque_) draw(it);
  draw_sorted();
}

void GlRenderer::draw_ui(RenderSystem& scene, glm::ivec2 size) {
  auto* uis = scene.world().system<ui::UiSystem>();
  if (uis == nullptr) return;
  ui_builder_.build(*uis, &scene, ui_list_);
  const ui::DrawStats& st = ui_list_.stats();
  if (stats_) {
    stats_->widgets += st.widgets;
    stats_->glyphs += st.glyphs;
    stats_->particles += st.particles;
  }
  if (ui_list_.vertices().empty()) return;
  dynamic_.clear();
  for (const ui::DrawVertex& v : ui_list_.vertices()) dynamic_.push_back({v.pos, {0, 0, -1}, v.uv, v.colour});
  const Font* font = scene.font();
  bool uploaded = false;
  for (const ui::DrawView& view : ui_list_.views()) {
    if (view.batch_count == 0) continue;
    begin_pass(scene, view.lens, size, !uploaded);
    uploaded = true;
    glm::mat4 identity{1};
    glm::mat3 nm{1};
    gl_.UniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(identity));
    gl_.UniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, glm::value_ptr(nm));
    gl_.Uniform2f(u_.uv_offset, 0, 0);
    gl_.Uniform2f(u_.uv_scale, 1, 1);
    gl_.Uniform4f(u_.color, 1, 1, 1, 1);
    gl_.Uniform1i(u_.lit, 0);
    gl_.Uniform1i(u_.fog, 0);
    gl_.Disable(GL_CULL_FACE);
    gl_.DepthMask(GL_FALSE);
    gl_.Enable(GL_BLEND);
    gl_.BindVertexArray(dyn_vao_);
    const ui::DrawBatch* batches = ui_list_.view_batches(view);
    for (std::uint32_t i = 0; i < view.batch_count; ++i) {
      const ui::DrawBatch& b = batches[i];
      GLuint tex = white_;
      switch (b.texture) {
        case ui::DrawTexture::White: break;
        case ui::DrawTexture::Dot: tex = dot_; break;
        case ui::DrawTexture::Font:
          if (font != nullptr) tex = upload(font->atlas());
          break;
        case ui::DrawTexture::Named: tex = texture_id(scene, b.texture_name); break;
      }
      gl_.BindTexture(GL_TEXTURE_2D, tex);
      gl_.BlendFunc(GL_SRC_ALPHA, b.blend == Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      gl_.DrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
      if (stats_) {
        ++stats_->draw_calls;
        stats_->triangles += static_cast<int>(b.count / 3);
      }
    }
    gl_.BindVertexArray(0);
    gl_.DepthMask(GL_TRUE);
  }
}

void GlRenderer::collect_garbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      gl_.DeleteVertexArrays(1, &it->second.vao);
      gl_.DeleteBuffers(1, &it->second.vbo);
      gl_.DeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired() && it->second.id != white_ && it->second.id != dot_) {
      gl_.DeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

bool GlRenderer::render(RenderSystem& scene, Image* capture) {
  stats_ = &scene.stats();
  glm::ivec2 size = platform_.drawable_size();
  if (size.x <= 0 || size.y <= 0) return false;
  gl_.Viewport(0, 0, size.x, size.y);
  gl_.FrontFace(GL_CW);  // the game's fronts are clockwise; the view's flip of z keeps that on screen
  gl_.CullFace(GL_BACK);
  gl_.Enable(GL_CULL_FACE);

  cameras_.assign(scene.cameras().begin(), scene.cameras().end());
  std::sort(cameras_.begin(), cameras_.end(), [](const CameraComponent* a, const CameraComponent* b) {
    return a->desc().depth != b->desc().depth ? a->desc().depth < b->desc().depth : a->slot < b->slot;
  });
  if (cameras_.empty() || cameras_.front()->desc().clear != ClearFlags::Color) {
    gl_.ClearColor(0, 0, 0, 1);
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (CameraComponent* c : cameras_) {
    draw_camera(scene, *c, size);
    ++stats_->cameras;
  }
  draw_ui(scene, size);

  bool captured = false;
  if (capture != nullptr) {
    capture->width = size.x;
    capture->height = size.y;
    std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(size.y));
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    capture->rgba.resize(raw.size());
    for (int y = 0; y < size.y; ++y)
      std::memcpy(capture->rgba.data() + static_cast<std::size_t>(y) * row,
                  raw.data() + static_cast<std::size_t>(size.y - 1 - y) * row, row);
    captured = gl_.GetError() == GL_NO_ERROR;
  }
  if (finish_) gl_.Finish();
  platform_.present();
  if (++frames_ % 600 == 0) collect_garbage();
  stats_ = nullptr;
  return captured;
}

}  // namespace

std::unique_ptr<RenderBackend> make_gl_renderer(Platform& platform, std::string* error) {
  auto r = std::make_unique<GlRenderer>(platform);
  if (!r->init(error)) return nullptr;
  return r;
}

}  // namespace engine
