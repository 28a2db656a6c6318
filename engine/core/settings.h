// The plain stored settings: int, float and text values by key, kept in a JSON file in the
// data folder, written on save and when the world closes.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class Log;

class Settings {
 public:
  Settings() = default;
  // Reads the file; a missing file is an empty table, a damaged one is logged and read as empty.
  void open(const std::filesystem::path& file, Log* log);

  int get_int(const std::string& key, int fallback = 0) const;
  float get_float(const std::string& key, float fallback = 0) const;
  std::string get_string(const std::string& key, const std::string& fallback = "") const;
  void set_int(const std::string& key, int v);
  void set_float(const std::string& key, float v);
  void set_string(const std::string& key, const std::string& v);
  bool has_key(const std::string& key) const { return values_.count(key) != 0; }
  void delete_key(const std::string& key);
  void delete_all();
  bool save();
  bool dirty() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  using Stored = std::variant<int, float, std::string>;
  std::map<std::string, Stored> values_;
  std::filesystem::path file_;
  Log* log_ = nullptr;
  bool dirty_ = false;
};

}  // namespace engine
