// Where the global high-score table lives and the secret its posts are signed with. Both have a
// built-in value; the game's configuration file (brinewake.json in the data folder) changes them:
//
//   { "scores": { "url": "https://scores.example.org", "secret": "12345" } }
//
// and the environment variables BRINEWAKE_SCORES_URL and BRINEWAKE_SCORES_SECRET override the
// file (the command line's --scores-url sets the first). The address is the service's scheme and
// host (and port); https is required, plain http only reaches a loopback address. The secret is
// never logged or shown: a bad one is reported by its name only and the built-in one is used.
#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Log;
}

struct ScoreSettings {
  std::string base_url;  // empty: the global table is off
  std::string secret;    // five decimal digits
};

ScoreSettings built_in_score_settings();
ScoreSettings read_score_settings(const std::filesystem::path& data_dir, engine::Log* log);
