#include "game/battle/button_cooldown.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/ui/ui.h"
#include "game/battle/game.h"

void ButtonCooldown::update() {
  auto* b = button.get();
  if (b == nullptr || !source) return;
  // A ready button, or one the finished battle has put out for good, has nothing to wait for.
  Wait w = b->interactable() || !Game::game_running() ? Wait{} : source();
  float fraction = w.period > 0 ? std::clamp(w.left / w.period, 0.0f, 1.0f) : 0.0f;
  if (w.note != nullptr) fraction = 1;
  if (auto* s = shade.get()) s->set_value(fraction);
  auto* label = countdown.get();
  if (label == nullptr) return;
  // The text changes once a second at most, so the label is rewritten only then.
  int seconds = w.note == nullptr && w.left > 0 ? static_cast<int>(std::ceil(w.left)) : 0;
  if (seconds == shown_seconds_ && w.note == shown_note_) return;
  shown_seconds_ = seconds;
  shown_note_ = w.note;
  if (w.note != nullptr) {
    label->set_text(w.note);
  } else if (seconds > 0) {
    // Written in place: a countdown ticking over allocates nothing.
    char digits[12];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, seconds);
    label->set_text(ec == std::errc() ? std::string_view(digits, static_cast<std::size_t>(end - digits)) : "");
  } else {
    label->set_text("");
  }
}
