/*
 * Sends each line to one spdlog logger with up to two sinks, stderr and a rotating file, and keeps
 * a copy in memory when capture is on. The free functions pick the current world's log at each
 * call, or a shared console one when there is no current world. contains and count look only at
 * the captured copies.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>

#include "engine/core/world.h"

namespace engine {

namespace {
std::atomic<int> g_logger_serial{0};
}

Log::Log(const LogDesc& desc) : capture_(desc.capture) {
  std::vector<spdlog::sink_ptr> sinks;
  if (desc.console) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  if (!desc.file.empty()) {
    try {
      std::filesystem::create_directories(desc.file.parent_path());
      sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
          desc.file.string(), desc.file_max_bytes, desc.file_count));
    } catch (const std::exception& e) {
      // The game still runs without its log file; say why on the console.
      fprintf(stderr, "log: cannot open log file %s: %s\n", desc.file.string().c_str(), e.what());
    }
  }
  logger_ = std::make_shared<spdlog::logger>("brinewake" + std::to_string(g_logger_serial++),
                                             sinks.begin(), sinks.end());
  logger_->set_pattern("%Y-%m-%d %H:%M:%S.%e [%^%l%$] %v");
  logger_->set_level(spdlog::level::info);
  // Info lines may sit in a buffer until a later warning, an error or the destructor flushes them.
  logger_->flush_on(spdlog::level::warn);
}

Log::~Log() {
  if (logger_) logger_->flush();
}

void Log::write(LogLevel level, std::string_view text) {
  switch (level) {
    // The text goes in as an argument, not as the format, so braces in it print as they are.
    case LogLevel::Info: logger_->info("{}", text); break;
    case LogLevel::Warning: logger_->warn("{}", text); break;
    case LogLevel::Error: logger_->error("{}", text); break;
  }
  if (capture_) captured_.push_back({level, std::string(text)});
}

bool Log::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds 1. Without capture the
// result is 0.
std::size_t Log::count(std::string_view fragment) const {
  std::size_t n = 0;
  for (const auto& l : captured_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

Log& current_log() {
  if (World* w = World::current()) return w->log();
  static Log fallback{LogDesc{.console = true}};
  return fallback;
}

void log_info(std::string_view text) { current_log().info(text); }
void log_warn(std::string_view text) { current_log().warn(text); }
void log_error(std::string_view text) { current_log().error(text); }

}  // namespace engine
