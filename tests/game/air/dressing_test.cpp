// The scene dressing: the sea stays in its texture's range and swells as it should, the spinner
// keeps the real clock, debris comes and goes, the bang is near or far, ambient calls stop with
// their object, and the backdrop sits where the camera sees it.
#include "game/air/dressing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/math/rotation.h"
#include "engine/physics/body.h"
#include "engine/render/camera_component.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "tests/support/harness.h"

namespace {

using engine::testing::Harness;

// Builds a flat mono clip at 1000 samples a second, so 0.2 seconds comes to 200 samples. Tests
// look plays up by the name given here.
engine::AudioClipPtr clip(const char* name, float seconds) {
  std::vector<float> s(static_cast<std::size_t>(seconds * 1000), 0.1f);
  return engine::AudioClip::from_float(name, 1000, 1, s);
}

// A one-template catalogue. The piece's body ignores gravity, so falling adds nothing to the
// velocity the test reads back.
std::shared_ptr<engine::Catalogue> debris_catalogue() {
  auto c = std::make_shared<engine::Catalogue>();
  c->add_template("Debris", [](engine::World&, engine::Object& root) {
    root.add<engine::Body>(engine::BodyDesc{.use_gravity = false});
  });
  return c;
}

// Unless a test passes a catalogue, the world gets an empty one, and there is no camera until
// camera() is called.
struct Scene {
  explicit Scene(std::shared_ptr<engine::Catalogue> c = std::make_shared<engine::Catalogue>()) : h({.catalogue = c}) {}
  engine::Object& camera(glm::vec3 at = {0, 0, 0}) {
    engine::Object& cam = h.world().create_object("Main Camera");
    cam.transform().set_position(at);
    cam.add<engine::CameraComponent>();
    return cam;
  }
  Harness h;
};

TEST(Sea, OffsetsStayWithinTheTextureAndTheSwellRisesAndFalls) {
  Scene s;
  engine::Object& open = s.h.world().create_object("Sea");
  open.add<engine::MeshRenderer>();
  water& w = open.add<water>();
  engine::Object& layer = s.h.world().create_object("Layer");
  layer.transform().set_position({0, -2, 0});
  layer.add<engine::MeshRenderer>();
  waterU& u = layer.add<waterU>();
  s.h.step();  // both start

  float low = 1e9f, high = -1e9f;
  int last_top = -1, period = 0;
  float before = 0, prev = 0;
  // Calling fixed_update directly makes a million ticks affordable and gives both offsets time to
  // drift out of 0 to 1 if they ever could. The swell is measured over the first 5000 calls only,
  // enough for several crests.
  for (int i = 0; i < 1'000'000; ++i) {
    w.fixed_update();
    u.fixed_update();
    ASSERT_GE(w.offset, 0.0f) << i;
    ASSERT_LE(w.offset, 1.0f) << i;
    ASSERT_GE(u.offset, 0.0f) << i;
    ASSERT_LE(u.offset, 1.0f) << i;
    if (i < 5000) {
      float y = layer.transform().position().y;
      low = std::min(low, y);
      high = std::max(high, y);
      // The middle of three samples is the highest. Two real samples must exist first, hence i >
      // 1. The crest itself was at i - 1, but that shift is the same each time and cancels in the
      // difference.
      if (i > 1 && prev > before && prev > y) {  // a crest
        if (last_top >= 0) period = i - last_top;
        last_top = i;
      }
      before = prev;
      prev = y;
    }
  }
  // The layer was placed at -2, so these limits mean a swing of 0.7 either way.
  EXPECT_NEAR(low, -2.7f, 0.01f);
  EXPECT_NEAR(high, -1.3f, 0.01f);
  // A sine whose phase moves 0.005 a call repeats after 2π / 0.005, about 1256.6 calls. Crests
  // fall on whole calls, hence the margin of 2.
  EXPECT_NEAR(period, 1257, 2);
  EXPECT_EQ(open.get<engine::MeshRenderer>()->material().texture_offset.x, 0.0f);
  EXPECT_FLOAT_EQ(open.get<engine::MeshRenderer>()->material().texture_offset.y, w.offset);
}

TEST(SpinObject, TurnsOnTheRealClockWhileTheGameIsPaused) {
  Scene s;
  engine::Object& mast = s.h.world().create_object("Radar");
  mast.add<SpinObject>().SpinSpeed = {0, 90, 0};
  // Scale 0 stops game time, so a spin driven by the game clock would leave forward where it was.
  s.h.world().clock().set_time_scale(0);
  s.h.step_seconds(1.0f);
  glm::vec3 fwd = mast.transform().forward();
  // A quarter turn about y in a second of real time: forward has swung to the side.
  EXPECT_NEAR(std::abs(fwd.x), 1.0f, 0.05f);
  // 0.08 allows about 4.6 degrees of error, some 0.05 seconds of turning at 90 degrees a second.
  EXPECT_NEAR(fwd.z, 0.0f, 0.08f);
}

TEST(DetonatorSpray, ThrowsCountPiecesThatGoAfterTheirDuration) {
  struct Case {
    int count;
    float bias;
    std::size_t pieces;
  };
  // Zero and negative counts must both throw nothing. The last two cases differ only in bias, so a
  // difference between them comes from the special value 1.
  for (Case c : {Case{0, 0, 0}, Case{-3, 0, 0}, Case{10, 0, 10}, Case{10, 1, 10}}) {
    SCOPED_TRACE(c.count);
    Scene s(debris_catalogue());
    engine::Object& boom = s.h.world().create_object("Boom");
    boom.transform().set_position({5, 0, 0});
    auto& spray = boom.add<DetonatorSpray>();
    // The fields are filled in before the first step, which is when the pieces are thrown.
    spray.sprayObject = "Debris";
    spray.count = c.count;
    spray.startingRadius = 2;
    spray.upwardsBias = c.bias;
    spray.duration = 1.5f;
    s.h.step();
    ASSERT_EQ(boom.transform().children().size(), c.pieces);
    for (auto* t : boom.transform().children()) {
      // Checked after a single step: the pieces must still lie on the sphere of startingRadius
      // around the object, not around the world's origin.
      EXPECT_NEAR(glm::distance(t->position(), glm::vec3(5, 0, 0)), 2.0f, 1e-3f);
      glm::vec3 v = t->object().get<engine::Body>()->velocity();
      EXPECT_FALSE(std::isnan(v.x) || std::isinf(v.x));
      EXPECT_GT(glm::length(v), 0.1f);
    }
    // The message is expected only when the bias is 1 and pieces were really thrown, so the case
    // with bias 0 must stay quiet.
    EXPECT_EQ(s.h.log_count("an upwards bias of 1 means no bias") > 0, c.bias == 1 && c.pieces > 0);
    // A tenth of a second beyond the 1.5 second duration.
    s.h.step_seconds(1.6f);
    EXPECT_TRUE(boom.transform().children().empty());
  }
}

TEST(DetonatorSound, NearBelowTheThresholdFarFromItAndTheLastClipForOne) {
  // The camera stands at the origin, so d is the distance to it. 49.9 and 50 pin the edge: exactly
  // 50 already counts as far.
  for (float d : {10.0f, 49.9f, 50.0f, 120.0f}) {
    Scene s;
    s.camera();
    engine::Object& boom = s.h.world().create_object("Boom");
    boom.transform().set_position({0, 0, d});
    auto& ds = boom.add<DetonatorSound>();
    ds.nearSounds = {clip("near", 0.2f)};
    ds.farSounds = {clip("far", 0.2f)};
    ds._soundComponent = &boom.add<engine::AudioSource>();
    s.h.step();
    boom.send("Explode");  // as the pools hand it out
    auto* a = engine::audio(s.h.world());
    EXPECT_EQ(a->play_count("near"), d < 50 ? 1u : 0u) << d;
    EXPECT_EQ(a->play_count("far"), d < 50 ? 0u : 1u) << d;
  }
  // Scaling 1.0 by 3 clips would give index 3, one past the end, so the result has to be held at
  // 2. In the middle, 0.5 * 3 = 1.5 drops to 1.
  EXPECT_EQ(DetonatorSound::pick(1.0f, 3), 2);
  EXPECT_EQ(DetonatorSound::pick(0.0f, 3), 0);
  EXPECT_EQ(DetonatorSound::pick(0.5f, 3), 1);
}

TEST(PlaySound, CallsEveryTwoSecondsAndStopsOnceItsObjectIsHidden) {
  Scene s;
  engine::Object& gulls = s.h.world().create_object("Gulls");
  gulls.add<engine::AudioSource>();
  auto& p = gulls.add<PlaySound>();
  p.SFX_ToPlay = clip("gull", 0.3f);
  s.h.step_seconds(3.05f);  // the first call comes within 3 s
  EXPECT_GE(p.plays, 1);
  // A first call at 3 seconds at the latest is followed by another two seconds later, so at least
  // two have come by now.
  s.h.step_seconds(4.0f);
  int before = p.plays;
  EXPECT_GE(before, 2);
  gulls.set_active(false);
  // Long enough for about three more calls if the chain were still running.
  s.h.step_seconds(6.0f);
  EXPECT_EQ(p.plays, before);  // the one call still due found it hidden and ended the chain
  EXPECT_EQ(engine::audio(s.h.world())->play_count("gull"), static_cast<std::size_t>(before));
}

TEST(Background, CornersLieWhereTheCameraSeesTheScreenFrom200PixelsUp) {
  Scene s;
  engine::Object& cam = s.camera({0, 20, 20});
  cam.transform().set_rotation(engine::math::euler(10, 0, 0));
  engine::Object& sky = s.h.world().create_object("Sky");
  auto& bg = sky.add<Background>();
  s.h.step();
  ASSERT_NE(bg.built.get(), nullptr);
  EXPECT_EQ(bg.built->name(), "Background");
  const auto& m = *bg.built->get<engine::MeshRenderer>()->mesh();
  ASSERT_EQ(m.positions.size(), 4u);
  auto* c = cam.get<engine::CameraComponent>();
  // Bottom left, top left, top right, bottom right, in pixels counted up from the bottom of a 1024
  // by 768 screen. The mesh must list its corners in this order.
  const glm::vec2 px[] = {{0, 200}, {0, 768}, {1024, 768}, {1024, 200}};
  for (int i = 0; i < 4; ++i) {
    // The vertices go in untransformed, so they must already be world positions. The z that comes
    // back is the depth in front of the camera, 350 for all four, which makes the backdrop face
    // the tilted camera squarely.
    glm::vec3 sp = c->world_to_screen(m.positions[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(sp.x, px[i].x, 0.05f) << i;
    EXPECT_NEAR(sp.y, px[i].y, 0.05f) << i;
    EXPECT_NEAR(sp.z, 350.0f, 0.05f) << i;
  }
  // Two triangles sharing the diagonal from bottom left to top right.
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(Scale, ScalesEveryEmitterFromWhatItFirstWasAndSkipsOnesThatWent) {
  Scene s;
  engine::Object& fx = s.h.world().create_object("Burst");
  auto& p = fx.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .min_size = 1, .max_size = 2, .world_velocity = {0, 3, 0}, .random_velocity = {1, 1, 1}});
  engine::Object& gone = s.h.world().create_object("Gone");
  auto& sc = fx.add<Scale>();
  sc.particleEmitters = {&p, &gone.add<engine::ParticleSystem>()};
  sc.scale = 2;
  sc.UpdateScale();
  sc.scale = 3;  // from the first figures, not from the doubled ones
  // Goes between the two updates, so the second one meets a list entry whose object has been
  // destroyed.
  s.h.world().destroy(gone);
  s.h.step();
  sc.UpdateScale();
  EXPECT_FALSE(sc.firstUpdate);
  // The smallest size began at 1: scale 2 made it 2, and scale 3 must make it 3. Multiplying the
  // already scaled figure would give 6.
  EXPECT_FLOAT_EQ(p.desc().min_size, 3);
  EXPECT_FLOAT_EQ(p.desc().max_size, 6);
  EXPECT_EQ(p.desc().world_velocity, glm::vec3(0, 9, 0));
  EXPECT_EQ(p.desc().random_velocity, glm::vec3(3));
  // The object's own scale is likewise set to 3, not multiplied up from the earlier 2.
  EXPECT_EQ(fx.transform().local_scale(), glm::vec3(3));
}

}  // namespace
