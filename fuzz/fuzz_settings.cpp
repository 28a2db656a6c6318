// The plain settings file: whatever bytes it holds, reading it never fails and never crashes, and
// what a save writes reads back to the same table, so that the second save writes the same bytes.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace {

std::filesystem::path folder() {
  static std::filesystem::path dir = [] {
    // Every input is saved twice, each save synced to disk: in memory where there is a place for it.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "brinewake-fuzz-settings-XXXXXX").string();
    char* d = mkdtemp(tmpl.data());
    return std::filesystem::path(d != nullptr ? d : "/tmp/brinewake-fuzz-settings");
  }();
  static const bool cleaned_at_exit = [] {
    return std::atexit([] {
             std::error_code ec;
             std::filesystem::remove_all(dir, ec);
           }) == 0;
  }();
  (void)cleaned_at_exit;
  return dir;
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static engine::Log log(engine::LogDesc{.console = false});
  const std::filesystem::path file = folder() / "settings.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  engine::Settings s;
  s.open(file, &log);
  (void)s.get_int("Volume", 0);
  (void)s.get_float("Volume", 0);
  (void)s.get_string("Volume", "");
  if (!s.save()) __builtin_trap();
  const std::string first = slurp(file);

  engine::Settings again;
  again.open(file, &log);
  if (!again.save()) __builtin_trap();
  const std::string second = slurp(file);
  // A damaged file is kept aside before the first save: those copies are not wanted here.
  std::error_code ec;
  std::filesystem::remove_all(folder() / "kept-aside", ec);
  if (first != second) {
    std::fprintf(stderr, "a saved table read back differently:\n--- first save\n%s--- second save\n%s", first.c_str(),
                 second.c_str());
    __builtin_trap();
  }
  return 0;
}
