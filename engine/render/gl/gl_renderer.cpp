/*
 * Draws a scene's cameras and then the UI through OpenGL ES 3, behind the RenderBackend interface.
 * For each camera, collect turns renderers, particles and texts into Item records in four lists,
 * begin_pass fixes camera, light and fog and uploads the vertices made for the pass, and the lists
 * go through draw, which picks a shader program by feature bits. Uploaded meshes and textures are
 * cached by source pointer and renewed when their version changes. collect must finish before
 * begin_pass, and begin_pass must run before a program is used. The methods share the bound
 * program, the target framebuffer and the pass serial.
 */
#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <bit>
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

// One source for every program; each program is built with the features its surfaces need
// (LIT, FOG, LAYER_ADD, LAYER_OVER) defined, so a surface pays for what it uses and no more.
const char* k_vertex_shader = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform vec2 u_uv_offset;
uniform vec2 u_uv_scale;
uniform int u_far;
out vec2 v_uv;
out vec4 v_color;
#ifdef LIT
uniform mat3 u_normal_matrix;
out vec3 v_normal;
#endif
#ifdef FOG
out vec3 v_eye;
#endif
#ifdef LAYER
uniform mat4 u_layer_from_world;  // into the overlay's own space
uniform mat4 u_layer_uv;          // from there to its texture coordinates
uniform int u_layer_from_eye;
uniform vec3 u_layer_eye;         // the camera, in the overlay's space
uniform vec4 u_layer_plane;       // its plane there: normal and distance
out vec3 v_layer_uv;              // homogeneous: divided per fragment
#endif
void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
  vec4 eye = u_view * world;
  gl_Position = u_proj * eye;
  // A backdrop lies on the far plane, behind everything else; a see-through surface drawn over
  // its backing just in front of it, so that it hides the backdrop and nothing else.
  if (u_far == 1) gl_Position.z = gl_Position.w;
  else if (u_far == 2) gl_Position.z = gl_Position.w * 0.999999;
  v_uv = a_uv * u_uv_scale + u_uv_offset;
  v_color = a_color;
#ifdef LIT
  v_normal = u_normal_matrix * a_normal;
#endif
#ifdef FOG
  v_eye = eye.xyz;
#endif
#ifdef LAYER
  vec3 l = (u_layer_from_world * world).xyz;
  if (u_layer_from_eye == 1) {
    // Where the view ray through this point meets the overlay's plane, times s: linear in the
    // point, so it interpolates exactly across the triangle.
    float s = dot(u_layer_plane.xyz, l - u_layer_eye);
    vec3 hs = u_layer_eye * s + (l - u_layer_eye) * (u_layer_plane.w - dot(u_layer_plane.xyz, u_layer_eye));
    v_layer_uv = vec3((u_layer_uv * vec4(hs, s)).xy, s);
  } else {
    v_layer_uv = vec3((u_layer_uv * vec4(l, 1.0)).xy, 1.0);
  }
#endif
}
)";

const char* k_fragment_shader = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec4 u_color;
// 0: as it is; 1: premultiplied by its alpha, for blending over what lies behind; 2: laid over
// u_backing and opaque.
uniform int u_out;
uniform vec3 u_backing;
#ifdef LIT
in vec3 v_normal;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
#endif
#ifdef FOG
in vec3 v_eye;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
#endif
#ifdef LAYER
in vec3 v_layer_uv;
uniform sampler2D u_layer_texture;
uniform vec4 u_layer_color;
uniform vec2 u_layer_offset;
uniform vec2 u_layer_scale;
uniform vec4 u_layer_span;  // the texture coordinates its mesh covers: min, max
uniform int u_layer_fog;
#endif
out vec4 o_color;
#ifdef COPY
void main() { o_color = texture(u_texture, v_uv); }
#else
void main() {
  vec4 c = texture(u_texture, v_uv) * v_color * u_color;
#ifdef LIT
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -u_light_dir), 0.0);
  c.rgb *= u_ambient + u_light_color * diffuse;
#endif
  float fog = 0.0;
#ifdef FOG
  // Per fragment: a large sea triangle's corners are far away even where it passes the camera.
  fog = clamp((length(v_eye) - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
  c.rgb = mix(c.rgb, u_fog_color, fog);
#endif
  vec3 added = vec3(0.0);
#ifdef LAYER
  vec2 luv = v_layer_uv.xy / v_layer_uv.z;
  vec4 l = texture(u_layer_texture, luv * u_layer_scale + u_layer_offset) * u_layer_color;
  bool inside = all(greaterThanEqual(luv, u_layer_span.xy)) && all(lessThanEqual(luv, u_layer_span.zw));
  float k = inside ? l.a : 0.0;
  float lf = u_layer_fog == 1 ? fog : 0.0;
#ifdef LAYER_ADD
  // Added light fades to nothing in the fog, and comes on top of the blend.
  added = l.rgb * (k * (1.0 - lf));
#else
#ifdef FOG
  l.rgb = mix(l.rgb, u_fog_color, lf);
#endif
  c.rgb = mix(c.rgb, l.rgb, k);
#endif
#endif
  if (u_out == 2) o_color = vec4(mix(u_backing, c.rgb, c.a) + added, 1.0);
  else if (u_out == 1) o_color = vec4(c.rgb * c.a + added, c.a);
  else o_color = vec4(c.rgb + added, c.a);
}
#endif
)";

// The one vertex layout for meshes, particles, glyphs, the UI and the screen quad. The fields
// match attribute locations 0 to 3 of the vertex shader.
struct Vertex {
  glm::vec3 pos;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
};
// 12 + 12 + 8 + 16 bytes: there is no padding, so an array of these goes to a vertex buffer as it
// lies in memory.
static_assert(sizeof(Vertex) == 48);

// A mesh's buffers on the GPU. The weak source lets the mesh die while the entry lives; upload
// compares it and the version to tell whether the buffers still hold the mesh asked for.
struct GpuMesh {
  std::weak_ptr<Mesh> source;
  std::uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  // Indices when indexed, else vertices.
  GLsizei count = 0;
  bool indexed = true;
};

// The same for a texture; id 0 means nothing has been uploaded yet.
struct GpuTexture {
  std::weak_ptr<Texture> source;
  std::uint64_t version = 0;
  GLuint id = 0;
};

// Mesh draws from buffers of its own; Dynamic draws count vertices from first on, out of those
// rebuilt for the pass.
enum class ItemKind { Mesh, Dynamic };

// Shading features; each set is a program of its own.
enum Feature : unsigned { k_lit = 1, k_fog = 2, k_layer_add = 4, k_layer_over = 8, k_copy = 16 };
// Five feature bits give 2^5 = 32 combinations, and a set's value is its index in programs_. A
// sixth bit would need 64 here and a wider used_, which holds one bit per set.
constexpr unsigned k_feature_sets = 32;

// An overlay as one draw sees it: its texture laid from the surface's world position.
struct LayerDraw {
  GLuint texture = 0;
  glm::vec4 color{1};
  glm::vec2 offset{0}, scale{1};
  glm::mat4 from_world{1}, uv{1};
  glm::vec3 eye{0};
  // Unit normal in xyz, distance from the origin in w: a point q of the plane has dot(xyz, q) = w.
  glm::vec4 plane{0};
  // Smallest texture coordinates in xy, largest in zw, before offset and scale; outside them the
  // overlay does not show.
  glm::vec4 span{0};
  bool from_eye = false, fog = false, additive = true;
};

// Everything draw needs for one surface. It points into meshes_ or names a range of dynamic_, so
// it is good only for the pass it was collected for.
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
  // backdrop puts the surface on the far plane; backed means see-through, but with a colour to
  // stand on where the camera drew nothing. collect leaves both false under orthographic cameras.
  bool lit = true, fog = true, double_sided = false, backdrop = false, backed = false;
  bool particles = false;  // drawn at half size when the camera has depth (see draw_particles_halved)
  glm::vec3 backing{0};
  // An index rather than a pointer, as layers_ may reallocate while collect adds to it; -1 is no
  // overlay.
  int layer = -1;  // into the frame's overlays
  int queue = Material::k_transparent_queue;
  int order = 0;
  // Distance from the camera along its view direction, measured at the object's origin.
  float depth = 0;
  std::uint64_t serial = 0;
  std::uint32_t seq = 0;  // collection order, the last word of every sort (std::sort needs no buffer)
};

