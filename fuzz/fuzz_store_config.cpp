// The game's configuration file, brinewake.json, as read for the secured store's key material:
// whatever it holds, the read never crashes, and each value it gives is either the built-in one
// or one of the allowed shape (a secret of 21 ASCII letters and digits, a salt of 7 ASCII
// characters).
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "game/shell/store_settings.h"

namespace {

std::filesystem::path folder() {
  static std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brinewake-fuzz-config-XXXXXX").string();
    char* d = mkdtemp(tmpl.data());
    return std::filesystem::path(d != nullptr ? d : "/tmp/brinewake-fuzz-config");
  }();
  return dir;
}

bool ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static engine::Log log(engine::LogDesc{.console = false});
  static const StoreSettings built_in = [] {
    unsetenv("BRINEWAKE_PREFS_SECRET");
    unsetenv("BRINEWAKE_PREFS_SALT");
    unsetenv("BRINEWAKE_DEVICE_ID");
    return built_in_store_settings();
  }();
  {
    std::ofstream out(folder() / k_store_config_file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  StoreSettings s = read_store_settings(folder(), &log);
  if (s.secret != built_in.secret) {
    if (s.secret.size() != 21) __builtin_trap();
    for (unsigned char c : s.secret)
      if (c > 0x7f || !std::isalnum(c)) __builtin_trap();
  }
  if (s.salt != built_in.salt && (s.salt.size() != 7 || !ascii(s.salt))) __builtin_trap();
  return 0;
}
