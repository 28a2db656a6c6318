/*
 * Runs a game world without a window, frame by frame, for tests. The constructor settles the data
 * folder and catalogue once, and open() builds a world from them; restart() goes through open()
 * again, so only what is in the folder carries over. step_seconds() and load() both advance
 * through step().
 */
#include "tests/support/harness.h"

#include <stdlib.h>

#include <cmath>

#include "content/catalogue.h"
#include "engine/engine.h"

namespace engine::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brinewake-test-XXXXXX").string();
  // mkdtemp() writes the chosen name into the template itself. On failure it returns null and a
  // fixed folder name is used.
  char* made = mkdtemp(tmpl.data());
  path_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::temp_directory_path() / "brinewake-test";
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload reports failure without throwing, as a destructor must not.
  std::filesystem::remove_all(path_, ec);
}

Harness::Harness(const HarnessDesc& desc) : desc_(desc), platform_(desc.frame_seconds) {
  if (desc_.data_dir.empty()) {
    temp_ = std::make_unique<TempDir>();
    data_dir_ = temp_->path();
  } else {
    data_dir_ = desc_.data_dir;
  }
  if (!desc_.catalogue) desc_.catalogue = content::catalogue();
  open();
}

Harness::~Harness() { world_.reset(); }

void Harness::open() {
  WorldDesc wd;
  wd.data_dir = data_dir_;
  wd.seed = desc_.seed;
  wd.log = LogDesc{.console = false, .capture = desc_.keep_records};
  wd.log_to_file = false;
  wd.device_id = desc_.device_id;
  wd.screen = desc_.screen;
  world_ = std::make_unique<World>(wd, desc_.catalogue);
  if (desc_.install_systems)
    install_systems(*world_, SystemsDesc{.headless = true, .record_sounds = desc_.keep_records && desc_.record_sounds});
}

void Harness::restart() {
  // The old world must be closed before another opens the same folder.
  world_.reset();
  open();
}

void Harness::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    platform_.poll(*world_);
    world_->frame(platform_.frame_seconds());
  }
}

void Harness::step_seconds(float seconds) {
  // Rounded, not cut off, so float error cannot lose a frame: 0.5 s at 1/60 is 30.
  int frames = static_cast<int>(std::lround(seconds / platform_.frame_seconds()));
  step(frames);
}

bool Harness::load(std::string_view scene) {
  if (!world_->load_scene(scene)) return false;
  step();
  return true;
}

std::string Harness::log_text() const {
  std::string out;
  for (const auto& l : log_lines()) out += l.text + "\n";
  return out;
}

}  // namespace engine::testing
