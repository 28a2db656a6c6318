/*
 * Dresses the battle scene with a backdrop fitted to the screen, a drifting sea, rescaled particle
 * emitters, spinning objects, explosion debris and sounds, and switches for cheaper rendering. The
 * components run independently of one another. What they share is one random generator, drawn on
 * by the debris, the explosion sounds and the repeating sounds, so an extra draw in one shifts the
 * values the others get. The sea moves by a fixed amount each physics step, while debris and
 * repeating sounds rely on delayed calls.
 */
#include "game/air/dressing.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/render/camera_component.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/battle/names.h"
#include "game/shell/diagnostics.h"

namespace air {

// Created on first use with a fixed seed, so the same order of draws gives the same values in each
// run.
engine::Random& dressing_random() {
  static engine::Random r(0x5eaf0a3u);
  return r;
}

namespace {
bool g_low_quality_run = false;
}

void set_low_quality_for_run(bool on) { g_low_quality_run = on; }

// The flag for this run wins over the saved setting, and can only turn low quality on: clearing it
// leaves a stored 1 in force. A stored value other than 1 counts as off.
bool low_quality(engine::World& w) { return g_low_quality_run || w.settings().get_int(k_low_quality_key, 0) == 1; }

void simple_diffuse(engine::Material& m) {
  // The renderer's shading is one diffuse light at most; what costs beyond it is the fog worked
  // out for every pixel. A surface drawn without light stays so: cheaper still.
  m.fog = false;
}

}  // namespace air

// --- Background -------------------------------------------------------------------------------

void Background::CreateBackground() {
  engine::World& w = world();
  engine::Object& bg = w.create_object("Background", &object());
  bg.set_layer(object().layer());
  bg.transform().set_local_position({0, 0, 0});
  bg.transform().set_local_rotation({1, 0, 0, 0});
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Background";
  const float sw = static_cast<float>(w.screen().width), sh = static_cast<float>(w.screen().height);
  if (engine::CameraComponent* cam = engine::main_camera(w)) {
    // Each corner is projected to k_distance in front of the camera, so the quad fills the view
    // from k_bottom_px up to the top edge at the screen size of this moment.
    for (glm::vec2 px : {glm::vec2(0, k_bottom_px), glm::vec2(0, sh), glm::vec2(sw, sh), glm::vec2(sw, k_bottom_px)})
      mesh->positions.push_back(cam->screen_to_world({px.x, px.y, k_distance}));
  } else {
    D::log("Background: no main camera to fit the backdrop to");
    // Four equal points keep the indices below valid while the quad covers no area.
    mesh->positions.assign(4, glm::vec3(0));
  }
  // These follow the corner order above: bottom left, top left, top right, bottom right. Changing
  // one list without the other would turn or mirror the picture.
  mesh->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  mesh->indices = {0, 1, 2, 0, 2, 3};
  bg.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh, .material = BackgroundMaterial});
  built = &bg;
}

// --- the sea ----------------------------------------------------------------------------------

namespace {
void set_offset(engine::Object& o, float v) {
  if (auto* r = o.get<engine::MeshRenderer>()) r->material().texture_offset = {0, v};
}
}  // namespace

void water::fixed_update() {
  transform().rotate_euler({0, 0.01f, 0});
  offset -= 0.001f;
  // Keeps the offset from growing without end: 0.0004 less 0.001 is -0.0006, which becomes 0.9994.
  // On a repeating texture the jump of one whole tile does not show.
  if (offset < 0) offset += 1;
  set_offset(object(), offset);
}

void waterU::start() {
  offset = 0;
  y = 0;
  pos = transform().position();
}

void waterU::fixed_update() {
  offset -= 0.0004f;
  if (offset < 0) offset += 1;
  set_offset(object(), offset);
  y += 0.005f;
  // The height is worked out from the starting position, not the current one, so the swing of 0.7
  // either way never drifts. At 0.005 radians a step, a full wave takes about 1257 steps.
  newpos = {pos.x, pos.y + 0.7f * std::sin(y), pos.z};
  transform().set_position(newpos);
}

