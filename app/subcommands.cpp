/*
 * Adds the prefs command and carries it out on the secured store without starting a game.
 * add_subcommands ties the parser to one static PrefsCommand, parsing fills it in, and
 * run_subcommand, called afterwards, passes it to run_read or run_set. Both open a World before
 * giving Vaultrix its key, then work on Vaultrix's static state and call Forget before that World
 * closes. Exit code 0 means done, 1 that the key, folder or store stood in the way, and 2 that the
 * request itself was refused.
 */
#include "app/subcommands.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>

#include "engine/core/paths.h"
#include "engine/core/world.h"
#include "game/shell/secured_store.h"
#include "game/shell/stored_keys.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// `brinewake prefs dump | get KEY | set KEY INT`: the secured preferences, for players and support.
// Opens the store with the key the game would use; never prints the secret or the derived key.
// Reading writes nothing; setting owns the data folder while it writes, as the game does.
struct PrefsCommand {
  // Not owned: the parser holds these subcommands, so they are valid while it lives. They are null
  // until add_subcommands runs.
  CLI::App* prefs = nullptr;
  CLI::App* dump = nullptr;
  CLI::App* get = nullptr;
  CLI::App* set = nullptr;
  // Shared by get and set, which cannot both be chosen in one run.
  std::string key;
  std::string value;
  bool force = false;
};

// The parser writes into this object after add_subcommands has returned, so it must outlive that
// call.
PrefsCommand& prefs_command() {
  static PrefsCommand c;
  return c;
}

// How long `prefs set` waits for another tool that holds the folder; the game it never waits for.
constexpr double k_wait_for_tool_seconds = 10;

// The -1 keeps a value on one line, and replace substitutes bytes that are not valid UTF-8, where
// the default would throw.
std::string shown(const Vaultrix::Value& v) { return Vaultrix::ToNode(v).dump(-1, ' ', false, Vaultrix::Node::error_handler_t::replace); }

// The store's own lines (which file failed and why) go to standard error, without time stamps.
void print_log(engine::World& world) {
  for (const auto& line : world.log().lines()) std::fprintf(stderr, "prefs: %s\n", line.text.c_str());
  // Cleared so that the second call in run_set prints just what saving added.
  world.log().clear_captured();
}

std::string known_keys() {
  std::string out;
  for (const SecuredKey& k : k_secured_keys) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out;
}

fs::path data_folder(const Options& options) {
  return options.data_dir.empty() ? engine::default_data_dir("Brinewake", "Brinewake") : fs::path(options.data_dir);
}

engine::WorldDesc prefs_world(const fs::path& dir, bool read_only) {
  engine::WorldDesc wd;
  wd.data_dir = dir;
  wd.seed = 1;
  wd.log = engine::LogDesc{.console = false, .capture = true};
  wd.log_to_file = false;
  wd.read_only = read_only;
  return wd;
}

int run_read(const PrefsCommand& c, const fs::path& dir) {
  std::error_code ec;
  // With ec given, a failed lookup counts as no folder instead of throwing. dump then reports an
  // empty table and succeeds, while get fails because its key cannot be found.
  if (!fs::is_directory(dir, ec)) {
    // Nothing to read, and nothing is made just to look.
    if (c.dump->parsed()) {
      std::printf("file: none (there is no data folder %s)\nsignature: none (the table is empty)\n", dir.string().c_str());
      return 0;
    }
    std::fprintf(stderr, "prefs: no key named '%s' (there is no data folder %s)\n", c.key.c_str(), dir.string().c_str());
    return 1;
  }
  engine::World world(prefs_world(dir, true));
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  print_log(world);
  // Carried to the end rather than returned at once, so that Forget runs on every path below.
  int rc = 0;
  if (c.dump->parsed()) {
    std::printf("file: %s\n", Vaultrix::source.empty() ? "none (no file could be read; the table is empty)"
                                                       : Vaultrix::source.c_str());
    // An unsigned table is called bad only if it holds something; an empty one has nothing to
    // sign.
    std::printf("signature: %s\n", Vaultrix::isHashtableSigned() ? "holds"
                                    : Vaultrix::data->empty()     ? "none (the table is empty)"
                                                                  : "does not hold");
    for (const auto& [k, v] : *Vaultrix::data)
      if (k != Vaultrix::k_signature_key) std::printf("%s = %s\n", k.c_str(), shown(v).c_str());
  } else {
    auto it = Vaultrix::data->find(c.key);
    if (it == Vaultrix::data->end() || c.key == Vaultrix::k_signature_key) {
      std::fprintf(stderr, "prefs: no key named '%s'\n", c.key.c_str());
      rc = 1;
    } else {
      std::printf("%s\n", shown(it->second).c_str());
    }
  }
  // Only reading: the store must not save when the world closes.
  Vaultrix::Forget();
  return rc;
}

