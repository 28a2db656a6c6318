/*
 * Drives audio sources in a headless world and checks what reaches the play records and the null
 * backend's voices. Most tests give a source a made-up tone, play it, then step the harness clock
 * to see whether it still sounds. The records hold what was asked for at each play, while the
 * backend's levels and voice count show what sounds now. The last test leaves the world out and
 * checks the resampling arithmetic on bare clips.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null/null_audio.h"
#include "tests/support/harness.h"

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSource;
using engine::testing::Harness;

namespace {

// Length is all that matters here, so the samples are one constant level: 0.5 s at the default
// rate of 1000 gives 500 mono samples.
AudioClipPtr tone(const char* name, float seconds, int rate = 1000) {
  std::vector<float> s(static_cast<std::size_t>(seconds * static_cast<float>(rate)), 0.25f);
  return AudioClip::from_float(name, rate, 1, s);
}

// The order of the members matters: each initialiser uses the ones above it, so the harness must
// come first and the source last.
struct AudioFixture : ::testing::Test {
  Harness h;
  engine::AudioSystem& audio = *engine::audio(h.world());
  engine::Object& ship = h.world().create_object("ship_frigate");
  AudioSource& source = ship.add<AudioSource>();
};

TEST_F(AudioFixture, PlayIsRecordedAndLastsTheClipLengthOverThePitch) {
  source.set_clip(tone("Sfx_Sinking", 0.5f));
  source.set_volume(0.8f);
  source.set_pitch(2.0f);
  h.step(6);  // 0.1 s
  source.play();
  ASSERT_EQ(audio.plays().size(), 1u);
  const engine::PlayRecord& p = audio.plays()[0];
  EXPECT_EQ(p.clip, "Sfx_Sinking");
  EXPECT_EQ(p.source, "ship_frigate");
  EXPECT_FLOAT_EQ(p.volume, 0.8f);
  EXPECT_FLOAT_EQ(p.pitch, 2.0f);
  EXPECT_NEAR(p.time, 0.1, 1e-6);
  EXPECT_FALSE(p.loop);
  EXPECT_TRUE(source.is_playing());
  // The clip of 0.5 s at pitch 2 lasts 0.25 s. Twelve steps of 1/60 s reach 0.2 s, and the six
  // after them 0.3 s, past its end.
  h.step(12);  // 0.2 s: still within 0.25 s
  EXPECT_TRUE(source.is_playing());
  h.step(6);
  EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioFixture, LoopPlaysUntilStoppedOrItsObjectGoesInactive) {
  source.set_clip(tone("Sfx_Engine", 0.1f));
  source.set_loop(true);
  source.play();
  // Sixty steps are one second, ten lengths of this clip, so only the loop can keep it sounding.
  h.step(60);
  EXPECT_TRUE(source.is_playing());
  source.stop();
  EXPECT_FALSE(source.is_playing());

  source.play();
  ship.set_active(false);
  EXPECT_FALSE(source.is_playing());
  source.play();  // an inactive source stays silent
  // The two plays are the first and the one after the stop. The play on the inactive object leaves
  // no record, and activating the object again does not resume the loop.
  EXPECT_EQ(audio.play_count("Sfx_Engine"), 2u);
  ship.set_active(true);
  EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioFixture, OneShotsLayerOverTheClipAndScaleTheSourceVolume) {
  source.set_clip(tone("Sfx_Engine", 1.0f));
  source.set_volume(0.5f);
  source.play();
  source.play_one_shot(tone("Sfx_Fire1", 0.2f), 0.5f);
  ASSERT_EQ(audio.plays().size(), 2u);
  EXPECT_TRUE(audio.plays()[1].one_shot);
  // The one-shot's own scale times the source's volume: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(audio.last_play("Sfx_Fire1")->volume, 0.25f);
  EXPECT_TRUE(source.is_playing());  // the one-shot did not replace the clip
  source.play_one_shot(nullptr);     // nothing to play is no error
  EXPECT_EQ(audio.plays().size(), 2u);
}

TEST_F(AudioFixture, DestroyingTheObjectSilencesItsSounds) {
  source.set_clip(tone("Sfx_Horn", 0.1f));
  source.set_loop(true);
  source.play();
  // The cast is unchecked, so it relies on the harness running the null backend.
  auto& backend = static_cast<const engine::NullAudioBackend&>(audio.backend());
  EXPECT_EQ(backend.voice_count(), 1u);
  h.world().destroy(ship);
  // The voices are counted after a step, so silence is not required at the destroy call itself.
  h.step();
  EXPECT_EQ(backend.voice_count(), 0u);
}

// A run keeps no record of its sounds, or a long headless run would grow by one entry per sound.
TEST(AudioSystem, RecordsPlaysOnlyWhenAsked) {
  Harness h{{.record_sounds = false}};
  engine::AudioSystem& audio = *engine::audio(h.world());
  engine::Object& ship = h.world().create_object("ship_frigate");
  AudioSource& source = ship.add<AudioSource>();
  source.set_clip(tone("Sfx_Sinking", 0.5f));
  EXPECT_FALSE(audio.recording());
  for (int i = 0; i < 3; ++i) source.play_one_shot(tone("Sfx_Ping", 0.1f));
  source.play();
  // Whether a source is playing must not depend on the records, which stay empty here.
  EXPECT_TRUE(source.is_playing());
  EXPECT_TRUE(audio.plays().empty());
}

TEST(AudioSystem, ClipsByNameMasterVolumeAndUnknownNames) {
  Harness h;
  auto& audio = *engine::audio(h.world());
  audio.add_clip(tone("Sfx_break", 0.1f));
  EXPECT_TRUE(audio.clip("Sfx_break"));
  EXPECT_FALSE(audio.clip("Sfx_brake"));
  // Asked for twice on purpose: an unknown name gives no clip each time but is logged once.
  EXPECT_FALSE(audio.clip("Sfx_brake"));
  EXPECT_EQ(h.log_count("no clip named 'Sfx_brake'"), 1u);
  audio.set_master_volume(0.2f);
  EXPECT_FLOAT_EQ(audio.master_volume(), 0.2f);
  // Volumes outside 0..1 are clamped to the nearer end, not refused.
  audio.set_master_volume(3.0f);
  EXPECT_FLOAT_EQ(audio.master_volume(), 1.0f);
  audio.set_master_volume(-1.0f);
  EXPECT_FLOAT_EQ(audio.master_volume(), 0.0f);
}

TEST(AudioSystem, MusicAndEffectsHaveTheirOwnVolumesUnderTheMaster) {
  Harness h;
  auto& audio = *engine::audio(h.world());
  auto& backend = static_cast<const engine::NullAudioBackend&>(audio.backend());
  engine::Object& o = h.world().create_object("menu");
  auto& music = o.add<AudioSource>(engine::AudioSourceDesc{
      .clip = tone("music_menu", 1.0f), .loop = true, .volume = 0.8f, .group = engine::AudioGroup::Music});
  auto& sfx = o.add<AudioSource>(engine::AudioSourceDesc{.clip = tone("Click", 1.0f), .loop = true});
  music.play();
  sfx.play();
  ASSERT_EQ(audio.plays().size(), 2u);
  EXPECT_EQ(audio.plays()[0].group, engine::AudioGroup::Music);
  EXPECT_EQ(audio.plays()[1].group, engine::AudioGroup::Effects);
  // The voices are the first two the backend gave out.
  const engine::VoiceId m = 1, e = 2;

  // A voice's level is source volume * group volume * master. The music gets 0.8 * 0.25 * 0.5 =
  // 0.1, the effects 1 * 1 * 0.5 = 0.5.
  audio.set_master_volume(0.5f);
  audio.set_group_volume(engine::AudioGroup::Music, 0.25f);
  EXPECT_FLOAT_EQ(backend.level(m), 0.8f * 0.25f * 0.5f);
  EXPECT_FLOAT_EQ(backend.level(e), 0.5f);
  // Silencing the effects leaves the music where it was, for what plays and what starts later.
  audio.set_group_volume(engine::AudioGroup::Effects, 0.0f);
  EXPECT_FLOAT_EQ(backend.level(m), 0.1f);
  EXPECT_FLOAT_EQ(backend.level(e), 0.0f);
  music.play();
  // Playing again takes a new voice, the third, which must start at the group volume already set.
  EXPECT_FLOAT_EQ(backend.level(3), 0.1f);
  audio.set_group_volume(engine::AudioGroup::Music, 7.0f);
  EXPECT_FLOAT_EQ(audio.group_volume(engine::AudioGroup::Music), 1.0f);
}

TEST(AudioClip, ResamplingChangesLengthAndInterpolates) {
  std::vector<float> ramp{0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
  auto clip = AudioClip::from_float("ramp", 100, 1, ramp);
  EXPECT_EQ(engine::resample(*clip, 1.0f).size(), 5u);
  auto up = engine::resample(*clip, 2.0f);
  ASSERT_EQ(up.size(), 3u);  // frames 0, 2, 4
  EXPECT_EQ(up[1], clip->samples[2]);
  // At half speed the read position moves by half a frame, 0 to 4 in steps of 0.5, which makes
  // nine frames. The second lies midway between the first two samples, give or take one for
  // rounding.
  auto down = engine::resample(*clip, 0.5f);
  ASSERT_EQ(down.size(), 9u);
  EXPECT_NEAR(down[1], (clip->samples[0] + clip->samples[1]) / 2, 1);
  EXPECT_TRUE(engine::resample(*clip, 0.0f).empty());

  std::vector<float> stereo{1, -1, 1, -1};  // two frames, left high and right low
  auto st = AudioClip::from_float("st", 100, 2, stereo);
  auto slow = engine::resample(*st, 0.5f);
  // Positions 0, 0.5 and 1 make three frames of two samples. Samples 2 and 3 are the in-between
  // frame's left and right, and blending across channels instead of frames would bring both to
  // about zero.
  ASSERT_EQ(slow.size(), 6u);
  EXPECT_GT(slow[2], 0);
  EXPECT_LT(slow[3], 0);
  // Length counts frames, not samples: 2 / 100 = 0.02 s.
  EXPECT_FLOAT_EQ(st->length(), 0.02f);
}

}  // namespace
