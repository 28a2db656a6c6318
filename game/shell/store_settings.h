// The key material of the secured store besides the engine's device identifier: the secret the
// boot scene hands over, the salt, and the filler byte of short keys. Each has a built-in value.
// The game's configuration file (brinewake.json in the data folder) can change them:
//
//   { "prefs": { "secret": "<21 ASCII letters and digits>", "salt": "<7 ASCII characters>",
//                "filler": <0..255> } }
//
// and for support and tests the environment variables BRINEWAKE_PREFS_SECRET, BRINEWAKE_PREFS_SALT
// and BRINEWAKE_DEVICE_ID (which replaces the engine's device identifier) override them. None of
// these values is ever logged or shown; a bad value is reported by its name only and the built-in
// one is used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {
class Log;
}

struct StoreSettings {
  std::string secret;
  std::string salt;
  std::uint8_t filler = 0;
  std::string device_id;  // empty: the engine's own identifier
};

inline constexpr const char* k_store_config_file = "brinewake.json";

StoreSettings built_in_store_settings();
// Built-in values, then the configuration file in data_dir, then the environment. Problems go to
// `log` when one is given.
StoreSettings read_store_settings(const std::filesystem::path& data_dir, engine::Log* log);