// Owns the GL objects it makes and needs their context to be current whenever a method calls GL.
// init must succeed before render; stats_ and log_ are borrowed from the scene given to render.
class GlRenderer final : public RenderBackend {
 public:
  explicit GlRenderer(Platform& platform) : platform_(platform) {}
  ~GlRenderer() override;

  bool init(std::string* error);
  // The bound vertex array reads the bound buffer as Vertex records.
  void point_attributes();
  // The plain program, drawing what it is given as it is, its texture scaled by uv_scale.
  // With `copy`, the texture's colour only, which a rasteriser without a GPU copies fastest.
  void use_plain(glm::vec2 uv_scale, glm::vec2 uv_offset = glm::vec2(0), bool copy = false);
  std::string name() const override { return "gl:" + renderer_name_; }
  bool draws() const override { return true; }
  bool render(RenderSystem& scene, Image* capture) override;
  void set_finish_frames(bool f) override { finish_ = f; }
  void set_scene_scale(float s) override { scene_scale_ = s; }

 private:
  // A linked program with its uniform locations, looked up once after linking. failed is kept
  // apart from id 0 so that a program that would not build is not compiled again at each draw.
  struct Program {
    GLuint id = 0;
    bool failed = false;
    std::uint64_t pass = 0;  // the pass whose camera and light it holds
    GLint model, view, proj, normal_matrix, uv_offset, uv_scale, at_far, texture, color, out, backing, light_dir,
        light_color, ambient, fog_color, fog_range, layer_from_world, layer_uv, layer_from_eye, layer_eye,
        layer_plane, layer_texture, layer_color, layer_offset, layer_scale, layer_span, layer_fog;
  };

  GLuint compile(GLenum type, unsigned features, const char* src, std::string* error);
  bool build(unsigned features, std::string* error);
  // The program for a set of features, made on first use; the plain one if that fails.
  Program& use(unsigned features);
  // Finds the overlays active surfaces carry this frame, so that they are not drawn alone.
  void claim_overlays(RenderSystem& scene);
  int add_layer(RenderSystem& scene, const Overlay& o, const math::Camera& lens);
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
  enum class Out { Plain = 0, Premultiplied = 1, OverBacking = 2 };  // the shader's u_out
  void draw(const Item& it, Out out = Out::Plain);
  void draw_backed(const Item& it);
  void upload_dynamic();
  void begin_pass(RenderSystem& scene, const math::Camera& lens, glm::ivec2 size, bool upload = true);
  void draw_sorted(glm::ivec2 size);
  // The particle systems among the see-through things, drawn into the half-size buffer against
  // the picture's depth and laid over the picture; false, drawing nothing, when that buffer
  // cannot be had (the caller draws them at full size).
  bool draw_particles_halved(const std::vector<const Item*>& items, glm::ivec2 size);
  // The 2D pass: the UI system's draw list, view by view, one draw call a batch, over the scene
  // without depth.
  void draw_ui(RenderSystem& scene, glm::ivec2 size);
  void collect_garbage();

  Platform& platform_;
  gl::Api gl_;
  std::string renderer_name_;
  Program programs_[k_feature_sets];
  // The program GL has bound, to skip repeated binds. Null means unknown and forces one.
  Program* current_ = nullptr;
  unsigned used_ = 0;  // feature sets drawn with this frame, one bit each
  // Camera, light and fog range as the programs share them. A program takes them over when its own
  // pass number differs from serial, so whoever changes a value here must also raise serial.
  struct {
    glm::mat4 view{1}, proj{1};
    glm::vec3 light_dir{0, -1, 0}, light_color{0}, ambient{0};
    glm::vec2 fog_range{0};
    // Starts at 0 like Program::pass and is raised before the first draw, so a freshly built
    // program never matches and gets its values.
    std::uint64_t serial = 0;
  } pass_;
  bool stencil_ = false, stencil_warned_ = false;
  // A picture drawn apart from the screen: a colour texture and a depth (and stencil) buffer in
  // the screen's own depth format, so that depth can be copied between them. It only grows, so
  // that a picture drawn smaller for a while makes nothing new.
  struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
    // The allocated size, which can exceed the part in use; texture coordinates are scaled to
    // allow for that.
    glm::ivec2 size{0};
    bool failed = false;
  };
  // Makes `t` at least `want` in size; false (with `warning` logged once) if it cannot be made.
  bool prepare_target(Target& t, glm::ivec2 want, const char* warning);
  void delete_target(Target& t);
  // Smoke and spray at half the screen's size. A busy battle's particles cover the screen two or
  // three times over, and a rasteriser without a GPU pays for each of those pixels; soft puffs
  // drawn at half size and stretched look the same, for a quarter of the work.
  Target halved_;
  // The 3D scene at less than the screen's resolution (set_scene_scale), stretched over it.
  Target scaled_;
  float scene_scale_ = 1;
  // The scene's picture, drawn at `inner` into the scaled target, stretched over the screen
  // (`shown`, at `size`), whose depth and stencil are cleared for what follows.
  void lay_scaled(GLint shown, glm::ivec2 size, glm::ivec2 inner);
  bool into_halved_ = false;  // draws go to the half-size buffer: blend premultiplied
  // While the scene is drawn at a lower resolution this holds the scaled target's framebuffer, so
  // that the particle pass returns to the right picture; lay_scaled sets it back.
  GLint screen_fbo_ = 0;      // the framebuffer the platform shows
  GLint depth_bits_ = 0;
  GLuint quad_vao_ = 0, quad_vbo_ = 0;  // the screen, corner to corner, for laying the buffer over
  Log* log_ = nullptr;
  GLuint white_ = 0, dot_ = 0;
  GLuint dyn_vao_ = 0, dyn_vbo_ = 0;
  std::size_t dyn_capacity_ = 0;
  // Items point at values in here. unordered_map keeps element addresses on a rehash, so later
  // uploads in the same collect do not move them.
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::vector<std::uint8_t> mip_level_, mip_next_;  // the mipmap levels an upload makes, kept for the next
  std::vector<Item> opaque_, backed_, backdrops_, sorted_;
  std::vector<const Item*> halved_items_;
  std::vector<LayerDraw> layers_;
  std::vector<const MeshRenderer*> claimed_;
  // Vertices of the current camera's particles and glyphs, later those of the UI.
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

// GL names mean something only in their context, so without one there is nothing to delete.
GlRenderer::~GlRenderer() {
  if (!platform_.has_gl_context()) return;
  for (auto& [k, m] : meshes_) {
    gl_.DeleteVertexArrays(1, &m.vao);
    gl_.DeleteBuffers(1, &m.vbo);
    gl_.DeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, t] : textures_) gl_.DeleteTextures(1, &t.id);
  // Both names are in textures_ too and have just been deleted; GL ignores a name that no longer
  // exists.
  GLuint own[] = {white_, dot_};
  gl_.DeleteTextures(2, own);
  gl_.DeleteVertexArrays(1, &dyn_vao_);
  gl_.DeleteBuffers(1, &dyn_vbo_);
  gl_.DeleteVertexArrays(1, &quad_vao_);
  gl_.DeleteBuffers(1, &quad_vbo_);
  delete_target(halved_);
  delete_target(scaled_);
  for (Program& p : programs_)
    if (p.id != 0) gl_.DeleteProgram(p.id);
}

