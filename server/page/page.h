// The public leaderboard: a front page listing the groups and a page per group with its best 100,
// server-rendered HTML and CSS that needs no script and reads well on a phone.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/store.h"

namespace scores {

std::string html_escape(std::string_view text);
std::string render_index(const std::array<int, k_groups>& counts);
std::string render_group(int grp, const std::vector<Entry>& entries);
std::string render_not_found();

}  // namespace scores
