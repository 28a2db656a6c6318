// The headless test harness: a fresh world per test with a fixed seed and frame time, a temporary
// data folder, captured log lines, and scripted touches and keys.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/platform/headless_platform.h"

namespace engine::testing {

// A data folder removed when the harness goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct HarnessDesc {
  std::uint64_t seed = 12345;
  float frame_seconds = 1.0f / 60.0f;
  Screen screen{};
  std::shared_ptr<const Catalogue> catalogue;  // empty: the game's own catalogue
  std::string device_id = "test-device-0001";
  std::filesystem::path data_dir;              // empty: a fresh temporary folder
  bool install_systems = true;
  // Keep the log's lines (and, with record_sounds, the sounds played) for the test to read. Off for
  // runs that count allocations: keeping them is the harness's own cost, not the game's.
  bool keep_records = true;
  bool record_sounds = true;  // the audio system keeps every play for the test to read
};

class Harness {
 public:
  Harness() : Harness(HarnessDesc{}) {}
  explicit Harness(const HarnessDesc& desc);
  ~Harness();

  World& world() { return *world_; }
  HeadlessPlatform& platform() { return platform_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // One frame: poll the scripted input, then run the world's frame.
  void step(int frames = 1);
  void step_seconds(float seconds);
  // Starts a scene and runs the frame that swaps it in.
  bool load(std::string_view scene);

  // Closes the world (saving its settings) and opens a new one on the same data folder, as a
  // restart of the game would.
  void restart();

  // Captured log.
  bool logged(std::string_view fragment) const { return world_->log().contains(fragment); }
  std::size_t log_count(std::string_view fragment) const { return world_->log().count(fragment); }
  const std::vector<LogLine>& log_lines() const { return world_->log().lines(); }
  std::string log_text() const;

  // Scripted input, delivered at the next step.
  void touch_begin(int finger, glm::vec2 px) { platform_.touch_begin(finger, px); }
  void touch_move(int finger, glm::vec2 px) { platform_.touch_move(finger, px); }
  void touch_end(int finger) { platform_.touch_end(finger); }
  void key_down(Key k) { platform_.key_down(k); }
  void key_up(Key k) { platform_.key_up(k); }

 private:
  void open();

  HarnessDesc desc_;
  std::unique_ptr<TempDir> temp_;
  std::filesystem::path data_dir_;
  HeadlessPlatform platform_;
  std::unique_ptr<World> world_;
};

}  // namespace engine::testing
