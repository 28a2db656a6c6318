/*
 * Checks the log helpers in D by running them under a harness and reading back the captured lines.
 * The line number D::cnt and the break count D::breaks are static, so each test sets the one it
 * checks to 0 before it logs.
 */
#include "game/shell/diagnostics.h"

#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace {

TEST(Diagnostics, LogxNumbersEveryLineOfTheRunAcrossSceneLoads) {
  auto cat = std::make_shared<engine::Catalogue>();
  // The format {1:0000000} pads to seven digits, so 42 is logged as 0000042.
  cat->add_scene("a", [](engine::World&) { D::logx("scene {0} at {1:0000000}", "a", 42); });
  cat->add_scene("b", [](engine::World&) { D::logx("scene {0}", "b"); });
  engine::testing::Harness h{{.catalogue = cat, .install_systems = false}};
  D::cnt = 0;  // a run starts at 0
  h.load("a");
  h.load("b");
  h.load("a");
  const auto& lines = h.log_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "VOX 0 scene a at 0000042");
  EXPECT_EQ(lines[1].text, "VOX 1 scene b");
  EXPECT_EQ(lines[2].text, "VOX 2 scene a at 0000042");
  EXPECT_EQ(D::cnt, 3);
}

TEST(Diagnostics, AssertsLogTheirTextAndOnlyTheOneArgumentFormBreaks) {
  engine::testing::Harness h{{.install_systems = false}};
  D::breaks = 0;
  // A true condition logs nothing, which leaves two lines. The form with a text logs but does not
  // raise breaks, so the count stays at 1.
  D::assert_(true, "never");
  D::assert_(false);
  D::assert_(false, "lane out of range");
  EXPECT_EQ(D::breaks, 1);
  ASSERT_EQ(h.log_lines().size(), 2u);
  EXPECT_EQ(h.log_lines()[0].text, "assert failed! ");
  EXPECT_EQ(h.log_lines()[0].level, engine::LogLevel::Error);
  EXPECT_EQ(h.log_lines()[1].text, "assert failed! lane out of range");
  D::warn("{0} left", 3);
  D::error("bad {0}", "file");
  EXPECT_EQ(h.log_lines()[2].level, engine::LogLevel::Warning);
  EXPECT_EQ(h.log_lines()[3].text, "bad file");
}

}  // namespace
