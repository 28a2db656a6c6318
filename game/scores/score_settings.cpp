/*
 * Builds the high-score service settings in layers: built-in values first, then the JSON file,
 * then the environment, each layer overwriting only what it validly supplies. Both addresses go
 * through take_url and both secrets through is_secret, so the file and the environment obey the
 * same rules. A rejected value is reported and leaves the result of the earlier layers standing.
 */
#include "game/scores/score_settings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/net/http.h"
#include "game/shell/store_settings.h"

namespace {

// No service is run for the game by default; an operator or player points it at one.
constexpr const char* k_base_url = "";
constexpr const char* k_secret = "40717";

// Exactly five characters, each '0' to '9': "01234" passes, while "1234" and "+1234" do not.
bool is_secret(const std::string& s) {
  if (s.size() != 5) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A variable set to nothing counts as unset, so it cannot clear a value taken from the file.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

void warn(engine::Log* log, const std::string& text) {
  if (log != nullptr) log->warn(text);
}

// An address the client can use, without the trailing slash, or empty with the reason in `why`.
std::string usable_url(std::string url, std::string& why) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  why = engine::net::check_url(url);
  // Runs only once check_url has raised no complaint. The client appends its own paths to this
  // address, so a '?' or '#' here would swallow them.
  if (why.empty() && url.find_first_of("?#", url.find("://") + 3) != std::string::npos)
    why = "the address must not carry a query or fragment";
  return why.empty() ? url : std::string();
}

// An empty value is a deliberate choice that switches the table off. A bad one only warns and
// keeps the address already in `out`.
void take_url(const std::string& source, std::string value, ScoreSettings& out, engine::Log* log) {
  if (value.empty()) {
    out.base_url.clear();
    return;
  }
  std::string why;
  std::string url = usable_url(std::move(value), why);
  if (url.empty()) warn(log, source + ": " + why + "; it is ignored");
  else out.base_url = url;
}

}  // namespace

ScoreSettings built_in_score_settings() { return ScoreSettings{.base_url = k_base_url, .secret = k_secret}; }

ScoreSettings read_score_settings(const std::filesystem::path& data_dir, engine::Log* log) {
  ScoreSettings out = built_in_score_settings();
  const std::string name = k_store_config_file;
  std::error_code ec;
  std::filesystem::path file = data_dir / name;
  // The error_code form does not throw; a failed check reads as no file, and the built-in values
  // stay.
  if (std::filesystem::exists(file, ec)) {
    auto text = engine::read_file(file);
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // catches.
    nlohmann::json cfg = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    // The parser's message may quote a secret: only the place is reported.
    if (!text || cfg.is_discarded() || !cfg.is_object()) {
      warn(log, name + ": not a JSON object; using the built-in high-score service settings");
    } else if (auto scores = cfg.find("scores"); scores != cfg.end()) {
      if (!scores->is_object()) {
        warn(log, name + ": \"scores\" is not an object; using the built-in high-score service settings");
      } else {
        if (auto u = scores->find("url"); u != scores->end()) {
          if (u->is_string()) take_url(name + ": scores.url", u->get<std::string>(), out, log);
          else warn(log, name + ": scores.url must be a text; it is ignored");
        }
        if (auto s = scores->find("secret"); s != scores->end()) {
          if (s->is_string() && is_secret(s->get<std::string>())) out.secret = s->get<std::string>();
          else warn(log, name + ": scores.secret must be 5 decimal digits; using the built-in one");
        }
      }
    }
  }
  // Read after the file so that the environment wins; a bad value here falls back to the file's.
  if (const char* v = env("BRINEWAKE_SCORES_URL")) take_url("--scores-url or BRINEWAKE_SCORES_URL", v, out, log);
  if (const char* v = env("BRINEWAKE_SCORES_SECRET")) {
    if (is_secret(v)) out.secret = v;
    else warn(log, "BRINEWAKE_SCORES_SECRET must be 5 decimal digits; ignored");
  }
  return out;
}
