// The engine log: console and a rotating file in the data folder (spdlog), plus an in-memory
// capture that tests read.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

struct LogDesc {
  bool console = true;
  std::filesystem::path file;  // empty: no file
  bool capture = false;        // keep every line in memory (tests)
  std::size_t file_max_bytes = 1 << 20;
  std::size_t file_count = 3;
};

class Log {
 public:
  explicit Log(const LogDesc& desc = {});
  ~Log();

  void write(LogLevel level, std::string_view text);
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warn(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }

  // Captured lines (only with LogDesc::capture).
  const std::vector<LogLine>& lines() const { return captured_; }
  void clear_captured() { captured_.clear(); }
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view fragment) const;

 private:
  std::shared_ptr<spdlog::logger> logger_;
  bool capture_ = false;
  std::vector<LogLine> captured_;
};

// The log of the running world, or a console-only log when no world runs.
Log& current_log();
void log_info(std::string_view text);
void log_warn(std::string_view text);
void log_error(std::string_view text);

}  // namespace engine
