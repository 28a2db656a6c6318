// The attract mode's hands between battles. On the high-score screen it types a short name on the
// 3D keyboard, key by key, and files it with "Key done"; once the board has been shown for a
// while it presses the menu button, and in the menu it starts the next mode in turn (Classic,
// Mayhem, Retro), or the one mode the run was started in when it was given one. While the screen
// waits on the global service it stays, as a player watching the table arrive would: until no
// request is left (the table has come, or the requests failed), at most their own time limit.
// Every press is a touch queued on the input road a finger takes, so the screens cannot tell it
// from a player.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"

class AttractPilot final : public engine::Behaviour {
 public:
  std::string name = "PILOT";
  float key_interval = 0.3f;   // seconds between key presses
  float board_seconds = 4.0f;  // the board is shown this long before the pilot leaves it
  float menu_seconds = 3.0f;   // and the menu this long before a new battle

  void update() override;

  // Keeps to the mode of a battle scene (a run started in that scene); any other scene, or none,
  // leaves the pilot taking every mode in turn.
  void keep_to(std::string_view scene);

 private:
  std::size_t next_mode() const;

  void tap(glm::vec2 screen);
  bool tap_widget(const char* object_name);

  std::string scene_;
  double entered_ = 0;
  double next_ = 0;
  double board_since_ = -1;
  // Wall-clock start of the wait on the service: headless game time runs far ahead of it.
  std::chrono::steady_clock::time_point waiting_since_{};
  bool waiting_ = false;
  std::size_t typed_ = 0;
  bool finger_down_ = false;
  bool pressed_ = false;
  int kept_mode_ = -1;    // the one mode this run plays, or -1 for all in turn
  int played_mode_ = -1;  // the mode of the last battle scene shown
};
