// First: the behaviour of the boot scene's one object. It logs the start of the run, sets the
// frame rate and the boot volume, keys the secured store, shows the boot scene for 4.5 s and then
// loads the menu. The object survives every later scene load and drives Gen's screen, touch and
// flash helpers each frame for the rest of the run.
#pragma once

#include <ctime>
#include <string>

#include "engine/core/behaviour.h"

class First final : public engine::Behaviour {
 public:
  ~First() override;

  void start() override;
  void update() override;
  void on_destroy() override;

  // Hands the configured secret to the secured store, which derives its key and reloads its file.
  // The high-score screen and the retro game call it again at their start.
  static void SetKey();

  // The two parts of the start line: "dd/MM/yyyy" and "hh:mm:ss" on the 12-hour clock.
  static std::string FormatDate(const std::tm& t);
  static std::string FormatTime(const std::tm& t);

  static constexpr float k_boot_seconds = 4.5f;
  static constexpr float k_boot_volume = 0.2f;
  static constexpr int k_frame_rate = 60;

  // The boot singleton; null when none is alive.
  static First* instance;

  double nexttimel = 0;  // game time at which the menu is loaded
  bool done = false;     // the menu load has been started

 private:
  bool inert_ = false;  // a second boot object: it does nothing at all
};