// --- Scale ------------------------------------------------------------------------------------

void Scale::UpdateScale() {
  // The first pass records the emitters' own values, and each pass scales from those. A scale of 2
  // followed by 3 therefore gives three times the original size, not six.
  if (firstUpdate) {
    minsize.clear();
    maxsize.clear();
    worldvelocity.clear();
    localvelocity.clear();
    rndvelocity.clear();
    scaleBackUp.clear();
    for (auto& e : particleEmitters) {
      engine::ParticleSystem* p = e.get();
      // An emitter already gone still gets an entry, because the lists are matched to
      // particleEmitters by index.
      const auto d = p ? p->desc() : engine::ParticleSystemDesc{};
      minsize.push_back(d.min_size);
      maxsize.push_back(d.max_size);
      worldvelocity.push_back(d.world_velocity);
      localvelocity.push_back(d.local_velocity);
      rndvelocity.push_back(d.random_velocity);
      scaleBackUp.push_back(p ? p->transform().local_scale() : glm::vec3(1));
    }
  }
  // Emitters appended after the recording have no stored values and are left as they are.
  for (std::size_t i = 0; i < particleEmitters.size() && i < minsize.size(); ++i) {
    engine::ParticleSystem* p = particleEmitters[i].get();
    if (p == nullptr) continue;  // an emitter that has gone since
    auto& d = p->desc();
    d.min_size = minsize[i] * scale;
    d.max_size = maxsize[i] * scale;
    d.world_velocity = worldvelocity[i] * scale;
    d.local_velocity = localvelocity[i] * scale;
    d.random_velocity = rndvelocity[i] * scale;
    p->transform().set_local_scale(scaleBackUp[i] * scale);
  }
  firstUpdate = false;
}

// --- SpinObject -------------------------------------------------------------------------------

void SpinObject::update() {
  // The step comes from the real clock instead of the game's delta time, so the spin does not
  // follow the game's time scale.
  _timeAtCurrentFrame = world().clock().real_time();
  deltaTime = static_cast<float>(_timeAtCurrentFrame - _timeAtLastFrame);
  _timeAtLastFrame = _timeAtCurrentFrame;
  transform().rotate_euler(SpinSpeed * deltaTime);
}

// --- DetonatorSpray ---------------------------------------------------------------------------

void DetonatorSpray::start() {
  if (count <= 0) return;
  // ln 1 is 0, a divisor below: a bias of exactly 1 throws the pieces as if there were none.
  float bias = upwardsBias;
  if (bias == 1.0f) {
    static bool told = false;
    if (!told) D::log("DetonatorSpray: an upwards bias of 1 means no bias");
    told = true;
    bias = 0;
  }
  engine::Random& rnd = air::dressing_random();
  engine::World& w = world();
  const glm::vec3 at = transform().position();
  const glm::quat facing = transform().rotation();
  for (int i = 0; i < count; ++i) {
    glm::vec3 dir{rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f)};
    float len = glm::length(dir);
    // A vector too short to normalise would divide by almost zero, so that piece goes straight up.
    dir = len > 1e-4f ? dir / len : glm::vec3(0, 1, 0);
    _explosionPosition = dir * startingRadius * size;
    glm::vec3 v = velocity * size;
    engine::Ref<engine::Object> piece = w.create(sprayObject, at + _explosionPosition, facing, &object());
    if (piece.get() == nullptr) return;  // the template is missing; the world has said so
    // With size 2, limits 0.5 and 1.5 and a draw of 0.25, the piece is scaled to 2 * 0.75 = 1.5 on
    // all axes.
    _tmpScale = size * (minScale + rnd.value() * (maxScale - minScale));
    piece->transform().set_local_scale({_tmpScale, _tmpScale, _tmpScale});
    if (bias > 0) {
      // The logarithm divides the sideways speed and multiplies the vertical one. A bias of e,
      // about 2.718, has a logarithm of 1 and changes nothing; zero or less skips this step.
      float l = std::log(bias);
      v = {v.x / l, v.y * l, v.z / l};
    }
    if (auto* body = piece->get<engine::Body>()) body->set_velocity(dir * v);
    destroy(*piece, duration);
  }
}

