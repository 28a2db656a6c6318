// The secured store's load path: decipher, parse, copy into the table and check the signature,
// on bytes that a damaged or hostile preferences file could hold.
//
// The first byte picks what the rest is: even, the file's bytes as they are; odd, a JSON text
// that is enciphered with the store's key first, so the parser and the copy see every input
// rather than only the rare one that survives the cipher's padding check. Whatever was copied
// must then save and load again unchanged, with its signature holding.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "game/shell/secured_store.h"
#include "game/shell/store_settings.h"

namespace {

engine::World& fuzz_world() {
  static std::unique_ptr<engine::World> world = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brinewake-fuzz-XXXXXX").string();
    char* dir = mkdtemp(tmpl.data());
    engine::WorldDesc wd;
    wd.data_dir = dir != nullptr ? dir : "/tmp/brinewake-fuzz";
    wd.seed = 1;
    wd.log = engine::LogDesc{.console = false};
    wd.log_to_file = false;
    wd.device_id = "fuzz-device";
    auto w = std::make_unique<engine::World>(wd);
    Vaultrix::SetSecretKey(built_in_store_settings().secret);
    return w;
  }();
  return *world;
}

const std::string k_path = "fuzz/Vaultrix.json";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  fuzz_world().make_current();
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  std::string file = rest;
  if (bytes[0] & 1) {
    Vaultrix::Bytes c = Vaultrix::EncryptString(rest);
    file.assign(c.begin(), c.end());
  }
  Vaultrix::LoadCandidate(file, k_path);
  if (!Vaultrix::data) __builtin_trap();

  for (const auto& [key, value] : *Vaultrix::data) (void)Vaultrix::GetInt(key, 0);

  // Save's bytes for this table, then load them back.
  (*Vaultrix::data)[Vaultrix::k_signature_key] = Vaultrix::signHashtable();
  Vaultrix::Table signed_table = *Vaultrix::data;
  Vaultrix::Bytes saved = Vaultrix::EncryptString(Vaultrix::ToJson(*Vaultrix::data));
  if (!Vaultrix::LoadCandidate(std::string(saved.begin(), saved.end()), k_path)) {
    std::fprintf(stderr, "a saved table did not load again: %s\n", Vaultrix::ToJson(signed_table).c_str());
    __builtin_trap();
  }
  if (*Vaultrix::data != signed_table) {
    std::fprintf(stderr, "a saved table loaded differently: %s\n", Vaultrix::ToJson(signed_table).c_str());
    __builtin_trap();
  }
  return 0;
}