// Builds one shader stage, or returns 0 with the driver's log in error. The #version line must
// come before all other text, so it opens the generated prefix, the feature defines follow, and
// the shared source is the second string. For k_lit | k_layer_add the prefix defines LIT, LAYER
// and LAYER_ADD.
GLuint GlRenderer::compile(GLenum type, unsigned features, const char* src, std::string* error) {
  std::string defines = "#version 300 es\n";
  if (features & k_lit) defines += "#define LIT 1\n";
  if (features & k_fog) defines += "#define FOG 1\n";
  // LAYER_OVER gets no define: LAYER without LAYER_ADD takes the shader's #else branch, which lays
  // the overlay over the colour.
  if (features & (k_layer_add | k_layer_over)) defines += "#define LAYER 1\n";
  if (features & k_layer_add) defines += "#define LAYER_ADD 1\n";
  if (features & k_copy) defines += "#define COPY 1\n";
  const char* parts[] = {defines.c_str(), src};
  GLuint s = gl_.CreateShader(type);
  gl_.ShaderSource(s, 2, parts, nullptr);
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

// Compiles and links the program for a feature set into its slot. On failure the slot's id stays
// 0, which use takes as not available, and the objects made so far are deleted.
bool GlRenderer::build(unsigned features, std::string* error) {
  Program& p = programs_[features];
  GLuint vs = compile(GL_VERTEX_SHADER, features, k_vertex_shader, error);
  if (vs == 0) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, features, k_fragment_shader, error);
  if (fs == 0) {
    gl_.DeleteShader(vs);
    return false;
  }
  p.id = gl_.CreateProgram();
  gl_.AttachShader(p.id, vs);
  gl_.AttachShader(p.id, fs);
  gl_.LinkProgram(p.id);
  gl_.DeleteShader(vs);
  gl_.DeleteShader(fs);
  GLint ok = 0;
  gl_.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl_.GetProgramInfoLog(p.id, sizeof log, nullptr, log);
    if (error) *error = std::string("shaders do not link: ") + log;
    gl_.DeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  // Uniforms a feature set leaves out read -1, which GL ignores.
  auto loc = [&](const char* n) { return gl_.GetUniformLocation(p.id, n); };
  p.model = loc("u_model");
  p.view = loc("u_view");
  p.proj = loc("u_proj");
  p.normal_matrix = loc("u_normal_matrix");
  p.uv_offset = loc("u_uv_offset");
  p.uv_scale = loc("u_uv_scale");
  p.at_far = loc("u_far");
  p.texture = loc("u_texture");
  p.color = loc("u_color");
  p.out = loc("u_out");
  p.backing = loc("u_backing");
  p.light_dir = loc("u_light_dir");
  p.light_color = loc("u_light_color");
  p.ambient = loc("u_ambient");
  p.fog_color = loc("u_fog_color");
  p.fog_range = loc("u_fog_range");
  p.layer_from_world = loc("u_layer_from_world");
  p.layer_uv = loc("u_layer_uv");
  p.layer_from_eye = loc("u_layer_from_eye");
  p.layer_eye = loc("u_layer_eye");
  p.layer_plane = loc("u_layer_plane");
  p.layer_texture = loc("u_layer_texture");
  p.layer_color = loc("u_layer_color");
  p.layer_offset = loc("u_layer_offset");
  p.layer_scale = loc("u_layer_scale");
  p.layer_span = loc("u_layer_span");
  p.layer_fog = loc("u_layer_fog");
  // Sampler uniforms are stored in the program and need it bound. Unit 0 is the surface's texture
  // and unit 1 the overlay's; that never changes, so it is set once here.
  gl_.UseProgram(p.id);
  gl_.Uniform1i(p.texture, 0);
  gl_.Uniform1i(p.layer_texture, 1);
  // The bind above went around the cache, so the cache is marked unknown and use binds again.
  current_ = nullptr;
  return true;
}

// Binds the program for a feature set, building it on first demand, and brings its camera and
// light up to date if the pass has moved on. Set uniforms through the returned reference before
// the next call of use, since glUniform goes to whatever program is bound.
GlRenderer::Program& GlRenderer::use(unsigned features) {
  Program* p = &programs_[features];
  if (p->id == 0 && !p->failed) {
    std::string error;
    if (!build(features, &error)) {
      // Remembered, so this is logged once and later draws with these features go straight to the
      // plain program.
      p->failed = true;
      if (log_) log_->error("render: the shading for features " + std::to_string(features) + " failed, drawn plain: " + error);
    }
  }
  if (p->id == 0) {
    features = 0;
    p = &programs_[0];
  }
  used_ |= 1u << features;
  if (current_ != p) {
    gl_.UseProgram(p->id);
    current_ = p;
  }
  // Sent once per program and pass: of ten items that share a program, the first sends the
  // matrices and nine skip this.
  if (p->pass != pass_.serial) {
    p->pass = pass_.serial;
    gl_.UniformMatrix4fv(p->view, 1, GL_FALSE, glm::value_ptr(pass_.view));
    gl_.UniformMatrix4fv(p->proj, 1, GL_FALSE, glm::value_ptr(pass_.proj));
    gl_.Uniform3f(p->light_dir, pass_.light_dir.x, pass_.light_dir.y, pass_.light_dir.z);
    gl_.Uniform3f(p->light_color, pass_.light_color.r, pass_.light_color.g, pass_.light_color.b);
    gl_.Uniform3f(p->ambient, pass_.ambient.r, pass_.ambient.g, pass_.ambient.b);
    gl_.Uniform2f(p->fog_range, pass_.fog_range.x, pass_.fog_range.y);
  }
  return *p;
}

