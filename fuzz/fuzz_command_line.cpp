// The brinewake command line, and the prefs subcommand it may choose: the bytes are split at NUL
// into arguments. Parsing either succeeds or gives CLI11's error; a prefs command runs against a
// folder of its own with a preferences file it may change.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/subcommands.h"

namespace {

std::string folder() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brinewake-fuzz-cli-XXXXXX").string();
    char* d = mkdtemp(tmpl.data());
    return std::string(d != nullptr ? d : "/tmp/brinewake-fuzz-cli");
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // The help and the prefs listing would flood the fuzzer's output; its own lines go to stderr.
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  std::vector<std::string> args{"brinewake"};
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(bytes[i]);
    }
  }
  args.push_back(arg);
  if (args.size() > 24) return 0;

  CLI::App cli{app::k_description};
  app::Options opt;
  app::add_command_line(cli, opt);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  try {
    cli.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    std::ostringstream sink;
    (void)cli.exit(e, sink, sink);
    return 0;
  }
  if (opt.width < 64 || opt.height < 64 || opt.width > 16384 || opt.height > 16384) __builtin_trap();
  // Only a prefs command does anything here; playing is not this target's business.
  opt.data_dir = folder();
  (void)app::run_subcommand(cli, opt);
  return 0;
}
