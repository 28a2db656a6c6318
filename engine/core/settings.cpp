/*
 * Loads a JSON object into a map of int, float and text values, serves typed reads with a
 * fallback, and writes the map back on save. open parses the whole text first; if that gives no
 * object, salvage_members cuts the text at its top-level commas and parses each piece alone.
 * Whatever cannot be taken exactly goes through problem, which sets damaged_, and save then keeps
 * the old file aside before it writes. Stored changes set dirty_, which a successful save or a new
 * open clears.
 */
#include "engine/core/settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/text/encoding.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr double k_int_min = std::numeric_limits<int>::min();
constexpr double k_int_max = std::numeric_limits<int>::max();
constexpr double k_float_max = std::numeric_limits<float>::max();

// Cuts toward zero and stops at the ends: 2.9 gives 2, -2.9 gives -2, 3e9 gives 2147483647 and NaN
// gives 0. The range is checked before the cast, because casting a double that does not fit an int
// is undefined.
int clamp_to_int(double d) {
  if (std::isnan(d)) return 0;
  if (d <= k_int_min) return std::numeric_limits<int>::min();
  if (d >= k_int_max) return std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(d));
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The members of a JSON object's text, read one by one, so that one bad member costs only itself:
// a trailing comma, a key that is not UTF-8 or a number out of every range leave the rest. A text
// cut short loses its last member, which may itself be cut. Each problem is reported.
std::vector<std::pair<std::string, json>> salvage_members(const std::string& text,
                                                          const std::function<void(const std::string&)>& problem) {
  std::vector<std::pair<std::string, json>> out;
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  if (i == text.size() || text[i] != '{') {
    problem("not a JSON object; nothing in it could be read");
    return out;
  }
  ++i;
  // Only a comma at depth 0 and outside a string ends a member. In {"a":1,"b":[2,3],} the comma
  // between 2 and 3 is at depth 1, so the members are "a" and "b", and the last comma leaves an
  // empty one that is reported.
  int depth = 0;
  bool in_string = false, escaped = false, closed = false;
  std::size_t begin = i;
  auto member = [&](std::size_t from, std::size_t to) {
    std::string_view chunk = trimmed(std::string_view(text).substr(from, to - from));
    if (chunk.empty()) {
      problem("an empty member near byte " + std::to_string(from) + " (a stray comma)");
      return;
    }
    // The braces make the piece a document of its own. With exceptions turned off, a parse error
    // comes back as a discarded value, which the next check catches.
    json one = json::parse("{" + std::string(chunk) + "}", nullptr, false);
    if (one.is_discarded() || !one.is_object() || one.size() != 1) {
      problem("cannot read the member near byte " + std::to_string(from) + ": " + cut_for_log(chunk, 80));
      return;
    }
    out.emplace_back(one.begin().key(), std::move(one.begin().value()));
  };
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') ++depth;
    else if ((c == ']' || c == '}') && depth > 0) --depth;
    else if (c == ',' && depth == 0) {
      member(begin, i);
      begin = i + 1;
    } else if (c == '}' && depth == 0) {
      // An object with nothing in it is no problem; an empty piece after a member that was read
      // means a trailing comma.
      if (!trimmed(std::string_view(text).substr(begin, i - begin)).empty() || !out.empty()) member(begin, i);
      closed = true;
      ++i;
      break;
    }
  }
  // The tail since the last comma is never parsed: a final 2 may be the start of 25.
  if (!closed) {
    problem("cut short; its last member is left out");
  } else if (!trimmed(std::string_view(text).substr(i)).empty()) {
    problem("text after the closing brace is ignored");
  }
  return out;
}

}  // namespace

// The flag is set even without a log, because save relies on it to keep the file aside.
void Settings::problem(const std::string& text) {
  damaged_ = true;
  if (log_ != nullptr) log_->warn("settings: " + file_.string() + ": " + cut_for_log(text));
}

