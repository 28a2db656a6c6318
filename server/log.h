// Structured log lines on standard error, one event per line as key=value pairs:
//   ts=2026-12-24T08:01:02.345Z level=info event=post_accepted grp=7 score=5000 addr=127.0.0.1
// Values with spaces or quotes are quoted. The secret and the posts' hashes are never written.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace scores {

using Field = std::pair<std::string_view, std::string>;

void log_event(std::string_view level, std::string_view event, std::initializer_list<Field> fields = {});
// Tests silence the log.
void set_log_quiet(bool quiet);

}  // namespace scores
