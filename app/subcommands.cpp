#include "app/subcommands.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/core/world.h"
#include "game/shell/secured_store.h"

namespace app {

namespace {

// `brinewake prefs dump | get KEY | set KEY INT`: the secured preferences, for players and support.
// Opens the store with the key the game would use; never prints the secret or the derived key.
struct PrefsCommand {
  CLI::App* prefs = nullptr;
  CLI::App* dump = nullptr;
  CLI::App* get = nullptr;
  CLI::App* set = nullptr;
  std::string key;
  int value = 0;
  bool force = false;
};

PrefsCommand& prefs_command() {
  static PrefsCommand c;
  return c;
}

std::string shown(const Vaultrix::Value& v) { return Vaultrix::ToNode(v).dump(-1, ' ', false, Vaultrix::Node::error_handler_t::replace); }

// The store's own lines (which file failed and why) go to standard error, without time stamps.
void print_log(engine::World& world) {
  for (const auto& line : world.log().lines()) std::fprintf(stderr, "prefs: %s\n", line.text.c_str());
  world.log().clear_captured();
}

bool any_file_exists() {
  for (int v = 0; v <= Vaultrix::k_backups; ++v) {
    std::error_code ec;
    if (std::filesystem::exists(Vaultrix::PathOf(v), ec)) return true;
  }
  return false;
}

int run_prefs(const Options& options) {
  PrefsCommand& c = prefs_command();
  engine::WorldDesc wd;
  wd.data_dir = options.data_dir;
  wd.seed = 1;
  wd.log = engine::LogDesc{.console = false, .capture = true};
  wd.log_to_file = false;
  engine::World world(wd);
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  print_log(world);

  int rc = 0;
  if (c.dump->parsed()) {
    std::printf("file: %s\n", Vaultrix::source.empty() ? "none (no file could be read; the table is empty)"
                                                       : Vaultrix::source.c_str());
    std::printf("signature: %s\n", Vaultrix::isHashtableSigned() ? "holds"
                                    : Vaultrix::data->empty()     ? "none (the table is empty)"
                                                                  : "does not hold");
    for (const auto& [k, v] : *Vaultrix::data)
      if (k != Vaultrix::k_signature_key) std::printf("%s = %s\n", k.c_str(), shown(v).c_str());
  } else if (c.get->parsed()) {
    auto it = Vaultrix::data->find(c.key);
    if (it == Vaultrix::data->end() || c.key == Vaultrix::k_signature_key) {
      std::fprintf(stderr, "prefs: no key named '%s'\n", c.key.c_str());
      rc = 1;
    } else {
      std::printf("%s\n", shown(it->second).c_str());
    }
  } else if (c.set->parsed()) {
    if (c.key.empty() || c.key == Vaultrix::k_signature_key) {
      std::fprintf(stderr, "prefs: '%s' cannot be set\n", c.key.c_str());
      rc = 2;
    } else if (Vaultrix::source.empty() && any_file_exists() && !c.force) {
      // Saving now would replace every copy with a table holding only this key.
      std::fprintf(stderr,
                   "prefs: no preferences file could be read (see above); nothing was changed. "
                   "Add --force to start a new table with only this key.\n");
      rc = 1;
    } else {
      Vaultrix::SetInt(c.key, c.value);
      if (Vaultrix::GetInt(c.key, c.value + 1) != c.value || !Vaultrix::Save()) rc = 1;
      else std::printf("%s = %d (saved to %s)\n", c.key.c_str(), c.value, Vaultrix::filename.c_str());
      print_log(world);
    }
  }
  // The command has done its writing; the store must not save again when the world closes.
  Vaultrix::Forget();
  return rc;
}

}  // namespace

void add_subcommands(CLI::App& cli, Options& /*options*/) {
  PrefsCommand& c = prefs_command();
  c.prefs = cli.add_subcommand("prefs", "Show or change the secured preferences (for players and support)");
  c.prefs->require_subcommand(1);
  c.prefs->fallthrough();
  c.dump = c.prefs->add_subcommand("dump", "Each key and value, whether the signature holds, and the file read");
  c.dump->fallthrough();
  c.get = c.prefs->add_subcommand("get", "Print the value stored under KEY");
  c.get->add_option("KEY", c.key, "The key")->required();
  c.get->fallthrough();
  c.set = c.prefs->add_subcommand("set", "Store the integer INT under KEY and save");
  c.set->add_option("KEY", c.key, "The key")->required();
  c.set->add_option("INT", c.value, "The value, a 32-bit integer")->required();
  c.set->add_flag("--force", c.force, "Save even when no existing preferences file could be read");
  c.set->fallthrough();
}

std::optional<int> run_subcommand(CLI::App& /*cli*/, const Options& options) {
  PrefsCommand& c = prefs_command();
  if (c.prefs != nullptr && c.prefs->parsed()) return run_prefs(options);
  return std::nullopt;
}

}  // namespace app