// Loads the GL functions, reads what the framebuffer offers and makes the objects that frames
// share. The functions come first, since all that follows calls through gl_.
bool GlRenderer::init(std::string* error) {
  if (!platform_.has_gl_context()) {
    if (error) *error = "the platform has no OpenGL ES context";
    return false;
  }
// Fills one pointer and returns from init if the driver lacks the function. The two literals join
// into one: for Clear the platform is asked for "glClear".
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
  GLint stencil_bits = 0;
  // These bits decide whether draw_backed can use the stencil and which depth format
  // prepare_target asks for.
  gl_.GetIntegerv(GL_STENCIL_BITS, &stencil_bits);
  stencil_ = stencil_bits > 0;
  gl_.GetIntegerv(GL_DEPTH_BITS, &depth_bits_);
  // The plain program must build; the others are made when a surface first needs them.
  if (!build(0, error)) return false;

  // White times a tint is the tint, so untextured surfaces need no program of their own.
  auto white = Texture::generate("white", 1, 1, [](float, float) { return glm::vec4(1); });
  white_ = upload(white);
  auto dot = Texture::generate("particle", 64, 64, [](float u, float v) {
    // d is 0 at the centre and 1 at the middle of each side; a falls the other way and is
    // smoothed. At a = 0.5 the alpha is 0.25 * 2 = 0.5, at a = 0.25 it is 0.0625 * 2.5 = 0.156.
    // Corners have d above 1 and clamp to nothing.
    float d = glm::length(glm::vec2(u, v) * 2.0f - 1.0f);
    float a = std::clamp(1.0f - d, 0.0f, 1.0f);
    return glm::vec4(1, 1, 1, a * a * (3 - 2 * a));
  });
  // Must be set before the upload reads it. Repeating would let the filter blend in the opposite
  // side at a quad's edge.
  dot->repeat = false;
  dot_ = upload(dot);

  gl_.GenVertexArrays(1, &dyn_vao_);
  gl_.GenBuffers(1, &dyn_vbo_);
  // A vertex array remembers the buffer behind each attribute, so dyn_vbo_ must be bound when
  // point_attributes runs. Its storage is replaced later under the same name, and the attributes
  // go on pointing at it.
  gl_.BindVertexArray(dyn_vao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, dyn_vbo_);
  point_attributes();

  // Two triangles over the whole screen in clip space, facing either way (culling is off).
  const Vertex quad[] = {{{-1, -1, 0}, {0, 0, -1}, {0, 0}, glm::vec4(1)}, {{-1, 1, 0}, {0, 0, -1}, {0, 1}, glm::vec4(1)},
                         {{1, 1, 0}, {0, 0, -1}, {1, 1}, glm::vec4(1)},   {{-1, -1, 0}, {0, 0, -1}, {0, 0}, glm::vec4(1)},
                         {{1, 1, 0}, {0, 0, -1}, {1, 1}, glm::vec4(1)},   {{1, -1, 0}, {0, 0, -1}, {1, 0}, glm::vec4(1)}};
  gl_.GenVertexArrays(1, &quad_vao_);
  gl_.GenBuffers(1, &quad_vbo_);
  gl_.BindVertexArray(quad_vao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
  gl_.BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  point_attributes();
  gl_.BindVertexArray(0);
  return true;
}

// The vertex array and its buffer must both be bound before this. The stride is 48 bytes, and the
// attributes start at 0, 12, 24 and 32.
void GlRenderer::point_attributes() {
  for (GLuint a = 0; a < 4; ++a) gl_.EnableVertexAttribArray(a);
  gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
  gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  gl_.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
}

// The uniforms are set on each call because a program keeps its values between uses, and draw may
// have left its own in the plain one. View and projection come from pass_, so a caller with
// vertices in clip space makes both identity first.
void GlRenderer::use_plain(glm::vec2 uv_scale, glm::vec2 uv_offset, bool copy) {
  glm::mat4 identity{1};
  Program& p = use(copy ? k_copy : 0u);
  gl_.UniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
  gl_.Uniform2f(p.uv_offset, uv_offset.x, uv_offset.y);
  gl_.Uniform2f(p.uv_scale, uv_scale.x, uv_scale.y);
  gl_.Uniform4f(p.color, 1, 1, 1, 1);
  gl_.Uniform1i(p.at_far, 0);
  gl_.Uniform1i(p.out, 0);
}

// Brings a mesh's buffers up to date and returns them, or null for an empty or invalid mesh, which
// is then not drawn. The key is a bare address, so a new mesh allocated where an old one died
// could match both key and version; comparing the weak source catches that.
const GpuMesh* GlRenderer::upload(const MeshPtr& mesh) {
  if (!mesh || mesh->positions.empty()) return nullptr;
  // This makes an entry even if the mesh then proves invalid. Such an entry keeps ids 0 and an
  // empty source, and collect_garbage sweeps it out.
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
  // Missing or ill-sized normals are worked out on a copy, so the shared mesh stays as its owner
  // left it.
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
  point_attributes();
  g.indexed = !mesh->indices.empty();
  if (g.indexed) {
    // The index buffer binding is part of the vertex array, so it must be made while g.vao is
    // bound; draw then binds only the array.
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

// Works by the same reuse rule as the mesh upload and gives 0 for a null or invalid texture. A
// real upload leaves the texture bound to the active unit, so callers bind what they draw with
// afterwards.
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
  // MAX_LEVEL is set in every branch because the id is reused when a texture changes, and an
  // earlier upload may have left another limit.
  if (tex->smooth && !tex->mipmaps) {
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else if (tex->smooth) {
    // The smaller levels are made here, not by glGenerateMipmap: a software rasteriser compiles a
    // blit shader for that the first time, a tenth of a second before the first picture shows.
    const std::uint8_t* level = tex->rgba.data();
    // Each level is made from the one before. half_size gets the old dimensions; then w and h are
    // halved, never below 1: 64x16 goes through 32x8, 16x4, 8x2, 4x1 and 2x1 to 1x1. The chain
    // must reach 1x1, or GL takes the texture as incomplete and samples it as black.
    for (GLint i = 1, w = tex->width, h = tex->height; w > 1 || h > 1; ++i) {
      half_size(level, w, h, mip_next_);
      w = std::max(w / 2, 1);
      h = std::max(h / 2, 1);
      gl_.TexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, mip_next_.data());
      // The level just made becomes the next source and the other buffer the next output, so
      // reading and writing stay apart. Swapping vectors copies no pixels.
      mip_level_.swap(mip_next_);
      level = mip_level_.data();
    }
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return g.id;
}

// An empty name, or one that gives no valid texture, falls back on white, so the surface still
// shows in its plain colour.
GLuint GlRenderer::texture_id(RenderSystem& scene, std::string_view name) {
  if (name.empty()) return white_;
  GLuint id = upload(scene.texture(name));
  return id != 0 ? id : white_;
}

// Runs before any camera, because an overlay may stand ahead of its surface in the renderer list.
// A renderer that names itself is passed over, or it would never be drawn.
void GlRenderer::claim_overlays(RenderSystem& scene) {
  claimed_.clear();
  for (MeshRenderer* r : scene.renderers())
    if (const MeshRenderer* o = r->shared_material()->overlay.renderer.get(); o != nullptr && o != r)
      claimed_.push_back(o);
}

// Works out how an overlay's texture lies in space, appends the result to layers_ and returns its
// index. -1 means the surface is drawn without it: the overlay is gone, disabled or inactive, has
// no usable first triangle, or does not have one texture coordinate per vertex. The mapping comes
// from the first triangle alone, so it fits a flat mesh with an even mapping.
int GlRenderer::add_layer(RenderSystem& scene, const Overlay& o, const math::Camera& lens) {
  const MeshRenderer* r = o.renderer.get();
  if (r == nullptr || !r->enabled() || !r->object().active_in_hierarchy()) return -1;
  const MeshPtr& mesh = r->mesh();
  if (!mesh || mesh->positions.size() < 3 || mesh->uvs.size() != mesh->positions.size()) return -1;
  // The overlay's texture is laid across its own plane: worked out from its first triangle, its
  // coordinates changing along the triangle's sides and not across its face.
  std::uint32_t i0 = 0, i1 = 1, i2 = 2;
  if (mesh->indices.size() >= 3) {
    i0 = mesh->indices[0];
    i1 = mesh->indices[1];
    i2 = mesh->indices[2];
  }
  if (i0 >= mesh->positions.size() || i1 >= mesh->positions.size() || i2 >= mesh->positions.size()) return -1;
  glm::vec3 p0 = mesh->positions[i0], e1 = mesh->positions[i1] - p0, e2 = mesh->positions[i2] - p0;
  glm::vec3 n = glm::cross(e1, e2);
  // The squared length is near zero for a triangle without area, and the matrix inverted below
  // would be singular.
  if (glm::dot(n, n) < 1e-12f) return -1;
  glm::vec2 u0 = mesh->uvs[i0], d1 = mesh->uvs[i1] - u0, d2 = mesh->uvs[i2] - u0;
  // The inverse splits an offset from p0 into shares of e1, e2 and n; the left matrix turns those
  // into steps of d1, d2 and nothing. With e1 = (2,0,0), e2 = (0,4,0), d1 = (1,0) and d2 = (0,1),
  // the offset (1,1,0) has shares 0.5 and 0.25 and lands at (0.5, 0.25).
  glm::mat3 to_uv = glm::mat3(glm::vec3(d1, 0), glm::vec3(d2, 0), glm::vec3(0)) * glm::inverse(glm::mat3(e1, e2, n));
  glm::mat4 uv(to_uv);
  // This translation makes p0 land on u0: to_uv * p0 + (u0 - to_uv * p0) = u0.
  uv[3] = glm::vec4(glm::vec3(u0, 0) - to_uv * p0, 1);
  glm::vec2 lo = mesh->uvs.front(), hi = lo;
  for (const glm::vec2& t : mesh->uvs) {
    lo = glm::min(lo, t);
    hi = glm::max(hi, t);
  }
  const Material& m = *r->shared_material();
  LayerDraw l;
  l.texture = texture_id(scene, m.texture);
  l.color = m.color;
  l.offset = m.texture_offset;
  l.scale = m.texture_scale;
  // The shader starts from the surface's world position, so it needs the way back into the
  // overlay's space; the camera goes the same way for from_eye.
  l.from_world = glm::inverse(r->transform().world_matrix());
  l.uv = uv;
  l.from_eye = o.from_eye;
  l.eye = glm::vec3(l.from_world * glm::vec4(lens.position, 1));
  glm::vec3 nn = glm::normalize(n);
  l.plane = glm::vec4(nn, glm::dot(nn, p0));
  l.span = glm::vec4(lo, hi);
  l.fog = m.fog;
  l.additive = m.blend == Blend::Additive;
  layers_.push_back(l);
  return static_cast<int>(layers_.size()) - 1;
}

// Files what the camera sees into the lists that draw_camera works through. Particles and texts
// only append vertices to dynamic_ here; they reach the GPU in begin_pass.
void GlRenderer::collect(RenderSystem& scene, CameraComponent& cam, const math::Camera& lens) {
  opaque_.clear();
  backed_.clear();
  backdrops_.clear();
  sorted_.clear();
  dynamic_.clear();
  layers_.clear();
  bool paint = lens.orthographic;  // UI cameras paint in order
  glm::vec3 eye = lens.position, fwd = lens.forward();
  auto depth_of = [&](const glm::vec3& p) { return glm::dot(p - eye, fwd); };

  for (MeshRenderer* r : scene.renderers()) {
    if (!cam.sees_layer(r->object().layer())) continue;
    if (std::find(claimed_.begin(), claimed_.end(), r) != claimed_.end()) continue;  // drawn with its surface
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
    it.backdrop = m.backdrop && !paint;
    it.backed = m.backed && m.blend == Blend::Alpha && !paint;
    it.backing = glm::vec3(m.backing);
    if (m.overlay.renderer) it.layer = add_layer(scene, m.overlay, lens);
    it.order = r->sorting_order();
    it.depth = depth_of(glm::vec3(it.model[3]));
    it.serial = r->serial;
    // The number of items filed so far: after 3 opaque and 1 backdrop the next gets 4. It is
    // unique across the lists, so a sort has a definite order even when all else is equal.
    it.seq = static_cast<std::uint32_t>(opaque_.size() + backed_.size() + backdrops_.size() + sorted_.size());
    // The first match decides: backed before see-through, see-through before backdrop. Under an
    // orthographic camera everything goes to sorted_, opaque or not, because without a depth test
    // the drawing order alone decides what is on top.
    if (it.backed) backed_.push_back(it);
    else if (paint || m.transparent()) sorted_.push_back(it);
    else if (it.backdrop) backdrops_.push_back(it);
    else opaque_.push_back(it);
  }
  for (ParticleSystem* ps : scene.particle_systems())
    if (ps->particle_count() > 0 && cam.sees_layer(ps->object().layer())) add_particles(scene, *ps, lens);
  if (!scene.texts().empty() && scene.font() != nullptr)
    for (TextMesh* t : scene.texts())
      if (!t->text().empty() && cam.sees_layer(t->object().layer())) add_text(scene, *t, lens);
}

// Turns a system's particles into quads facing the camera and files them as one item. The corners
// are in world space and the item's matrix stays identity; draw_particles_halved relies on that
// when it projects them.
void GlRenderer::add_particles(RenderSystem& scene, const ParticleSystem& ps, const math::Camera& lens) {
  const ParticleSystemDesc& d = ps.desc();
  glm::vec3 right = lens.rotation * glm::vec3(1, 0, 0), up = lens.rotation * glm::vec3(0, 1, 0);
  glm::vec3 to_eye = -lens.forward();
  bool local = d.space == ParticleSpace::Local;
  glm::mat4 m = local ? ps.transform().world_matrix() : glm::mat4(1);
  auto first = static_cast<GLint>(dynamic_.size());
  const Particle* p = ps.particles();
  for (int i = 0; i < ps.particle_count(); ++i) {
    // Local particles follow the system's transform in position only; it does not scale their
    // size.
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
  // An opaque draw would ignore the alpha that shapes a puff, so Opaque is taken as Alpha.
  it.blend = d.blend == Blend::Opaque ? Blend::Alpha : d.blend;
  it.lit = false;
  it.double_sided = true;
  it.particles = true;
  it.order = d.sorting_order;
  it.queue = ps.render_queue();
  it.depth = glm::dot(ps.transform().position() - lens.position, lens.forward());
  if (stats_) stats_->particles += ps.particle_count();
  it.seq = static_cast<std::uint32_t>(opaque_.size() + backed_.size() + backdrops_.size() + sorted_.size());
  sorted_.push_back(it);
}

// Splits the quad along a-c into a b c and a c d. The shared corners are repeated rather than
// indexed, so ranges from different sources can lie end to end in one buffer.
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

// Unlike particles, glyph vertices stay in the text's own space and the item's matrix places them.
// A text that gives no quads adds no item.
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
  it.seq = static_cast<std::uint32_t>(opaque_.size() + backed_.size() + backdrops_.size() + sorted_.size());
  sorted_.push_back(it);
}

// Issues one item: picks the program, sends the item's uniforms, then sets culling, blending and
// depth writes to suit. These states are set on each call and not restored, so code that draws
// another way sets its own. begin_pass must have run, as it decides fog_on_, fog_color_ and
// depth_enabled_.
void GlRenderer::draw(const Item& it, Out out) {
  unsigned features = (it.lit ? k_lit : 0u) | (it.fog && fog_on_ ? k_fog : 0u);
  const LayerDraw* layer = it.layer >= 0 ? &layers_[static_cast<std::size_t>(it.layer)] : nullptr;
  if (layer) features |= layer->additive ? k_layer_add : k_layer_over;
  Program& p = use(features);
  gl_.UniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(it.model));
  if (it.lit) {
    // Normals need the inverse transpose to stay at right angles to a surface scaled unevenly:
    // under scale (2, 1, 1) positions double in x while normals halve. The shader normalises them
    // afterwards.
    glm::mat3 nm = glm::inverseTranspose(glm::mat3(it.model));
    gl_.UniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, glm::value_ptr(nm));
  }
  gl_.Uniform2f(p.uv_offset, it.uv_offset.x, it.uv_offset.y);
  gl_.Uniform2f(p.uv_scale, it.uv_scale.x, it.uv_scale.y);
  gl_.Uniform4f(p.color, it.color.r, it.color.g, it.color.b, it.color.a);
  // 1 gives depth 1.0, so a backdrop passes only where nothing nearer was written. 2 gives
  // (0.999999 + 1) / 2 = 0.9999995, just near enough for a backdrop drawn later to fail there.
  gl_.Uniform1i(p.at_far, it.backdrop ? 1 : out == Out::OverBacking ? 2 : 0);
  // A blended surface carrying added light blends premultiplied, so the light comes on top.
  if (out == Out::Plain && layer && layer->additive && it.blend == Blend::Alpha) out = Out::Premultiplied;
  // Additive items stay as they are, since their blend multiplies by alpha itself.
  if (into_halved_ && it.blend != Blend::Additive) out = Out::Premultiplied;
  gl_.Uniform1i(p.out, static_cast<int>(out));
  gl_.Uniform3f(p.backing, it.backing.r, it.backing.g, it.backing.b);
  // Added light fades to nothing in the fog rather than to the fog's colour.
  glm::vec3 fc = it.blend == Blend::Additive ? glm::vec3(0) : fog_color_;
  gl_.Uniform3f(p.fog_color, fc.r, fc.g, fc.b);
  if (layer) {
    gl_.UniformMatrix4fv(p.layer_from_world, 1, GL_FALSE, glm::value_ptr(layer->from_world));
    gl_.UniformMatrix4fv(p.layer_uv, 1, GL_FALSE, glm::value_ptr(layer->uv));
    gl_.Uniform1i(p.layer_from_eye, layer->from_eye ? 1 : 0);
    gl_.Uniform3f(p.layer_eye, layer->eye.x, layer->eye.y, layer->eye.z);
    gl_.Uniform4f(p.layer_plane, layer->plane.x, layer->plane.y, layer->plane.z, layer->plane.w);
    gl_.Uniform4f(p.layer_color, layer->color.r, layer->color.g, layer->color.b, layer->color.a);
    gl_.Uniform2f(p.layer_offset, layer->offset.x, layer->offset.y);
    gl_.Uniform2f(p.layer_scale, layer->scale.x, layer->scale.y);
    gl_.Uniform4f(p.layer_span, layer->span.x, layer->span.y, layer->span.z, layer->span.w);
    gl_.Uniform1i(p.layer_fog, layer->fog ? 1 : 0);
    // Back to unit 0 at once: the other texture binds in this class expect it to be active.
    gl_.ActiveTexture(GL_TEXTURE1);
    gl_.BindTexture(GL_TEXTURE_2D, layer->texture);
    gl_.ActiveTexture(GL_TEXTURE0);
  }
  gl_.BindTexture(GL_TEXTURE_2D, it.texture);
  if (it.double_sided) gl_.Disable(GL_CULL_FACE);
  else gl_.Enable(GL_CULL_FACE);
  // An opaque surface with an overlay also comes this way, as the shader has already mixed the
  // overlay into its colour.
  if (out == Out::OverBacking || (it.blend == Blend::Opaque && out == Out::Plain)) {
    gl_.Disable(GL_BLEND);
    // A backdrop needs no depth of its own: nothing is drawn behind it.
    gl_.DepthMask(depth_enabled_ && !it.backdrop ? GL_TRUE : GL_FALSE);
  } else if (into_halved_) {
    // The buffer keeps premultiplied colour and how much each pixel hides of what lies behind:
    // a blended puff covers, added light only adds.
    gl_.Enable(GL_BLEND);
    // Added light leaves the stored alpha alone (factors 0 and 1). A white puff of alpha 0.5 on
    // the cleared buffer stores 0.5 in colour and alpha; laid over a picture of 0.2 it gives 0.5 +
    // 0.2 * 0.5 = 0.6, as blending straight onto the picture would.
    if (it.blend == Blend::Additive) gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else gl_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
  } else {
    gl_.Enable(GL_BLEND);
    // Premultiplied colour already contains its alpha, so the source factor is 1; multiplying
    // again would darken it.
    if (out == Out::Premultiplied) gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else gl_.BlendFunc(GL_SRC_ALPHA, it.blend == Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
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

// Draws the surface twice under opposite stencil tests, so that a pixel takes one of the two
// looks. draw_camera has enabled the stencil test and let the opaque pass write its marks before
// this runs.
void GlRenderer::draw_backed(const Item& it) {
  if (!stencil_) {
    // Without a stencil buffer the surface cannot tell what lies behind it: it is drawn over its
    // backing where nothing is, and what lies under it shows as if the surface were not there.
    if (!stencil_warned_ && log_) log_->warn("render: no stencil buffer; what lies under see-through surfaces shows plain");
    stencil_warned_ = true;
    draw(it, Out::OverBacking);
    return;
  }
  // Where the camera drew nothing (stencil 0): over its backing, opaque, at a depth that hides
  // only the backdrop, so that what is drawn later over the surface still shows as it did when
  // the surface was blended. Where the camera drew something (stencil 1, marked by the opaque
  // pass): blended over it.
  gl_.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // Neither draw writes the stencil, otherwise the first would send its own pixels on into the
  // second.
  gl_.StencilFunc(GL_EQUAL, 0, 0xff);
  draw(it, Out::OverBacking);
  gl_.StencilFunc(GL_EQUAL, 1, 0xff);
  draw(it, Out::Premultiplied);
}

// Fixes what the draws of one view share: matrices, light, fog, depth test and vertices. Raising
// serial makes each program fetch the new values at its next use. dynamic_ must be complete by
// now, unless upload is false because the buffer already holds it.
void GlRenderer::begin_pass(RenderSystem& scene, const math::Camera& lens, glm::ivec2 size, bool upload) {
  float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
  pass_.view = lens.view_matrix();
  pass_.proj = lens.projection_matrix(aspect);
  ++pass_.serial;
  gl_.ActiveTexture(GL_TEXTURE0);
  const Environment& env = scene.environment();
  pass_.light_dir = {0, -1, 0};
  pass_.light_color = glm::vec3(0);
  // The shader knows one light, so the first in the list counts; with none, colour 0 leaves the
  // ambient light alone.
  if (!scene.lights().empty()) {
    const Light* l = scene.lights().front();
    pass_.light_dir = l->direction();
    pass_.light_color = l->desc.color * l->desc.intensity;
  }
  pass_.ambient = env.ambient;
  pass_.fog_range = {env.fog_start, env.fog_end};
  fog_on_ = env.fog && !lens.orthographic;
  fog_color_ = env.fog_color;
  depth_enabled_ = !lens.orthographic;
  if (depth_enabled_) gl_.Enable(GL_DEPTH_TEST);
  else gl_.Disable(GL_DEPTH_TEST);
  // LEQUAL, not LESS: a backdrop lies at depth 1, the very value the clear left, and must still
  // pass.
  gl_.DepthFunc(GL_LEQUAL);
  if (upload) upload_dynamic();
}

// The capacity at least doubles when it has to grow, so slowly rising counts do not grow it each
// time: from 4800 bytes (100 vertices), a need of 5760 gives 9600, and a need of 12000 gives
// 12000.
void GlRenderer::upload_dynamic() {
  if (dynamic_.empty()) return;
  gl_.BindBuffer(GL_ARRAY_BUFFER, dyn_vbo_);
  std::size_t bytes = dynamic_.size() * sizeof(Vertex);
  if (bytes > dyn_capacity_) dyn_capacity_ = std::max(bytes, dyn_capacity_ * 2);
  // Orphaned each time, so the driver need not wait for the last pass's draws.
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dyn_capacity_), nullptr, GL_STREAM_DRAW);
  gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dynamic_.data());
}

// Sorting by queue first makes each queue one unbroken run, which the loop below relies on.
// Particles leave their run for the half-size buffer when that works; otherwise everything is
// drawn in plain sorted order.
void GlRenderer::draw_sorted(glm::ivec2 size) {
  // Back to front within a sorting order; equal depths (UI widgets on one plane) in the order
  // their renderers were made.
  std::sort(sorted_.begin(), sorted_.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.serial != b.serial) return a.serial < b.serial;
    return a.seq < b.seq;
  });
  // The particles of a render queue are laid over the picture together, where the first (the
  // farthest) of them comes; what else the queue holds follows in its order, over them.
  bool halve = depth_enabled_ && !halved_.failed;
  for (std::size_t i = 0; i < sorted_.size();) {
    if (!halve || !sorted_[i].particles) {
      draw(sorted_[i++]);
      continue;
    }
    // In a run P1 S1 P2 S2, with P for particles, P1 and P2 are laid over the picture together,
    // then S1 and S2 follow. What stood before P1 has been drawn already.
    std::size_t end = i;
    while (end < sorted_.size() && sorted_[end].queue == sorted_[i].queue) ++end;
    halved_items_.clear();
    for (std::size_t k = i; k < end; ++k)
      if (sorted_[k].particles) halved_items_.push_back(&sorted_[k]);
    bool done = draw_particles_halved(halved_items_, size);
    // A refusal comes before anything is drawn, so the whole run can still go out in sorted order
    // here.
    for (std::size_t k = i; k < end; ++k)
      if (!done || !sorted_[k].particles) draw(sorted_[k]);
    i = end;
  }
  gl_.BindVertexArray(0);
  // glClear obeys this mask, so the next clear of depth would otherwise do nothing.
  gl_.DepthMask(GL_TRUE);
}