void Settings::open(const std::filesystem::path& file, Log* log, bool read_only) {
  file_ = file;
  log_ = log;
  read_only_ = read_only;
  values_.clear();
  dirty_ = false;
  damaged_ = false;
  FileRead read = read_file_limited(file);
  // Returns with damaged_ still false, so the first save has nothing to keep aside.
  if (read.status == FileRead::missing) return;
  if (read.status == FileRead::too_large) {
    problem("is " + std::to_string(read.size) + " bytes, more than a settings file can be (" +
            std::to_string(k_max_stored_file_bytes) + "); not read");
  } else if (read.status == FileRead::unreadable) {
    problem("cannot be read (" + read.error + ")");
  }
  if (read.status != FileRead::ok) {
    if (log_ != nullptr) log_->error("settings: starting with empty settings; " + file.string() + " is kept aside before the next save");
    return;
  }

  std::vector<std::pair<std::string, json>> members;
  json doc = json::parse(read.bytes, nullptr, false);
  if (!doc.is_discarded() && doc.is_object()) {
    for (auto& [k, v] : doc.items()) members.emplace_back(k, std::move(v));
  } else {
    // Valid JSON that is not an object, such as [1], also comes here and is reported as
    // unreadable.
    members = salvage_members(read.bytes, [this](const std::string& p) { problem(p); });
  }
  // Salvaged members can repeat a key; the later value that can be stored overwrites the earlier
  // one.
  for (auto& [k, v] : members) {
    if (v.is_number_integer()) {
      // Read as the widest integer first: a value beyond an int is brought to its nearest end.
      double d = v.is_number_unsigned() ? static_cast<double>(v.get<std::uint64_t>()) : static_cast<double>(v.get<std::int64_t>());
      int i = clamp_to_int(d);
      // Every int converts to double exactly, so a difference means the value was clamped:
      // 3000000000 becomes 2147483647 and is reported.
      if (static_cast<double>(i) != d)
        problem("'" + k + "' is " + v.dump() + ", beyond the range of a whole number; read as " + std::to_string(i));
      values_[k] = i;
    } else if (v.is_number_float()) {
      double d = v.get<double>();
      double f = std::clamp(d, -k_float_max, k_float_max);
      // Compares the range only: 1e39 is reported, while 0.1 loses digits in the cast below
      // without a word.
      if (f != d) problem("'" + k + "' is " + v.dump() + ", beyond the range of a float; read as " + json(static_cast<float>(f)).dump());
      values_[k] = static_cast<float>(f);
    } else if (v.is_string()) {
      values_[k] = v.get<std::string>();
    } else {
      problem("'" + k + "' is " + v.type_name() + ", not a number or text; left out");
    }
  }
  if (damaged_ && log_ != nullptr)
    log_->error("settings: " + file.string() + " is damaged; starting from the " + std::to_string(values_.size()) +
                " values that could be read. The file is kept aside before the next save.");
}

// Text under the key gives the fallback, even if it spells a number.
int Settings::get_int(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  if (auto* f = std::get_if<float>(&it->second)) return clamp_to_int(*f);
  return fallback;
}

float Settings::get_float(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  // Large ints can round here: 16777217 reads as 16777216.
  if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  return fallback;
}

std::string Settings::get_string(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

bool Settings::valid_key(const std::string& key) const {
  if (text::is_valid_utf8(key)) return true;
  if (log_ != nullptr) log_->error("settings: a key must be UTF-8 text; the value was not stored");
  return false;
}

void Settings::set_int(const std::string& key, int v) {
  if (!valid_key(key)) return;
  values_[key] = v;
  dirty_ = true;
}

void Settings::set_float(const std::string& key, float v) {
  if (!valid_key(key)) return;
  // JSON has no NaN or infinity; the library would write null, which the next open would leave out
  // as damage.
  if (!std::isfinite(v)) {
    if (log_ != nullptr) log_->error("settings: '" + key + "' must be a finite number; it was not stored");
    return;
  }
  values_[key] = v;
  dirty_ = true;
}

void Settings::set_string(const std::string& key, const std::string& v) {
  if (!valid_key(key)) return;
  if (!text::is_valid_utf8(v)) {
    if (log_ != nullptr) log_->error("settings: the text for '" + key + "' must be UTF-8; it was not stored");
    return;
  }
  values_[key] = v;
  dirty_ = true;
}

// Removing a key that is not there leaves dirty_ as it was.
void Settings::delete_key(const std::string& key) { dirty_ |= values_.erase(key) > 0; }
void Settings::delete_all() { values_.clear(); dirty_ = true; }

bool Settings::save() {
  // With no file opened or a read-only store, nothing is logged and dirty_ stays set.
  if (file_.empty() || read_only_) return false;
  if (damaged_) {
    std::error_code ec;
    // Looks at the link itself, so a symbolic link whose target is gone still counts as present.
    // If nothing is there, there is nothing to keep aside.
    if (std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
      std::string err;
      auto folder = keep_aside(file_.parent_path(), {file_}, &err);
      if (!folder) {
        if (log_ != nullptr)
          log_->error("settings: cannot keep the damaged " + file_.string() + " aside (" + err +
                      "); not saved, so that it is not lost");
        return false;
      }
      if (log_ != nullptr)
        log_->warn("settings: kept the damaged " + file_.filename().string() + " aside in " + folder->string() +
                   "; see the README to restore it");
    }
    // Cleared before the write, so that a retry after a failed write does not try to keep the file
    // aside again.
    damaged_ = false;
  }
  // Starts as an object so that an empty table is written as {} and not as null.
  json doc = json::object();
  // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
  for (auto& entry : values_) std::visit([&](auto& x) { doc[entry.first] = x; }, entry.second);
  std::string err;
  // Every key and text was checked on the way in; replace stands guard against a crash regardless.
  if (!write_file_atomic(file_, doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n", &err)) {
    if (log_) log_->error("settings: cannot save: " + err);
    return false;
  }
  // A write can succeed and still leave a message; that is only a warning, and the save counts as
  // done.
  if (!err.empty() && log_ != nullptr) log_->warn("settings: " + err);
  dirty_ = false;
  return true;
}

}  // namespace engine
