/*
 * Drives a small world frame by frame and checks the order in which things happen in it: messages,
 * enabling, starting, updating, destruction, routines, delayed calls and scene changes. Most tests
 * share a fixture whose catalogue builds objects that write each event into one journal, which is
 * then compared with the expected sequence. Nearly everything hangs on when a frame is stepped:
 * some effects show at once, others only after the next step. Random numbers, the clock and stored
 * settings are checked at the end without that fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/harness.h"

using engine::Behaviour;
using engine::Object;
using engine::Ref;
using engine::testing::Harness;
using engine::testing::HarnessDesc;

namespace {

// Writes what happens to it into a shared journal.
class Probe final : public Behaviour {
 public:
  // The receivers are registered in the constructor, not in start(), so that a message sent right
  // after create() finds them.
  explicit Probe(std::vector<std::string>* journal) : journal_(journal) {
    receive("SetLane", [this](int lane) { note("SetLane " + std::to_string(lane)); });
    receive("SetSpeed", [this](float s) { note("SetSpeed " + std::to_string(static_cast<int>(s))); });
    receive("Ping", [this]() { note("Ping"); });
  }
  void start() override { note("start"); }
  // Only the first update is noted; otherwise the journal would depend on how many frames a test
  // steps.
  void update() override {
    if (!updated_) note("update");
    updated_ = true;
  }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  // The name is read when the event happens, so an object renamed after creation writes its later
  // entries under the new name.
  void note(const std::string& s) { journal_->push_back(object().name() + ":" + s); }

 private:
  std::vector<std::string>* journal_;
  bool updated_ = false;
};

// The journal is kept by pointer in the templates and scenes, so it has to outlive every world
// built from this catalogue.
std::shared_ptr<engine::Catalogue> test_catalogue(std::vector<std::string>* journal) {
  auto c = std::make_shared<engine::Catalogue>();
  c->add_template("probe", [journal](engine::World&, Object& root) { root.add<Probe>(journal); });
  c->add_scene("one", [journal](engine::World& w) {
    w.create("probe", {0, 0, 0})->set_name("a");
    Object& keeper = w.create_object("keeper");
    keeper.set_survives_load(true);
    keeper.add<Probe>(journal);
  });
  c->add_scene("two", [](engine::World& w) { w.create("probe")->set_name("b"); });
  return c;
}

// The journal is declared before the harness, so it is built first and destroyed last; the probes
// in the harness's world hold a pointer to it.
struct CoreTest : ::testing::Test {
  std::vector<std::string> journal;
  Harness h{HarnessDesc{.catalogue = test_catalogue(&journal), .install_systems = false}};
};

TEST_F(CoreTest, SetupMessagesArriveBeforeStartAndStartBeforeUpdate) {
  Ref<Object> ship = h.world().create("probe");
  ship->send("SetLane", 3);
  ship->send("SetSpeed", 2);  // an int reaches a float receiver
  ship->send("Ping");
  ship->send("NobodyListens", 1);
  // No frame has been stepped yet, so the three messages were delivered inside send() itself. The
  // fourth has no receiver and leaves no entry.
  EXPECT_TRUE(journal.size() == 3u);
  h.step();
  std::vector<std::string> want{"probe:SetLane 3", "probe:SetSpeed 2", "probe:Ping", "probe:enable", "probe:start",
                                "probe:update"};
  EXPECT_EQ(journal, want);
}

TEST_F(CoreTest, WrongArgumentTypeIsAWarningNotACrash) {
  Ref<Object> ship = h.world().create("probe");
  ship->send("SetLane", std::string("three"));
  EXPECT_TRUE(journal.empty());
  // Unlike the int that a float receiver accepts, text is not converted: the receiver is not
  // called and the log names the message, the object and both kinds.
  EXPECT_TRUE(h.logged("message 'SetLane' to 'probe' expects int, got text; ignored"));
}

TEST_F(CoreTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadEmpty) {
  Ref<Object> parent = h.world().create("probe");
  Object& child = h.world().create_object("child", parent.get());
  Ref<Object> child_ref(&child);
  Ref<Probe> probe = parent->get<Probe>();
  h.step();
  h.world().destroy(*parent);
  EXPECT_TRUE(parent);  // still there until the frame ends
  h.step();
  EXPECT_FALSE(parent);
  EXPECT_FALSE(child_ref);
  EXPECT_FALSE(probe);
  // The child carries no probe, so the last entry comes from the parent, written when the frame
  // ended and not when destroy() was called.
  EXPECT_EQ(journal.back(), "probe:destroy");
  // A new object reusing the slot does not revive the old handle.
  Ref<Object> fresh = h.world().create("probe");
  EXPECT_FALSE(parent);
  EXPECT_TRUE(fresh);
}

TEST_F(CoreTest, RemovingAComponentAndDestroyingItsObjectInOneFrameIsClean) {
  Ref<Object> o = h.world().create("probe");
  h.step();
  o->remove(*o->get<Probe>());
  h.world().destroy(*o);
  h.step();  // the object goes first; its removed component must not be swept afterwards
  EXPECT_FALSE(o);
}

TEST_F(CoreTest, DelayedDestroyWaitsForGameTime) {
  Ref<Object> o = h.world().create("probe");
  h.world().destroy(*o, 1.0f);
  // The delay is 1.0: after 0.9 seconds the object is still there, and the further 0.2 bring it to
  // 1.1, past the mark.
  h.step_seconds(0.9f);
  EXPECT_TRUE(o);
  h.step_seconds(0.2f);
  EXPECT_FALSE(o);
}

class Timed final : public Behaviour {
 public:
  int routine_steps = 0;
  int invoked = 0;
  bool finished = false;
  // `routine_steps` shows which wait the routine has reached. The last wait ends only once the
  // delayed call set up in start() has raised `invoked`, so finishing proves that both work side
  // by side.
  engine::Routine run() {
    routine_steps = 1;
    co_await engine::seconds(1.0f);
    routine_steps = 2;
    co_await engine::next_frame();
    routine_steps = 3;
    co_await engine::until([this] { return invoked > 0; });
    finished = true;
  }
  void start() override {
    start_routine(run());
    invoke("Later", 1.5f, [this] { ++invoked; });
  }
};

TEST_F(CoreTest, RoutinesAndDelayedCallsRunOnGameTimeAndFreezeAtTimeScaleZero) {
  Object& o = h.world().create_object("timed");
  auto& t = o.add<Timed>();
  // start() runs in this frame and takes the routine as far as its one-second wait.
  h.step();
  EXPECT_EQ(t.routine_steps, 1);
  h.world().clock().set_time_scale(0);
  // Five seconds would be enough for both the 1.0 wait and the 1.5 call if they ran on real time;
  // at scale zero neither moves.
  h.step_seconds(5);
  EXPECT_EQ(t.routine_steps, 1);
  EXPECT_EQ(t.invoked, 0);
  h.world().clock().set_time_scale(1);
  // About one second of game time has now passed: enough for the routine's wait, too little for
  // the call at 1.5.
  h.step_seconds(1.0f);
  EXPECT_EQ(t.routine_steps, 2);
  h.step();
  EXPECT_EQ(t.routine_steps, 3);
  EXPECT_FALSE(t.finished);
  // This brings game time to about 1.6, past the call at 1.5. The routine may notice only in the
  // next frame, hence one more step before `finished` is checked.
  h.step_seconds(0.6f);
  EXPECT_EQ(t.invoked, 1);
  h.step();
  EXPECT_TRUE(t.finished);
  EXPECT_EQ(t.routine_count(), 0);
}

TEST_F(CoreTest, RoutinesAndDelayedCallsEndWithTheirOwner) {
  Object& o = h.world().create_object("timed");
  // A Ref and not a plain reference, because the component is gone by the time it is looked at
  // again.
  Ref<Timed> t = &o.add<Timed>();
  h.step();
  h.world().destroy(o);
  h.step();
  EXPECT_FALSE(t);
  h.step_seconds(3);  // nothing left to resume: a dangling routine would crash under ASan here
  SUCCEED();
}

TEST_F(CoreTest, DeactivationEndsRoutinesButKeepsDelayedCalls) {
  Object& o = h.world().create_object("timed");
  auto& t = o.add<Timed>();
  h.step();
  o.set_active(false);
  // The routine ends inside set_active(), with no frame stepped in between.
  EXPECT_EQ(t.routine_count(), 0);
  // Two seconds take the call past its 1.5 even though its object stays inactive throughout.
  h.step_seconds(2);
  EXPECT_EQ(t.invoked, 1);
}

// A routine that hides its own object (an announcement that fades out) ends there, cleanly, and
// starts afresh when the object is shown again.
class SelfHiding final : public Behaviour {
 public:
  int runs = 0, after_hide = 0;
  // Started from on_enable() and not start(), so that each showing begins a new run; start() would
  // not come a second time.
  void on_enable() override { start_routine(run()); }
  engine::Routine run() {
    ++runs;
    co_await engine::next_frame();
    object().set_active(false);
    ++after_hide;  // the routine carries on to its next wait, then goes
    co_await engine::next_frame();
    ++after_hide;
  }
};

TEST_F(CoreTest, ARoutineThatDeactivatesItsOwnObjectEndsCleanly) {
  Object& o = h.world().create_object("banner");
  auto& b = o.add<SelfHiding>();
  // The first frames take the routine to its wait and then through hiding the object. The third
  // gives a wrongly kept routine the chance to resume, which would make `after_hide` 2.
  h.step(3);
  EXPECT_FALSE(o.active_self());
  EXPECT_EQ(b.after_hide, 1);
  EXPECT_EQ(b.routine_count(), 0);
  o.set_active(true);
  h.step(3);
  EXPECT_EQ(b.runs, 2);
  // Two runs add one each. A first run that had been resumed after the object was shown again
  // would push the count higher.
  EXPECT_EQ(b.after_hide, 2);
}

TEST_F(CoreTest, SceneSwapKeepsSurvivorsAndHappensAtTheEndOfTheFrame) {
  ASSERT_TRUE(h.load("one"));
  EXPECT_EQ(h.world().scene_name(), "one");
  ASSERT_TRUE(h.world().find("a"));
  // A true result means the change was accepted, not that it has happened; the swap waits for the
  // step below.
  ASSERT_TRUE(h.world().load_scene("two"));
  EXPECT_TRUE(h.world().find("a"));  // still the old scene during this frame
  h.step();
  EXPECT_EQ(h.world().scene_name(), "two");
  EXPECT_EQ(h.world().find("a"), nullptr);
  // The keeper was marked to survive loading, while "a" from the same scene was not and is gone.
  EXPECT_NE(h.world().find("keeper"), nullptr);
  EXPECT_NE(h.world().find("b"), nullptr);
}

TEST_F(CoreTest, UnknownSceneIsLoggedAndTheSceneStays) {
  ASSERT_TRUE(h.load("one"));
  EXPECT_FALSE(h.world().load_scene("HighScores"));
  h.step();
  EXPECT_EQ(h.world().scene_name(), "one");
  EXPECT_TRUE(h.logged("load_scene: no scene named 'HighScores'"));
}

TEST_F(CoreTest, UnknownTemplateIsLoggedAndGivesAnEmptyRef) {
  EXPECT_FALSE(h.world().create("ship_ptbot"));
  EXPECT_TRUE(h.logged("create: no template named 'ship_ptbot'"));
}

TEST_F(CoreTest, HiddenObjectsStartWhenShownAndHearEnableAgain) {
  Ref<Object> o = h.world().create("probe");
  // Hidden before its first frame, so neither enable nor start has reached it yet.
  o->set_active(false);
  h.step();
  EXPECT_TRUE(journal.empty());
  o->set_active(true);
  h.step();
  o->set_active(false);
  o->set_active(true);
  // The first three entries come from the frame after it is shown. The last two are written at
  // once by hiding and showing it with no step between, and start does not come again.
  std::vector<std::string> want{"probe:enable", "probe:start", "probe:update", "probe:disable", "probe:enable"};
  EXPECT_EQ(journal, want);
}

TEST(Random, RangesAtTheirBounds) {
  engine::Random r(7);
  bool saw_lo = false, saw_top = false;
  for (int i = 0; i < 20000; ++i) {
    int v = r.range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);  // the upper end is excluded
    saw_lo |= v == 0;
    saw_top |= v == 2;
  }
  EXPECT_TRUE(saw_lo && saw_top);
  // An empty range, and one whose ends are the wrong way round, both give the first argument.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 4), 5);
  for (int i = 0; i < 20000; ++i) {
    float f = r.range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);  // float ranges include both ends
  }
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
  // Two generators with the same seed must give the same sequence, so a run can be repeated.
  engine::Random a(99), b(99);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(Clock, FiftyFramesOfAFixedStepGiveFiftySteps) {
  engine::Clock c;
  int steps = 0;
  // begin_frame() returns how many fixed steps are due. Adding up 0.02 is inexact in floating
  // point, and a step lost or gained through rounding would show in the total.
  for (int i = 0; i < 50; ++i) steps += c.begin_frame(0.02f);
  EXPECT_EQ(steps, 50);
  c.set_time_scale(0);
  EXPECT_EQ(c.begin_frame(0.5f), 0);
  // Real time counts the frozen frame, 50 x 0.02 + 0.5 = 1.5, while game time stays at 1.0.
  EXPECT_NEAR(c.real_time(), 1.5, 1e-5);
  EXPECT_NEAR(c.time(), 1.0, 1e-5);
}

TEST(StoredSettings, SurviveARestartAndADamagedFileReadsAsEmpty) {
  Harness h{HarnessDesc{.install_systems = false}};
  h.world().settings().set_int("Volume", 37);
  h.world().settings().set_float("Gain", 0.379f);
  h.world().settings().set_string("Name", "Ana");
  // There is no save() before this, so the restart itself has to carry the values over.
  h.restart();
  EXPECT_EQ(h.world().settings().get_int("Volume", 50), 37);
  EXPECT_FLOAT_EQ(h.world().settings().get_float("Gain"), 0.379f);
  EXPECT_EQ(h.world().settings().get_string("Name"), "Ana");
  EXPECT_EQ(h.world().settings().get_int("Name", -1), -1);  // wrong kind reads as the fallback

  // The text stops right after the digit, where a longer number such as 37 might have been cut, so
  // the 3 is not taken as the value.
  std::ofstream(h.data_dir() / "settings.json") << "{\"Volume\": 3";  // cut short
  h.restart();
  EXPECT_FALSE(h.world().settings().has_key("Volume"));
  EXPECT_TRUE(h.logged("is damaged"));
}

}  // namespace