// Makes or enlarges a target under the same GL names. A failure is final: failed stays set, so the
// warning comes once and callers take their other path. After making storage it binds screen_fbo_
// again.
bool GlRenderer::prepare_target(Target& t, glm::ivec2 want, const char* warning) {
  if (t.failed) return false;
  if (t.fbo != 0 && t.size.x >= want.x && t.size.y >= want.y) return true;
  if (t.fbo == 0) {
    gl_.GenFramebuffers(1, &t.fbo);
    gl_.GenTextures(1, &t.colour);
    gl_.GenRenderbuffers(1, &t.depth);
  }
  // Each side grows on its own: 960x540 followed by a wish for 540x960 gives 960x960.
  t.size = glm::max(t.size, want);
  gl_.BindTexture(GL_TEXTURE_2D, t.colour);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.size.x, t.size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A depth blit needs the same format on both sides, so this follows the bits the screen
  // reported. If the formats differ all the same, the blit in draw_particles_halved raises an
  // error and that path is given up.
  GLenum depth_format = stencil_ ? GL_DEPTH24_STENCIL8 : depth_bits_ > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
  GLenum attach = stencil_ ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
  gl_.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
  gl_.RenderbufferStorage(GL_RENDERBUFFER, depth_format, t.size.x, t.size.y);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
  gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, attach, GL_RENDERBUFFER, t.depth);
  bool ok = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen_fbo_));
  if (!ok) {
    t.failed = true;
    if (log_) log_->warn(warning);
  }
  return ok;
}

