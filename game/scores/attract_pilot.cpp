#include "game/scores/attract_pilot.h"

#include <cctype>

#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/ui/layout.h"
#include "game/scores/high_scores.h"
#include "game/scores/names.h"
#include "game/scores/score_client.h"

namespace {
constexpr int k_finger_id = 9100;  // out of the way of real fingers and of the battle's autopilot
constexpr const char* k_menu_button = "ButtonMenu";
constexpr const char* k_classic_button = "ButtonPlayClassic";
}  // namespace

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

  if (world().find(k_classic_button) != nullptr && !pressed_ && t - entered_ >= menu_seconds)
    pressed_ = tap_widget(k_classic_button);
}
