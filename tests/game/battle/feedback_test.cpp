// What a player is shown and hears when something happens in a battle, and that none of it moves
// the battle itself.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/render/camera_component.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/battle/feedback.h"
#include "game/battle/names.h"
#include "game/battle/pause.h"
#include "game/shell/music.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

using battle_test::Battle;

// Dereferences the instance unchecked, so a test must build its Battle before calling this.
Feedback& feedback() { return *Feedback::instance.get(); }
engine::CameraComponent& camera(Battle& b) { return *engine::main_camera(b.h.world()); }
// A running total for this world's audio, not what sounds at the moment. That is why a test can
// ask again later and expect the same 1 to prove that nothing was played twice.
std::size_t plays(Battle& b, const char* clip) { return engine::audio(b.h.world())->play_count(clip); }

TEST(Feedback, AHullHitShakesThePictureFlashesTheEdgesSoundsTheAlarmAndSettles) {
  Battle b;
  engine::CameraComponent& cam = camera(b);
  const glm::vec3 ship{30, 0, 120};
  // Projected before the hit, so it is the steady view that the shaken camera is compared with.
  const glm::vec3 aimed = cam.world_to_screen(ship);
  Score::AddHealth(-1);
  // Feedback reacts in a frame, not inside AddHealth, so one step is run before looking at the
  // shake, the flash and the alarm.
  b.h.step();
  EXPECT_GT(glm::length(cam.shake_offset()), 0.0f);
  EXPECT_EQ(cam.world_to_screen(ship), aimed) << "the shake is only seen: aiming keeps the steady view";
  engine::ui::Sprite& flash = *feedback().EdgeFlash.get();
  EXPECT_TRUE(flash.visible());
  EXPECT_GT(flash.colour().a, 0.5f);
  EXPECT_EQ(plays(b, "hull_alarm"), 1u);

  // The extra 0.05 s is three frames at 60 a second, which puts the check clearly past the end of
  // the shake rather than on its last frame.
  b.play(Feedback::k_shake_seconds + 0.05f);
  EXPECT_FALSE(feedback().shaking());
  EXPECT_EQ(cam.shake_offset(), glm::vec3(0)) << "the view comes back to rest";
  b.play(Feedback::k_flash_seconds);
  EXPECT_FALSE(flash.visible());
  // Health that comes back is no hit.
  Score::AddHealth(1);
  // Without this step the checks below would pass even if regained health did start a shake, as no
  // frame would have seen the change.
  b.h.step();
  EXPECT_FALSE(feedback().shaking());
  EXPECT_EQ(plays(b, "hull_alarm"), 1u);
}

TEST(Feedback, PointsRiseAboveWhereTheyWereWonAndLossesShowRed) {
  Battle b;
  Feedback::Points(200, {10, 0, 100});
  Feedback::Points(-3000, {-10, 0, 100});
  b.h.step();
  // A fresh battle has no labels showing, so the two calls take labels 0 and 1 in the order they
  // were made.
  engine::TextMesh& gain = *feedback().Popups[0].get();
  engine::TextMesh& loss = *feedback().Popups[1].get();
  EXPECT_EQ(gain.text(), "+200");
  EXPECT_EQ(loss.text(), "-3000");
  EXPECT_GT(gain.color().g, loss.color().g);
  // Read after the first step, so the later height is compared with a label already placed above
  // the sea, not with the point passed in.
  float y0 = gain.object().transform().position().y;
  EXPECT_GT(y0, 0.0f);
  EXPECT_NEAR(gain.object().transform().position().x, 10, 1e-4);
  b.play(0.5f);
  EXPECT_GT(gain.object().transform().position().y, y0 + 2);
  // With the 0.5 s already played, both labels are past their full time. They are switched off
  // rather than destroyed, which is why gain can still be read below.
  b.play(Feedback::k_popup_seconds);
  EXPECT_EQ(feedback().popups_showing(), 0);
  EXPECT_FALSE(gain.object().active_self());

  // More at once than there are labels: the oldest is taken over, nothing is made.
  for (int i = 0; i < 20; ++i) Feedback::Points(50, {0, 0, 100});
  // No step is run after the 20 calls: Points itself puts a label up, and the count stops at
  // k_popups.
  EXPECT_EQ(feedback().popups_showing(), static_cast<int>(Feedback::k_popups));
  // Once the battle is over nothing more is won, so nothing more rises.
  b.play(Feedback::k_popup_seconds + 0.1f);
  // The labels from the loop have run out by now, so a count of 0 after the next call can only
  // mean that a frozen score shows no new one.
  Score::Freeze();
  Feedback::Points(500, {0, 0, 100});
  EXPECT_EQ(feedback().popups_showing(), 0);
}

TEST(Feedback, TheScoreReadsSevenZerosFromTheFirstFrame) {
  Battle b;
  // Read before the test steps a frame, so the text must be in place once the Battle is built.
  EXPECT_EQ(Hud::instance->ScoreCount->text(), "0000000");
}

TEST(Feedback, ALevelChangeAndTheHudButtonsHaveTheirSounds) {
  Battle b;
  // Sinking ships until the level changes.
  int level = Game::current_level;
  while (Game::current_level == level) Game::RemoveShip(0, true, Game::ShipStance::ENEMY);
  // The loop stops at the first change of level, so exactly one sound is due however many ships
  // that took.
  EXPECT_EQ(plays(b, "level_up"), 1u);
  b.h.world().find("Pause")->send(battle::names::OnPausePressed);
  EXPECT_EQ(plays(b, "hud_click"), 1u);
}

TEST(Music, TheBattlesTrackLoopsAsMusicAndFadesOnPauseAndGameOver) {
  Battle b;
  // The record is null when the clip was not played, hence the ASSERT before it is read.
  const engine::PlayRecord* p = engine::audio(b.h.world())->last_play("music_classic");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->loop);
  EXPECT_EQ(p->group, engine::AudioGroup::Music);
  Music& m = *Music::instance.get();
  engine::AudioSource& src = *m.asource.get();
  // The level before any fade. The later checks are fractions of it, so they hold whatever volume
  // the track is given.
  float full = src.volume();

  b.h.world().find("Pause")->send(battle::names::OnPausePressed);
  b.h.step_seconds(Music::k_fade_seconds + 0.1f);  // game time stands still; the fade does not
  EXPECT_NEAR(src.volume(), full * Music::k_paused_level, 1e-4);
  // The same message resumes a paused battle, and the volume must climb back to where it began.
  b.h.world().find("Pause")->send(battle::names::OnPausePressed);
  b.h.step_seconds(Music::k_fade_seconds + 0.1f);
  EXPECT_NEAR(src.volume(), full, 1e-4);

  // Set directly, with no hit: a hull of 0 is enough to end the battle and start the long fade.
  Score::health = 0;
  // Halfway through, the volume must lie strictly between silence and full, which a sudden cut
  // would fail.
  b.h.step_seconds(Music::k_game_over_seconds / 2);
  EXPECT_GT(src.volume(), 0.0f);
  EXPECT_LT(src.volume(), full);
  b.h.step_seconds(Music::k_game_over_seconds / 2 + 0.1f);
  EXPECT_EQ(src.volume(), 0.0f);

  // Counted in the second battle's own world, so the first battle's track cannot be mistaken for
  // it.
  Battle mayhem(battle::names::gamesceneMayhem);
  EXPECT_EQ(engine::audio(mayhem.h.world())->play_count("music_mayhem"), 1u);
}

}  // namespace