void GlRenderer::delete_target(Target& t) {
  if (t.fbo != 0) gl_.DeleteFramebuffers(1, &t.fbo);
  if (t.colour != 0) gl_.DeleteTextures(1, &t.colour);
  if (t.depth != 0) gl_.DeleteRenderbuffers(1, &t.depth);
  t = {};
}

// True means the particles are dealt with, which includes none being on the screen. It finds the
// box they reach, copies the picture's depth there into the small buffer so that solid things
// still hide them, draws them premultiplied, and lays the box over the picture.
bool GlRenderer::draw_particles_halved(const std::vector<const Item*>& items, glm::ivec2 size) {
  // Rounded up so that an odd size keeps its last column: 1281 gives 641, and 1280 gives 640.
  glm::ivec2 hs = (size + 1) / 2;
  if (depth_bits_ == 0 ||
      !prepare_target(halved_, hs, "render: no half-size buffer for particles (incomplete framebuffer); they are drawn at full size"))
    return false;
  // Only the part of the screen the particles reach is copied, cleared and laid over.
  glm::mat4 vp = pass_.proj * pass_.view;
  // An inside-out box: the first vertex sets both corners, and without one it stays empty.
  glm::vec2 lo{1}, hi{-1};
  for (const Item* it : items) {
    for (GLint v = it->first; v < it->first + it->count; ++v) {
      glm::vec4 c = vp * glm::vec4(dynamic_[static_cast<std::size_t>(v)].pos, 1);
      if (c.w <= 1e-4f) {  // behind the eye: its quad may reach anywhere
        lo = glm::vec2(-1);
        hi = glm::vec2(1);
        break;
      }
      glm::vec2 ndc = glm::vec2(c) / c.w;
      lo = glm::min(lo, ndc);
      hi = glm::max(hi, ndc);
    }
  }
  lo = glm::clamp(lo, -1.0f, 1.0f);
  hi = glm::clamp(hi, -1.0f, 1.0f);
  if (hi.x <= lo.x || hi.y <= lo.y) return true;  // all off the screen
  glm::vec2 half = glm::vec2(hs), kept = glm::vec2(halved_.size);
  // From -1..1 to half-size pixels, one wider on each side for the linear filter. With hs.x = 640,
  // lo.x = -0.5 and hi.x = 0.25 this gives floor(0.25 * 640) - 1 = 159 and ceil(0.625 * 640) + 1 =
  // 401.
  glm::ivec2 a = glm::max(glm::ivec2(glm::floor((lo * 0.5f + 0.5f) * half)) - 1, glm::ivec2(0));
  glm::ivec2 b = glm::min(glm::ivec2(glm::ceil((hi * 0.5f + 0.5f) * half)) + 1, hs);
  glm::ivec2 extent = b - a;

  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(screen_fbo_));
  gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, halved_.fbo);
  // The same box in full-size pixels, cut at the screen's edge: 159..401 becomes 318..802, and the
  // blit's target is (802 - 318 + 1) / 2 = 242 wide, ending at 401 again. On a screen 1281 wide,
  // 318..1281 gives 482 and ends at 641.
  glm::ivec2 fa = glm::min(a * 2, size), fb = glm::min(b * 2, size);
  gl_.BlitFramebuffer(fa.x, fa.y, fb.x, fb.y, a.x, a.y, a.x + (fb.x - fa.x + 1) / 2, a.y + (fb.y - fa.y + 1) / 2,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  if (GLenum e = gl_.GetError(); e != GL_NO_ERROR) {
    // A multisampled or differently made picture cannot lend its depth: full size from now on.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen_fbo_));
    halved_.failed = true;
    if (log_) log_->warn("render: the picture's depth cannot be copied (GL error " + std::to_string(e) + "); particles are drawn at full size");
    return false;
  }
  gl_.BindFramebuffer(GL_FRAMEBUFFER, halved_.fbo);
  gl_.Viewport(0, 0, hs.x, hs.y);
  gl_.Enable(GL_SCISSOR_TEST);
  gl_.Scissor(a.x, a.y, extent.x, extent.y);
  // Cleared to no colour and no cover, so untouched pixels leave the picture as it is. Depth is
  // not cleared, as it has just been copied in.
  gl_.ClearColor(0, 0, 0, 0);
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  into_halved_ = true;
  for (const Item* it : items) draw(*it);
  into_halved_ = false;

  // Laid over the picture: premultiplied, stretched with linear filtering, without depth.
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen_fbo_));
  gl_.Viewport(0, 0, size.x, size.y);
  gl_.Scissor(fa.x, fa.y, fb.x - fa.x, fb.y - fa.y);
  // The quad is in clip space, so view and projection become identity for this one draw. serial is
  // raised here and again after the restore, so that programs take up both changes and the next
  // items see the camera again.
  glm::mat4 view = pass_.view, proj = pass_.proj;
  pass_.view = pass_.proj = glm::mat4(1);
  ++pass_.serial;
  // The screen spans size / 2 texels of a buffer that may be larger: 1280 pixels over a buffer 960
  // wide give 1280 / 1920 = 0.667, that is 640 of 960.
  use_plain({static_cast<float>(size.x) / (2.0f * kept.x), static_cast<float>(size.y) / (2.0f * kept.y)}, glm::vec2(0), true);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.Enable(GL_BLEND);
  gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl_.BindTexture(GL_TEXTURE_2D, halved_.colour);
  gl_.BindVertexArray(quad_vao_);
  gl_.DrawArrays(GL_TRIANGLES, 0, 6);
  if (stats_) {
    ++stats_->draw_calls;
    stats_->triangles += 2;
  }
  gl_.Disable(GL_SCISSOR_TEST);
  // Culling and blending need no restoring, since draw sets them for each item; the depth test is
  // set once a pass.
  gl_.Enable(GL_DEPTH_TEST);
  pass_.view = view;
  pass_.proj = proj;
  ++pass_.serial;
  return true;
}

