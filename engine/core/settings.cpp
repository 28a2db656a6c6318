#include "engine/core/settings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {

using nlohmann::json;

void Settings::open(const std::filesystem::path& file, Log* log) {
  file_ = file;
  log_ = log;
  values_.clear();
  dirty_ = false;
  auto bytes = read_file(file);
  if (!bytes) return;
  try {
    json doc = json::parse(*bytes);
    if (!doc.is_object()) throw std::runtime_error("not a JSON object");
    for (auto& [k, v] : doc.items()) {
      // A number the table cannot hold as it is would be stored as another value (or as null)
      // at the next save, and lost at the read after it: it is left out now, and said so.
      if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) values_[k] = static_cast<int>(u);
        else if (log_) log_->warn("settings: ignoring value of '" + k + "' in " + file.string() + ": out of range");
      } else if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) values_[k] = static_cast<int>(i);
        else if (log_) log_->warn("settings: ignoring value of '" + k + "' in " + file.string() + ": out of range");
      } else if (v.is_number_float()) {
        auto d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) values_[k] = static_cast<float>(d);
        else if (log_) log_->warn("settings: ignoring value of '" + k + "' in " + file.string() + ": out of range");
      } else if (v.is_string()) {
        values_[k] = v.get<std::string>();
      } else if (log_) {
        log_->warn("settings: ignoring value of '" + k + "' in " + file.string() + ": not a number or text");
      }
    }
  } catch (const std::exception& e) {
    values_.clear();
    if (log_) log_->error("settings: " + file.string() + " is damaged (" + e.what() + "); starting with empty settings");
  }
}

int Settings::get_int(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

float Settings::get_float(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

std::string Settings::get_string(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

void Settings::set_int(const std::string& key, int v) { values_[key] = v; dirty_ = true; }
void Settings::set_float(const std::string& key, float v) { values_[key] = v; dirty_ = true; }
void Settings::set_string(const std::string& key, const std::string& v) { values_[key] = v; dirty_ = true; }
void Settings::delete_key(const std::string& key) { dirty_ |= values_.erase(key) > 0; }
void Settings::delete_all() { values_.clear(); dirty_ = true; }

bool Settings::save() {
  if (file_.empty()) return false;
  json doc = json::object();
  // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
  for (auto& entry : values_) std::visit([&](auto& x) { doc[entry.first] = x; }, entry.second);
  std::string err;
  if (!write_file_atomic(file_, doc.dump(2) + "\n", &err)) {
    if (log_) log_->error("settings: cannot save: " + err);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
