// "renderdemo": a small scene that shows every part of the renderer at once — the sky backdrop,
// the scrolling sea, lit low-poly models in the lanes, smoke and fire, a world text banner and a
// UI label — with a looping engine sound. The offscreen render test and the benchmark use it.
#include <cmath>
#include <vector>

#include "content/catalogue.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/math/rotation.h"
#include "engine/render/camera_component.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"

namespace {

using engine::MeshBuilder;
using glm::vec3;
using glm::vec4;

constexpr vec4 k_sky_top{0.16f, 0.34f, 0.62f, 1};
// Sky base, fog and camera clear colour all use this value, so the far sea fades into the backdrop
// without a visible edge. Change it here rather than at one of its uses.
constexpr vec4 k_horizon{0.66f, 0.76f, 0.84f, 1};
constexpr vec4 k_sea{0.05f, 0.25f, 0.33f, 1};

// The sea's texture slides slowly towards the viewer, a full turn every 1000 physics steps.
class SeaScroll final : public engine::Behaviour {
 public:
  // The offset falls by 0.001 a step and gets 1 added once it drops below 0, so it stays within 0
  // to 1 and keeps its float precision however long the scene runs. The jump is invisible because
  // the sea texture repeats exactly over one unit of v.
  void fixed_update() override {
    offset_ -= 0.001f;
    if (offset_ < 0) offset_ += 1;
    if (auto* r = object().get<engine::MeshRenderer>()) r->material().texture_offset = {0, offset_};
  }

 private:
  float offset_ = 1;
};

// Bobs and rolls a model gently, so that consecutive frames differ.
class Bob final : public engine::Behaviour {
 public:
  explicit Bob(float phase) : phase_(phase) {}
  // The resting position is read once, so an object must be placed before its start runs. Each
  // update writes the position from this base, and a move made elsewhere afterwards is lost.
  void start() override { base_ = transform().position(); }
  void update() override {
    // The pose comes from the clock rather than from small added steps, so it can't drift. The
    // phase shifts that clock in seconds: the rise of 0.15 units repeats about every 4.8 seconds
    // and the 2-degree roll about every 6.3, so the two don't run in lockstep.
    float t = static_cast<float>(now()) + phase_;
    transform().set_position(base_ + vec3(0, 0.15f * std::sin(t * 1.3f), 0));
    // The whole rotation is replaced here, so a heading has to come in through yaw_ to survive the
    // first update.
    transform().set_rotation(engine::math::euler(0, yaw_, 2.0f * std::sin(t)));
  }
  float yaw_ = 0;

