// The plain stored settings: int, float and text values by key, kept in a JSON file in the
// data folder, written on save and when the world closes.
//
// Nothing stored is lost: a file that cannot be read exactly (broken JSON, a number beyond the
// range of its kind, a value of a kind the store has not, a file too large to be settings) keeps
// what could be read, and is moved into kept-aside/ in the data folder before the next save
// replaces it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Log;

class Settings {
 public:
  Settings() = default;
  // Reads the file; a missing file is an empty table, a damaged one is logged and read for what
  // it holds. Read-only settings never write (for tools that only look).
  void open(const std::filesystem::path& file, Log* log, bool read_only = false);

  // A float reads as its whole part toward zero, and an int as a float, so that a value edited
  // by hand into the other kind is not lost. Beyond the range of the kind asked for, the nearest
  // value of it.
  int get_int(const std::string& key, int fallback = 0) const;
  float get_float(const std::string& key, float fallback = 0) const;
  std::string get_string(const std::string& key, const std::string& fallback = "") const;
  // Keys and texts must be UTF-8 and floats finite; anything else is logged and not stored.
  void set_int(const std::string& key, int v);
  void set_float(const std::string& key, float v);
  void set_string(const std::string& key, const std::string& v);
  bool has_key(const std::string& key) const { return values_.count(key) != 0; }
  void delete_key(const std::string& key);
  void delete_all();
  // False, with a logged line, when the file could not be written (or the damaged one could not
  // be kept aside first); the values in memory stay either way.
  bool save();
  bool dirty() const { return dirty_; }
  // Whether the file on disk held something that was not read exactly; it is kept aside before
  // the next save.
  bool damaged() const { return damaged_; }
  const std::filesystem::path& file() const { return file_; }
  // Opened for a world that writes nothing to its data folder.
  bool read_only() const { return read_only_; }

 private:
  using Stored = std::variant<int, float, std::string>;
  void problem(const std::string& text);
  bool valid_key(const std::string& key) const;

  std::map<std::string, Stored> values_;
  std::filesystem::path file_;
  Log* log_ = nullptr;
  bool dirty_ = false;
  bool damaged_ = false;
  bool read_only_ = false;
};

}  // namespace engine
