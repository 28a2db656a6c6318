/*
 * Plays back queued answers in place of a network. start() logs the request and pairs it with an
 * answer, and poll() counts down and delivers those that are due.
 */
#include "engine/net/null/scripted_http.h"

#include <algorithm>

namespace engine::net {

void ScriptedHttp::start(RequestId id, const Request& request) {
  sent_.push_back({id, request, false});
  auto it = std::find_if(answers_.begin(), answers_.end(),
                         [&](const Answer& a) { return request.url.find(a.url_contains) != std::string::npos; });
  if (it == answers_.end()) {
    // An unmatched request also fails through poll(), never inside start().
    running_.push_back({id, Answer{.reply = {.error = "no scripted answer"}}});
    return;
  }
  running_.push_back({id, std::move(*it)});
  answers_.erase(it);
}

void ScriptedHttp::cancel(RequestId id) {
  std::erase_if(running_, [&](const Running& r) { return r.id == id; });
  for (Sent& s : sent_)
    if (s.id == id) s.cancelled = true;
}

void ScriptedHttp::poll(void (*done)(void*, RequestId, Reply&&), void* ctx) {
  std::vector<Running> finished;
  for (auto it = running_.begin(); it != running_.end();) {
    // With polls at 2, two calls count down and the third delivers; 0 delivers on the first.
    if (!it->answer.hang && it->answer.polls-- <= 0) {
      finished.push_back(std::move(*it));
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
  // Delivered after the loop, so a callback that starts or cancels requests cannot invalidate its
  // iterator.
  for (Running& r : finished) done(ctx, r.id, std::move(r.answer.reply));
}

}  // namespace engine::net