 private:
  float phase_;
  vec3 base_{0};
};

// A height between 0 and 1: the two sines can take at most 0.25 each from the middle value 0.5, or
// add as much. Both u and v enter as whole numbers of turns, so opposite edges match and the
// texture tiles without a seam. At u = 0, v = 0.25 it gives 0.5 + 0.227 + 0.25, about 0.98.
float wave(float u, float v) {
  return 0.5f + 0.25f * std::sin(u * 6.2832f * 3 + std::sin(v * 6.2832f) * 2) +
         0.25f * std::sin(v * 6.2832f * 5 + u * 6.2832f);
}

void register_assets(engine::World& world) {
  engine::RenderSystem* rs = engine::renderer(world);
  // This one mesh stands for the whole set, since everything below is registered together. It lets
  // the scene and the template both call this in the same world.
  if (rs->has_mesh("demo_ship")) return;
  rs->add_texture(engine::Texture::generate("demo_sky", 4, 128, [](float, float v) {
    // The power below 1 makes the colour leave the horizon quickly and settle towards the top:
    // halfway up, t is already about 0.62. Only v matters, so four columns are enough.
    float t = std::pow(v, 0.7f);
    return k_horizon + (k_sky_top - k_horizon) * t;
  }));
  auto sea = engine::Texture::generate("demo_sea", 64, 64, [](float u, float v) {
    float w = wave(u, v);
    // Red varies most and blue least, so troughs (0.75, 0.85, 0.9) look bluer and crests paler.
    return vec4(0.75f + 0.35f * w, 0.85f + 0.25f * w, 0.9f + 0.15f * w, 1);
  });
  rs->add_texture(sea);

  vec4 hull{0.78f, 0.16f, 0.12f, 1}, deck{0.55f, 0.55f, 0.58f, 1}, bridge{0.85f, 0.85f, 0.8f, 1},
      funnel{0.2f, 0.2f, 0.22f, 1};
  // The hull lies along x, centred on the origin. The funnel's top is at 2.6 + 1.1 = 3.7, and
  // ship() puts its smoke just above that at the same x, so moving the funnel means moving the
  // smoke too.
  rs->add_mesh("demo_ship", MeshBuilder()
                                .tapered_box({12, 2.4f, 2.8f}, {1.0f, 1.15f}, hull)
                                .box({11, 0.3f, 2.9f}, deck, {.position = {0, 1.3f, 0}})
                                .tapered_box({3, 2, 2}, {0.8f, 0.8f}, bridge, {.position = {1.5f, 2.4f, 0}})
                                .cylinder(0.45f, 2.2f, 8, funnel, {.position = {-1.2f, 2.6f, 0}})
                                .cone(0.6f, 1.2f, 6, hull, {.position = {-6.4f, 0.2f, 0},
                                                            .rotation = engine::math::euler(0, 0, 90)})
                                .build("demo_ship"));
  // The parts are stacked by their centres: the drum ends at 0.7, where the cone begins, and the
  // cone ends at 2.3, just inside the ball.
  rs->add_mesh("demo_buoy", MeshBuilder()
                                .cylinder(0.8f, 1.4f, 8, {0.95f, 0.75f, 0.1f, 1})
                                .cone(0.8f, 1.6f, 8, {0.95f, 0.75f, 0.1f, 1}, {.position = {0, 1.5f, 0}})
                                .sphere(0.35f, 3, 6, {0.9f, 0.9f, 0.9f, 1}, {.position = {0, 2.6f, 0}})
                                .build("demo_buoy"));
  rs->add_mesh("demo_crate", MeshBuilder().box({2, 2, 2}, {0.3f, 0.7f, 0.25f, 1}).build("demo_crate"));
}

void register_sounds(engine::World& world) {
  engine::AudioSystem* audio = engine::audio(world);
  if (audio == nullptr || audio->has_clip("demo_engine")) return;
  // A low two-stroke chug: a pulse at 28 Hz through a soft envelope, one second, looped.
  constexpr int rate = 22050;
  // One second holds whole numbers of cycles of all three frequencies, 28, 110 and 55, so the end
  // meets the beginning and the loop doesn't click. A new frequency must be a whole number too.
  std::vector<float> s(rate);
  for (int i = 0; i < rate; ++i) {
    float t = static_cast<float>(i) / rate;
    float phase = std::fmod(t * 28.0f, 1.0f);
    // Each pulse decays from 1 to about 0.0001 before the next begins. The 55 Hz part below is
    // left outside it and hums on between pulses; the sum stays within 0.45 either way.
    float pulse = std::exp(-phase * 9.0f);
    s[static_cast<std::size_t>(i)] = 0.35f * pulse * std::sin(6.2832f * 110.0f * t) + 0.1f * std::sin(6.2832f * 55.0f * t);
  }
  audio->add_clip(engine::AudioClip::from_float("demo_engine", rate, 1, s));
}

// Builds a ship whose smoke and fire are its children, so they bob and roll with it. The ship
// itself is returned for the caller to add to or reparent.
engine::Object& ship(engine::World& world, const char* name, vec3 pos, float yaw, float phase) {
  engine::Object& o = world.create_object(name);
  o.transform().set_position(pos);
  o.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh_name = "demo_ship"});
  o.add<Bob>(phase).yaw_ = yaw;
  engine::Object& smoke = world.create_object("SmokeFX", &o);
  smoke.transform().set_local_position({-1.2f, 3.8f, 0});
  // At 24 particles a second living at most 4 seconds, about 96 are alive at once, so the limit of
  // 120 leaves the stream unbroken. A higher rate or longer life needs a higher limit.
  smoke.add<engine::ParticleSystem>(engine::ParticleSystemDesc{.max_particles = 120,
                                                               .emission_rate = 24,
                                                               .lifetime_min = 2.5f,
                                                               .lifetime_max = 4,
                                                               .speed_min = 1.5f,
                                                               .speed_max = 2.5f,
                                                               .min_size = 0.8f,
                                                               .max_size = 1.4f,
                                                               .start_color = {0.35f, 0.35f, 0.37f, 0.8f},
                                                               .start_color_alt = {0.55f, 0.55f, 0.56f, 0.7f},
                                                               .shape_angle = 12,
                                                               .world_velocity = {1.2f, 0, 0.4f},
                                                               .size_start = 0.6f,
                                                               .size_end = 3.0f});
  engine::Object& fire = world.create_object("FireFX", &o);
  fire.transform().set_local_position({3.5f, 1.6f, 0});
  // The same sum gives at most about 32 live flames against a limit of 80. Additive blending makes
  // overlapping flames brighten each other.
  fire.add<engine::ParticleSystem>(engine::ParticleSystemDesc{.max_particles = 80,
                                                              .emission_rate = 40,
                                                              .lifetime_min = 0.4f,
                                                              .lifetime_max = 0.8f,
                                                              .speed_min = 2,
                                                              .speed_max = 3.5f,
                                                              .min_size = 0.5f,
                                                              .max_size = 0.9f,
                                                              .start_color = {1, 0.55f, 0.1f, 1},
                                                              .start_color_alt = {1, 0.85f, 0.3f, 1},
                                                              .shape_angle = 15,
                                                              .shape_radius = 0.4f,
                                                              .size_end = 0.2f,
                                                              .color_end = {1, 0.3f, 0.1f, 0},
                                                              .blend = engine::Blend::Additive});
  return o;
}

