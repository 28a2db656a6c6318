// SDL_mixer through SDL's dummy audio driver, which plays in real time into nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "engine/core/alloc_counter.h"
#include "tests/support/offscreen.h"

namespace {

TEST(SdlAudio, PlaysStopsAndEndsSoundsAtAnyPitch) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  auto backend = engine::make_sdl_audio(&error);
  if (!backend) GTEST_SKIP() << "no sound device: " << error;
  std::vector<float> s(2205, 0.2f);  // 0.1 s at 22050 Hz, converted to the device's rate
  engine::AudioClipPtr clip = engine::AudioClip::from_float("Sfx_keyclick", 22050, 1, s);
  backend->set_master_volume(0.2f);

  engine::VoiceId loop = backend->play(clip, 0.5f, 1.0f, true, engine::AudioGroup::Effects);
  ASSERT_NE(loop, 0u);
  engine::VoiceId fast = backend->play(clip, 1.0f, 4.0f, false, engine::AudioGroup::Effects);  // lasts 25 ms
  ASSERT_NE(fast, 0u);
  EXPECT_TRUE(backend->playing(loop));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(backend->playing(loop));
  EXPECT_FALSE(backend->playing(fast));
  // A group's volume reaches the channels of its sounds and no others.
  engine::VoiceId tune = backend->play(clip, 1.0f, 1.0f, true, engine::AudioGroup::Music);
  backend->set_group_volume(engine::AudioGroup::Music, 0.5f);
  // Under the master volume of 0.2, to the mixer's steps of 1/128.
  EXPECT_NEAR(backend->level(tune), 0.5f * 0.2f, 0.01f);
  EXPECT_NEAR(backend->level(loop), 0.5f * 0.2f, 0.01f);  // its own 0.5, effects at full
  backend->set_group_volume(engine::AudioGroup::Effects, 0.5f);
  EXPECT_NEAR(backend->level(loop), 0.25f * 0.2f, 0.01f);
  EXPECT_NEAR(backend->level(tune), 0.5f * 0.2f, 0.01f);
  backend->set_group_volume(engine::AudioGroup::Effects, 1.0f);
  backend->stop(tune);
  backend->stop(loop);
  EXPECT_FALSE(backend->playing(loop));

  // More sounds at once than the mixer starts with: none is lost.
  std::vector<engine::VoiceId> many;
  for (int i = 0; i < 100; ++i) many.push_back(backend->play(clip, 1.0f, 1.0f, true, engine::AudioGroup::Effects));
  for (auto v : many) EXPECT_TRUE(backend->playing(v));
  for (auto v : many) backend->stop(v);
  // A finished voice's channel, played again, is not mistaken for the old voice.
  engine::VoiceId again = backend->play(clip, 1.0f, 1.0f, true, engine::AudioGroup::Effects);
  EXPECT_TRUE(backend->playing(again));
  EXPECT_FALSE(backend->playing(many[0]));
  EXPECT_EQ(backend->play(nullptr, 1, 1, false, engine::AudioGroup::Effects), 0u);
  EXPECT_EQ(backend->play(clip, 1, 0, false, engine::AudioGroup::Effects), 0u);
}

// A clip is made ready for the device when it is registered, at a scene's load: its first play,
// in some frame long after, neither converts it nor allocates.
TEST(SdlAudio, ARegisteredClipsFirstPlayAllocatesNothing) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocations are not counted under the sanitizer";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::testing::Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << "no offscreen window: " << o.unavailable();
  engine::AudioSystem& audio = *engine::audio(o.world());
  if (audio.backend().name().rfind("sdl_mixer:", 0) != 0) GTEST_SKIP() << "no sound device";
  std::vector<float> s(22050, 0.2f);  // a second at 22050 Hz, not the device's rate
  audio.add_clip(engine::AudioClip::from_float("Sfx_first", 22050, 1, s));
  audio.add_clip(engine::AudioClip::from_float("Sfx_rare", 22050, 1, s));
  engine::AudioClipPtr first = audio.clip("Sfx_first"), rare = audio.clip("Sfx_rare");
  ASSERT_NE(audio.play(first, "test", 1, 1, false, false, engine::AudioGroup::Effects), 0u);
  engine::alloc::Scope scope;
  EXPECT_NE(audio.play(rare, "test", 1, 1, false, false, engine::AudioGroup::Effects), 0u);
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
