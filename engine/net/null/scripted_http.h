// The headless twin of the HTTP transport: answers from a script instead of a network, and keeps
// every request it was given so that a test can read what was sent.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/http.h"

namespace engine::net {

class ScriptedHttp final : public HttpBackend {
 public:
  struct Answer {
    std::string url_contains;  // the first answer whose fragment is in the URL is used (once)
    Reply reply;
    int polls = 0;             // frames before it arrives
    bool hang = false;         // never arrives
  };
  struct Sent {
    RequestId id;
    Request request;
    bool cancelled = false;
  };

  std::string name() const override { return "scripted"; }
  void start(RequestId id, const Request& request) override;
  void cancel(RequestId id) override;
  void poll(void (*done)(void*, RequestId, Reply&&), void* ctx) override;

  // Queues an answer. Without a matching answer a request fails with "no scripted answer".
  void answer(Answer a) { answers_.push_back(std::move(a)); }
  void answer(std::string url_contains, std::string body, int status = 200, int polls = 0) {
    answer(Answer{.url_contains = std::move(url_contains), .reply = {.status = status, .body = std::move(body)}, .polls = polls});
  }
  const std::vector<Sent>& sent() const { return sent_; }
  int open() const { return static_cast<int>(running_.size()); }

 private:
  struct Running {
    RequestId id;
    Answer answer;
  };
  std::deque<Answer> answers_;
  std::vector<Running> running_;
  std::vector<Sent> sent_;
};

}  // namespace engine::net
