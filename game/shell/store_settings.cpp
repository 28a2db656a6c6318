/*
 * Builds the store's key settings in layers, each overriding the one before: built-in constants,
 * the "prefs" object of the JSON file, then the environment. The secret, salt and filler are
 * checked separately and replace the earlier value only when they pass, so one bad entry leaves
 * the others in effect. Problems end in a warning that names the field, not its value, and the
 * caller still gets a complete result.
 */
#include "game/shell/store_settings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace {

constexpr const char* k_secret = "Qm5Xs6Ck5Sx2Xk3Bd7Yt2";
constexpr const char* k_salt = "Keel 4w";
constexpr std::uint8_t k_filler = 0x5a;

bool is_secret(const std::string& s) {
  if (s.size() != 21) return false;
  // Explicit ranges keep the test to ASCII whatever the locale, which isalnum would not.
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool is_salt(const std::string& s) {
  if (s.size() != 7) return false;
  for (char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// A variable set to an empty string counts as unset, so it neither overrides anything nor causes a
// warning.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

void warn(engine::Log* log, const std::string& text) {
  if (log != nullptr) log->warn(text);
}

// Changes out one field at a time, so an early return leaves what the caller put there.
void read_config(const std::filesystem::path& file, StoreSettings& out, engine::Log* log) {
  const std::string name = k_store_config_file;
  engine::FileRead read = engine::read_file_limited(file, 64 * 1024);
  // Having no configuration file is normal, so this case gives no warning.
  if (read.status == engine::FileRead::missing) return;
  if (read.status != engine::FileRead::ok) {
    warn(log, name + (read.status == engine::FileRead::too_large ? ": larger than 64 KiB" : ": cannot be read") +
                  "; using the built-in preferences key settings");
    return;
  }
  // The parser's message quotes the text it stopped at, which may be a secret: report the place only.
  nlohmann::json cfg = nlohmann::json::parse(read.bytes, nullptr, false);
  if (cfg.is_discarded() || !cfg.is_object()) {
    warn(log, name + ": not a JSON object; using the built-in preferences key settings");
    return;
  }
  auto prefs = cfg.find("prefs");
  if (prefs == cfg.end()) return;
  if (!prefs->is_object()) {
    warn(log, name + ": \"prefs\" is not an object; using the built-in preferences key settings");
    return;
  }
  if (auto s = prefs->find("secret"); s != prefs->end()) {
    // The type test must come first, because get<std::string> throws on a value that is not a
    // string.
    if (s->is_string() && is_secret(s->get<std::string>())) out.secret = s->get<std::string>();
    else warn(log, name + ": prefs.secret must be 21 ASCII letters and digits; using the built-in one");
  }
  if (auto s = prefs->find("salt"); s != prefs->end()) {
    if (s->is_string() && is_salt(s->get<std::string>())) out.salt = s->get<std::string>();
    else warn(log, name + ": prefs.salt must be 7 printable ASCII characters; using the built-in one");
  }
  if (auto f = prefs->find("filler"); f != prefs->end()) {
    // The range is tested before narrowing to a byte, since 256 would otherwise wrap to 0. A
    // number written as 90.0 is a float to the parser and is refused.
    if (f->is_number_integer() && f->get<long long>() >= 0 && f->get<long long>() <= 255)
      out.filler = static_cast<std::uint8_t>(f->get<long long>());
    else warn(log, name + ": prefs.filler must be an integer from 0 to 255; using the built-in one");
  }
}

}  // namespace

StoreSettings built_in_store_settings() { return StoreSettings{.secret = k_secret, .salt = k_salt, .filler = k_filler}; }

StoreSettings read_store_settings(const std::filesystem::path& data_dir, engine::Log* log) {
  StoreSettings out = built_in_store_settings();
  read_config(data_dir / k_store_config_file, out, log);
  if (const char* v = env("BRINEWAKE_PREFS_SECRET")) {
    // A refused variable leaves the value from the file, or the built-in one, in place.
    if (is_secret(v)) out.secret = v;
    else warn(log, "BRINEWAKE_PREFS_SECRET must be 21 ASCII letters and digits; ignored");
  }
  if (const char* v = env("BRINEWAKE_PREFS_SALT")) {
    if (is_salt(v)) out.salt = v;
    else warn(log, "BRINEWAKE_PREFS_SALT must be 7 printable ASCII characters; ignored");
  }
  if (const char* v = env("BRINEWAKE_DEVICE_ID")) out.device_id = v;
  return out;
}