// --- DetonatorSound ---------------------------------------------------------------------------

DetonatorSound::DetonatorSound() { receive(battle::names::Explode, [this] { Explode(); }); }

void DetonatorSound::start() {
  if (PlayOnStat) Explode();
}

// Turns a draw r into an index of a list of n: 0.5 with n 3 gives 1. A draw of exactly 1 would
// give n, so it is held to n - 1. The list must not be empty, which Explode checks before calling.
int DetonatorSound::pick(float r, int n) {
  int i = static_cast<int>(std::floor(r * static_cast<float>(n)));
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

void DetonatorSound::Explode() {
  engine::CameraComponent* cam = engine::main_camera(world());
  // Without a main camera the distance counts as 0, so any positive threshold selects the near
  // sounds. A distance equal to the threshold takes the far ones.
  float d = cam ? glm::distance(cam->transform().position(), transform().position()) : 0.0f;
  const auto& list = d < distanceThreshold ? nearSounds : farSounds;
  if (list.empty()) return;
  engine::AudioSource* src = _soundComponent.get();
  if (src == nullptr) return;
  src->play_one_shot(list[static_cast<std::size_t>(pick(air::dressing_random().value(), static_cast<int>(list.size())))]);
}

// --- Sound and PlaySound ----------------------------------------------------------------------

void Sound::update() {
  auto* src = object().get<engine::AudioSource>();
  if (idx >= 0 && idx < static_cast<int>(AllSounds.size()) && AllSounds[static_cast<std::size_t>(idx)] &&
      static_cast<float>(idx) < AllSounds[static_cast<std::size_t>(idx)]->length()) {
    if (src == nullptr) return;
    src->stop();
    src->set_clip(AllSounds[static_cast<std::size_t>(idx)]);
    src->set_volume(1);
    src->play();
    ++idx;
  }
}

// The random first delay keeps objects enabled together from sounding in step; after it, Play
// schedules itself again every 2 seconds.
void PlaySound::on_enable() { invoke("Play", air::dressing_random().range(0.1f, 3.0f), [this] { Play(); }); }

void PlaySound::Play() {
  if (!object().active_in_hierarchy()) return;  // the chain ends here
  if (auto* src = object().get<engine::AudioSource>(); src && SFX_ToPlay) {
    src->set_loop(false);
    src->set_pitch(1);
    src->play_one_shot(SFX_ToPlay, 1.0f);
  }
  // Counts rounds rather than sounds heard: it rises even when there is no source or clip to play.
  ++plays;
  invoke("Play", 2.0f, [this] { Play(); });
}

// --- MyCamera and AOptimise -------------------------------------------------------------------

void MyCamera::start() { initial_position = transform().position(); }

// Makes sure the main light is on, takes the fog off the listed materials and lets the renderer
// vary its resolution. An absent light, material or renderer is passed over.
void AOptimise::start() {
  D::logx("Using Diffuse shaders");
  if (engine::Light* l = Mainlight.get()) {
    l->set_enabled(true);
    l->object().set_active(true);
  }
  for (auto& m : diffuse)
    if (m) air::simple_diffuse(*m);
  if (engine::RenderSystem* r = engine::renderer(object().world())) r->set_dynamic_resolution();
}

void AOptimise::on_destroy() {
  // The scale belongs to the renderer, not to this component, so it has to be put back to full
  // here or it could stay reduced after this object is gone.
  if (engine::RenderSystem* r = engine::renderer(object().world())) r->set_scene_scale(1.0f);
}