int run_set(const PrefsCommand& c, const fs::path& dir) {
  // The checks on key and value come before the folder is touched, so a refused request creates no
  // folder and takes no lock. --force does not open up the signature key.
  if (c.key.empty() || c.key == Vaultrix::k_signature_key) {
    std::fprintf(stderr, "prefs: '%s' cannot be set\n", c.key.c_str());
    return 2;
  }
  // The limits are those of int, so the casts to int further down lose nothing.
  auto value = parse_whole(c.value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  if (!value) {
    std::fprintf(stderr,
                 "prefs: INT must be a whole number from -2147483648 to 2147483647, in decimal without a '+', "
                 "spaces or leading zeros; got %s. Nothing was changed.\n",
                 app::quoted(c.value).c_str());
    return 2;
  }
  if (!is_secured_key(c.key) && !c.force) {
    std::fprintf(stderr,
                 "prefs: the game uses no key named '%s' (it uses %s); nothing was changed. "
                 "Add --force to store it all the same.\n",
                 c.key.c_str(), known_keys().c_str());
    return 2;
  }

  std::error_code ec;
  fs::create_directories(dir, ec);
  // This try shows who holds the folder; a second one, with a wait, follows only for a holder
  // other than the game. The lock must stay declared before the world: locals are destroyed in
  // reverse order, so the folder is still held while the world closes.
  engine::FolderLock lock = engine::FolderLock::take(dir, "prefs set");
  // The game saves its own table when it ends, over whatever was set meanwhile: never wait for it.
  if (!lock.held() && lock.error().empty() && lock.holder().rfind("the game", 0) != 0)
    lock = engine::FolderLock::take(dir, "prefs set", k_wait_for_tool_seconds);
  // rfind at position 0 tests how the holder's text begins, so the game is recognised only while
  // its text starts with "the game".
  if (!lock.held()) {
    if (!lock.error().empty())
      std::fprintf(stderr, "prefs: %s; nothing was changed.\n", lock.error().c_str());
    else if (lock.holder().rfind("the game", 0) == 0)
      std::fprintf(stderr,
                   "prefs: the game is running on %s (%s); nothing was changed. Close the game first: it saves its "
                   "preferences when it ends, over any value set meanwhile.\n",
                   dir.string().c_str(), lock.holder().c_str());
    else
      std::fprintf(stderr, "prefs: %s is still using %s; nothing was changed. Try again when it is done.\n",
                   lock.holder().c_str(), dir.string().c_str());
    return 1;
  }

  // Opened after the lock is held, so the table includes whatever a tool waited for above has just
  // saved.
  engine::World world(prefs_world(dir, false));
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  print_log(world);
  int rc = 0;
  // A new folder has no source but no refused files either, and goes on. Refused files with no
  // readable one stop here, since saving would start a table with this key alone.
  if (Vaultrix::source.empty() && !Vaultrix::refused.empty() && !c.force) {
    std::fprintf(stderr,
                 "prefs: no preferences file could be read (see above); nothing was changed. Add --force to keep "
                 "those files aside and start a new table with only this key.\n");
    rc = 1;
  } else {
    Vaultrix::SetInt(c.key, static_cast<int>(*value));
    // HasKey comes first, so a table that did not take the key is not saved.
    bool saved = Vaultrix::HasKey(c.key) && Vaultrix::Save();
    print_log(world);
    const Vaultrix::SaveReport& r = Vaultrix::last_save;
    if (!saved) {
      std::fprintf(stderr, "prefs: not saved (see above); nothing was changed.\n");
      rc = 1;
    } else {
      std::printf("%s = %d (saved to %s)\n", c.key.c_str(), static_cast<int>(*value), Vaultrix::filename.c_str());
      if (!r.kept_aside.empty())
        std::fprintf(stderr, "prefs: the files that could not be read are kept in %s\n", r.kept_aside.c_str());
      // Only a warning: the value is stored, so rc stays 0. Backups 1 and 3 print as "the backups
      // .1 .3".
      if (!r.failed.empty()) {
        std::string held;
        for (int i : r.backups) held += " ." + std::to_string(i);
        std::fprintf(stderr, "prefs: warning: the value is saved, but only %s hold it too\n",
                     held.empty() ? "no backup" : ("the backups" + held).c_str());
      }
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
  // Options a subcommand does not know pass up to its parent. Both levels need this for the
  // program's own options to work after "prefs get KEY".
  c.prefs->fallthrough();
  std::string keys = "Keys the game keeps here:\n";
  for (const SecuredKey& k : k_secured_keys) keys += "  " + std::string(k.name) + ": " + k.holds + "\n";
  c.prefs->footer(keys);
  c.dump = c.prefs->add_subcommand("dump", "Each key and value, whether the signature holds, and the file read");
  c.dump->fallthrough();
  c.get = c.prefs->add_subcommand("get", "Print the value stored under KEY");
  c.get->add_option("KEY", c.key, "The key")->required();
  c.get->fallthrough();
  c.set = c.prefs->add_subcommand("set", "Store the integer INT under KEY and save (refused while the game runs)");
  // Positional arguments fill in the order they are added, so KEY must come before INT.
  c.set->add_option("KEY", c.key, "The key: one of " + known_keys())->required();
  // Bound to a string, so run_set sees the text as typed and parse_whole can refuse "+5".
  c.set->add_option("INT", c.value, "The value, a whole number from -2147483648 to 2147483647")->required();
  c.set->add_flag("--force", c.force,
                  "Store a key the game does not use; or, when no existing preferences file can be read, keep "
                  "them aside and start a new table");
  c.set->footer(keys);
  c.set->fallthrough();
}

std::optional<int> run_subcommand(CLI::App& /*cli*/, const Options& options) {
  PrefsCommand& c = prefs_command();
  if (c.prefs == nullptr || !c.prefs->parsed()) return std::nullopt;
  const fs::path dir = data_folder(options);
  // Parsing requires one of the three subcommands, so anything but set is dump or get.
  return c.set->parsed() ? run_set(c, dir) : run_read(c, dir);
}

}  // namespace app