// Ends the scaled part of the frame: from here screen_fbo_ is the real screen and the viewport its
// full size. pass_ is left at identity, as the next begin_pass fills it anew.
void GlRenderer::lay_scaled(GLint shown, glm::ivec2 size, glm::ivec2 inner) {
  screen_fbo_ = shown;
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(shown));
  gl_.Viewport(0, 0, size.x, size.y);
  // Texel centres to texel centres, so that the picture's edges never read past what was drawn.
  glm::vec2 kept = glm::vec2(scaled_.size);
  pass_.view = pass_.proj = glm::mat4(1);
  ++pass_.serial;
  // Coordinates run from 0.5 / kept to (inner - 0.5) / kept: with 960 of 1280 texels in use, from
  // 0.5 / 1280 to 959.5 / 1280, the centre of the last drawn texel.
  use_plain((glm::vec2(inner) - 1.0f) / kept, 0.5f / kept, true);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_BLEND);
  gl_.BindTexture(GL_TEXTURE_2D, scaled_.colour);
  gl_.BindVertexArray(quad_vao_);
  gl_.DrawArrays(GL_TRIANGLES, 0, 6);
  gl_.BindVertexArray(0);
  if (stats_) {
    ++stats_->draw_calls;
    stats_->triangles += 2;
  }
  gl_.DepthMask(GL_TRUE);
  gl_.StencilMask(0xff);
  gl_.ClearStencil(0);
  gl_.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gl_.Enable(GL_DEPTH_TEST);
}

