// The head start: while the title and the menu are shown, which takes seconds, a thread of its own
// makes what loading a battle would otherwise make while the player waits: the pictures of both
// modes' battles and of their HUD (painted, or read back from the data folder), and the sounds of
// the battles and of Retro. A battle that loads before it is done waits for the picture or sound
// being made and makes the rest itself; nothing is made twice. A run started straight into a
// battle has no head start and makes everything at the load.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/art_cache.h"
#include "engine/core/behaviour.h"

namespace content::head_start {

// Makes it all on the calling thread, checking `stop` between pieces.
void make_all(const art_cache::Store& store, const std::atomic<bool>& stop);

// On the boot scene's object: starts the thread once the first frame is drawn, at low priority so
// the title keeps its frame rate, and passes the thread's warnings to the world's log. Only a
// world that draws gets one; the thread is stopped and waited for when the behaviour goes.
class HeadStart final : public engine::Behaviour {
 public:
  HeadStart();
  ~HeadStart() override;
  void update() override;
  void on_destroy() override;

  // True once the thread has made everything (or there was none to start).
  bool done() const { return done_->load(); }

 private:
  void finish();
  void pass_on_warnings();

  int frames_ = 0;
  bool started_thread_ = false;
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
  struct Warnings {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Warnings> warnings_ = std::make_shared<Warnings>();
};

}  // namespace content::head_start