void build(engine::World& world) {
  // Assets come first because the objects below refer to them by name.
  register_assets(world);
  register_sounds(world);
  engine::RenderSystem* rs = engine::renderer(world);
  engine::Environment& env = rs->environment();
  env.ambient = {0.42f, 0.46f, 0.52f};
  env.fog = true;
  env.fog_color = vec3(k_horizon);
  // The frigate at z 40 is nearer than the fog's start, while the sea's far edge at z 340 lies
  // beyond its end and so disappears into the horizon colour.
  env.fog_start = 60;
  env.fog_end = 330;

  engine::Object& cam = world.create_object("Main Camera");
  cam.set_tag("MainCamera");
  cam.transform().set_position({0, 6, 0});
  cam.transform().set_rotation(engine::math::euler(5, 0, 0));
  // The camera is placed and turned before this point because the sky's corners are worked out
  // from its pose.
  auto& camera = cam.add<engine::CameraComponent>(engine::CameraDesc{.clear_color = k_horizon});

  engine::Object& sun = world.create_object("Directional Light");
  sun.transform().set_rotation(engine::math::euler(45, -35, 0));
  sun.add<engine::Light>(engine::LightDesc{.color = {1, 0.95f, 0.85f}, .intensity = 0.85f});

  // The sky: a backdrop 350 units out, from 200 pixels above the bottom of the screen to the top.
  {
    engine::Object& sky = world.create_object("Background", &cam);
    glm::vec2 s{static_cast<float>(world.screen().width), static_cast<float>(world.screen().height)};
    auto mesh = std::make_shared<engine::Mesh>();
    glm::vec2 px[4] = {{0, 200}, {0, s.y}, {s.x, s.y}, {s.x, 200}};
    // Screen corners become world points and then camera-local ones, since the sky is the camera's
    // child and must stay fixed in its view. The screen size is read once, at build.
    for (auto p : px) mesh->positions.push_back(cam.transform().inverse_transform_point(camera.screen_to_world({p, 350})));
    // These follow the corner order above, bottom left, top left, top right, bottom right, so v =
    // 0 puts the horizon colour at the lower edge.
    mesh->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    // Fog is off because at 350 units the backdrop lies past the fog's end and would turn into one
    // flat colour.
    sky.add<engine::MeshRenderer>(
        engine::MeshRendererDesc{.mesh = mesh, .texture = "demo_sky", .lit = false}).material().fog = false;
  }

  engine::Object& sea = world.create_object("Sea");
  // Half of the 340-unit depth, so the sea runs from below the camera to z 340, just short of the
  // sky.
  sea.transform().set_position({0, 0, 170});
  sea.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = MeshBuilder().plane({900, 340}, 1, vec4(1), 30).build("demo_sea_plane"), .color = k_sea, .texture = "demo_sea"});
  sea.add<SeaScroll>();

  ship(world, "ship_frigate", {-12, 0.6f, 40}, 0, 0).add<engine::AudioSource>(
      engine::AudioSourceDesc{.loop = true, .volume = 0.4f, .play_on_enable = true}).set_clip(engine::audio(world)->clip("demo_engine"));
  ship(world, "ship_destroyer", {22, 0.6f, 95}, 180, 1.7f);
  ship(world, "ship_far", {-40, 0.6f, 190}, 0, 3.1f);

  for (int i = 0; i < 4; ++i) {
    engine::Object& b = world.create_object("buoy");
    b.transform().set_position({-18.0f + 12.0f * static_cast<float>(i), 0, 25.0f + 6.0f * static_cast<float>(i)});
    b.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh_name = "demo_buoy"});
    b.add<Bob>(static_cast<float>(i));
  }
  engine::Object& crate = world.create_object("ConvoyCrate");
  crate.transform().set_position({8, 1, 30});
  crate.transform().set_rotation(engine::math::euler(0, 30, 0));
  crate.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh_name = "demo_crate"});
  crate.add<Bob>(0.5f);

  engine::Object& banner = world.create_object("Level");
  banner.transform().set_position({0, 14, 60});
  banner.add<engine::TextMesh>(engine::TextMeshDesc{.text = "Level 1", .color = {1, 1, 1, 1}, .size = 4});

  // The UI: an orthographic camera two units high over a root scaled for the 1024 × 768 layout.
  engine::Object& ui_cam = world.create_object("UICamera");
  ui_cam.set_layer(engine::k_ui_layer);
  ui_cam.add<engine::CameraComponent>(engine::CameraComponent::ui_desc());
  engine::Object& root = world.create_object("UIRoot");
  root.set_layer(engine::k_ui_layer);
  float h = static_cast<float>(world.screen().height), w = static_cast<float>(world.screen().width);
  // The view is 2 units high and 2w/h wide, shared out over 768 and 1024 layout units. At 1920 ×
  // 1080 the x scale is about 0.00347 and the y scale 0.00260, so the layout stretches sideways to
  // fill a wide screen.
  root.transform().set_local_scale({2 * w / (1024 * h), 2.0f / 768, 2 / h});
  engine::Object& label = world.create_object("ScoreCount", &root);
  label.set_layer(engine::k_ui_layer);
  // Layout units from the centre: 12 in from the left edge at -512 and 34 below the top at 384.
  label.transform().set_local_position({-500, 350, 0});
  label.add<engine::TextMesh>(engine::TextMeshDesc{
      .text = "0001250", .color = {1, 0.9f, 0.3f, 1}, .size = 48, .anchor = engine::TextAnchor::UpperLeft});
}

content::Registration reg([](engine::Catalogue& c) {
  c.add_scene("renderdemo", build);
  // One more smoking, burning ship, for scenes that want a crowded sea.
  c.add_template("demo_ship", [](engine::World& world, engine::Object& root) {
    // The template may be used in a world where build never ran, so it registers the meshes
    // itself.
    register_assets(world);
    // The root's z doubles as the bobbing phase, so ships at different depths move out of step,
    // and ships at the same depth move together.
    engine::Object& s = ship(world, "demo_ship_model", root.transform().position(), 0, root.transform().position().z);
    s.transform().set_parent(&root.transform(), true);
  });
});

}  // namespace
