#include "game/scores/attract_pilot.h"

#include <cctype>

#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/ui/layout.h"
#include "game/battle/names.h"
#include "game/retro/names.h"
#include "game/scores/high_scores.h"
#include "game/scores/names.h"
#include "game/scores/score_client.h"

namespace {
constexpr int k_finger_id = 9100;  // out of the way of real fingers and of the battle's autopilot
constexpr const char* k_menu_button = "ButtonMenu";
// The modes in the order the pilot takes them: a battle scene and the menu button that starts it.
struct AttractMode {
  const char* scene;
  const char* button;
};
constexpr AttractMode k_modes[] = {
    {battle::names::gamescene, "ButtonPlayClassic"},
    {battle::names::gamesceneMayhem, "ButtonPlayMayhem"},
    {retro::names::RetroGame, "ButtonPlayRetro"},
};

int mode_of(std::string_view scene) {
  for (std::size_t i = 0; i < std::size(k_modes); ++i)
    if (scene == k_modes[i].scene) return static_cast<int>(i);
  return -1;
}
}  // namespace

void AttractPilot::keep_to(std::string_view scene) { kept_mode_ = mode_of(scene); }

std::size_t AttractPilot::next_mode() const {
  if (kept_mode_ >= 0) return static_cast<std::size_t>(kept_mode_);
  return static_cast<std::size_t>(played_mode_ + 1) % std::size(k_modes);
}

void AttractPilot::tap(glm::vec2 screen) {
  world().input().queue_touch_begin(k_finger_id, screen);
  finger_down_ = true;
}

bool AttractPilot::tap_widget(const char* object_name) {
  engine::Object* o = world().find(object_name);
  if (o == nullptr) return false;
  tap(engine::ui::layout_to_screen(glm::vec2(engine::ui::layout_bounds(*o).centre), world().screen()));
  return true;
}

void AttractPilot::update() {
  if (finger_down_) {
    // Lifted the frame after it went down: a tap.
    world().input().queue_touch_end(k_finger_id);
    finger_down_ = false;
    return;
  }
  const double t = now();
  if (world().scene_name() != scene_) {
    scene_ = world().scene_name();
    entered_ = t;
    next_ = t;
    board_since_ = -1;
    waiting_ = false;
    typed_ = 0;
    pressed_ = false;
    if (int m = mode_of(scene_); m >= 0) played_mode_ = m;
  }

  if (scene_ == scores::names::HighScores) {
    engine::Object* o = world().find(scores::names::HighScores);
    HighScores* hs = o != nullptr ? o->get<HighScores>() : nullptr;
    if (hs == nullptr || hs->leaving) return;
    if (hs->state == HighScores::State::SHOWINGKEYBOARD && !hs->filed) {
      if (t < next_ || !hs->Camera3d) return;
      std::string key(k_key_done);
      if (typed_ < name.size()) {
        const char c = name[typed_];
        key = c == ' ' ? std::string(k_key_space) : std::string("Key ") + static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (engine::Object* k = world().find(key)) {
        glm::vec3 top = k->transform().transform_point({0, 0.045f, 0});
        tap(glm::vec2(hs->Camera3d->world_to_screen(top)));
      }
      ++typed_;
      next_ = t + key_interval;
      return;
    }
    const bool board_due = hs->filed || hs->currentscore <= 0;
    if (!board_due) return;
    if (board_since_ < 0) board_since_ = t;
    if (t - board_since_ < board_seconds) return;
    if (!waiting_) {
      waiting_ = true;
      waiting_since_ = std::chrono::steady_clock::now();
    }
    // The panel alone does not tell: a download that started earlier may hide it while the post
    // (and the download that follows it) are still under way. A request ends by its time limit
    // at the latest; the wall-clock limit here only guards against one that never does.
    const engine::net::Http* http = engine::net::http(world());
    const bool requests = http != nullptr && http->in_flight() > 0;
    const auto limit = std::chrono::duration<double>(ScoreClient::k_limits.total_timeout_seconds + 1);
    if (requests && std::chrono::steady_clock::now() - waiting_since_ < limit) return;
    tap_widget(k_menu_button);
    return;
  }

  const char* button = k_modes[next_mode()].button;
  if (world().find(button) != nullptr && !pressed_ && t - entered_ >= menu_seconds) pressed_ = tap_widget(button);
}