// Draws one camera's view: clear, collect, solid things, backed surfaces, backdrops, see-through
// things. Backed surfaces need the stencil marks of the solid ones, and backdrops need the depth
// of both.
void GlRenderer::draw_camera(RenderSystem& scene, CameraComponent& cam, glm::ivec2 size) {
  math::Camera lens = cam.render_camera();
  const CameraDesc& d = cam.desc();
  // glClear obeys the write masks, so they are opened first. The clear comes before collecting, so
  // a camera that sees nothing still clears.
  gl_.DepthMask(GL_TRUE);
  gl_.StencilMask(0xff);
  gl_.ClearStencil(0);
  if (d.clear == ClearFlags::Color) {
    gl_.ClearColor(d.clear_color.r, d.clear_color.g, d.clear_color.b, d.clear_color.a);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else if (d.clear == ClearFlags::DepthOnly) {
    gl_.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  collect(scene, cam, lens);
  if (opaque_.empty() && backed_.empty() && backdrops_.empty() && sorted_.empty()) return;
  begin_pass(scene, lens, size);
  // Nearest first, so that hidden surfaces fail the depth test early; each marks its pixels for
  // the see-through surfaces that follow.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.seq < b.seq;
  });
  bool mark = stencil_ && !backed_.empty();
  if (mark) {
    gl_.Enable(GL_STENCIL_TEST);
    // The stencil test always passes, and REPLACE writes 1 where the depth test passes too, so the
    // stencil is 1 wherever something solid shows.
    gl_.StencilFunc(GL_ALWAYS, 1, 0xff);
    gl_.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
  for (const Item& it : opaque_) draw(it);
  std::sort(backed_.begin(), backed_.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.depth != b.depth ? a.depth > b.depth : a.seq < b.seq;
  });
  for (const Item& it : backed_) draw_backed(it);
  if (mark) gl_.Disable(GL_STENCIL_TEST);
  // Backdrops last of the opaque things: only the pixels nothing else covers are shaded.
  for (const Item& it : backdrops_) draw(it);
  draw_sorted(size);
}

// Reuses dynamic_ for the UI's vertices, which is possible because the cameras are done with it.
// The first view that has batches uploads the whole list for all of them, as batch offsets count
// from its start.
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
    // Each view has a lens of its own, and begin_pass must come before use_plain, which sends that
    // lens's matrices.
    begin_pass(scene, view.lens, size, !uploaded);
    uploaded = true;
    use_plain({1, 1});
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

// Deletes the GL objects of sources that no longer exist. It must run between frames, since items
// hold pointers into meshes_.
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
    // The textures behind white_ and dot_ were let go at the end of init, so an expired source
    // says nothing about them; their ids are kept by name.
    if (it->second.source.expired() && it->second.id != white_ && it->second.id != dot_) {
      gl_.DeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Draws a frame and presents it. The result says whether a capture was made, so it is false for an
// ordinary frame and when the drawable has no area.
bool GlRenderer::render(RenderSystem& scene, Image* capture) {
  stats_ = &scene.stats();
  log_ = &scene.world().log();
  used_ = 0;
  claim_overlays(scene);
  glm::ivec2 size = platform_.drawable_size();
  if (size.x <= 0 || size.y <= 0) return false;
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &screen_fbo_);
  GLint shown = screen_fbo_;
  gl_.FrontFace(GL_CW);  // the game's fronts are clockwise; the view's flip of z keeps that on screen
  gl_.CullFace(GL_BACK);
  gl_.Enable(GL_CULL_FACE);

  cameras_.assign(scene.cameras().begin(), scene.cameras().end());
  // Lower depth goes first, so cameras with a higher one paint over it; slot settles ties.
  std::sort(cameras_.begin(), cameras_.end(), [](const CameraComponent* a, const CameraComponent* b) {
    return a->desc().depth != b->desc().depth ? a->desc().depth < b->desc().depth : a->slot < b->slot;
  });
  // At a lower resolution, the cameras up to the last with a perspective (the 3D scene) draw
  // into the scaled picture; what comes after them, at full resolution over it.
  std::ptrdiff_t scaled_until = -1;
  glm::ivec2 inner = size;
  if (scene_scale_ < 1.0f && !scaled_.failed) {
    // The last perspective camera sets the limit. For perspective, orthographic, perspective,
    // orthographic it is 2, so the orthographic one at index 1 is scaled too, as it lies between
    // the others in the picture.
    for (std::size_t i = 0; i < cameras_.size(); ++i)
      if (!cameras_[i]->render_camera().orthographic) scaled_until = static_cast<std::ptrdiff_t>(i);
    inner = glm::max(glm::ivec2(glm::round(glm::vec2(size) * scene_scale_)), glm::ivec2(1));
    // Made at the full size, not at inner, so that a changing scale needs no new storage.
    if (scaled_until >= 0 &&
        !prepare_target(scaled_, size, "render: no buffer for the scene at a lower resolution (incomplete framebuffer); it is drawn at full resolution"))
      scaled_until = -1;
  }
  if (scaled_until >= 0) {
    screen_fbo_ = static_cast<GLint>(scaled_.fbo);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, scaled_.fbo);
    gl_.Viewport(0, 0, inner.x, inner.y);
    // Clears touch only the part the scene is drawn in.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(0, 0, inner.x, inner.y);
    stats_->scene_scale = scene_scale_;
  } else {
    gl_.Viewport(0, 0, size.x, size.y);
    stats_->scene_scale = 1;
  }
  // A first camera that does not clear colour would start from whatever the buffer held, so the
  // frame starts black.
  if (cameras_.empty() || cameras_.front()->desc().clear != ClearFlags::Color) {
    gl_.ClearColor(0, 0, 0, 1);
    gl_.DepthMask(GL_TRUE);
    gl_.StencilMask(0xff);
    gl_.ClearStencil(0);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  for (std::size_t i = 0; i < cameras_.size(); ++i) {
    // Compared as signed numbers: scaled_until is -1 when nothing is scaled, and no index is that
    // low.
    bool scaled = static_cast<std::ptrdiff_t>(i) <= scaled_until;
    draw_camera(scene, *cameras_[i], scaled ? inner : size);
    ++stats_->cameras;
    if (static_cast<std::ptrdiff_t>(i) == scaled_until) lay_scaled(shown, size, inner);
  }
  draw_ui(scene, size);
  stats_->programs = std::popcount(used_);
  stats_->textures = static_cast<int>(textures_.size());

  bool captured = false;
  // Read before present, after which the back buffer's content is no longer defined.
  if (capture != nullptr) {
    capture->width = size.x;
    capture->height = size.y;
    std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(size.y));
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    capture->rgba.resize(raw.size());
    // GL's first row is the bottom one and the image's first is the top: with 3 rows, y = 0 takes
    // raw row 2.
    for (int y = 0; y < size.y; ++y)
      std::memcpy(capture->rgba.data() + static_cast<std::size_t>(y) * row,
                  raw.data() + static_cast<std::size_t>(size.y - 1 - y) * row, row);
    captured = gl_.GetError() == GL_NO_ERROR;
  }
  if (finish_) gl_.Finish();
  platform_.present();
  // Sweeps at frames 600, 1200 and so on, after present, when no item is waiting to be drawn.
  if (++frames_ % 600 == 0) collect_garbage();
  stats_ = nullptr;
  return captured;
}

}  // namespace

// Setup can fail, so it is kept out of the constructor: the caller gets an initialised backend, or
// null with the reason in error.
std::unique_ptr<RenderBackend> make_gl_renderer(Platform& platform, std::string* error) {
  auto r = std::make_unique<GlRenderer>(platform);
  if (!r->init(error)) return nullptr;
  return r;
}

}  // namespace engine
