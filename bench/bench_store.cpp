// The secured store: a save of a ten-key table (the main file, flushed to disk, and five backups)
// and a load of it.
#include <benchmark/benchmark.h>

#include "game/shell/secured_store.h"
#include "game/shell/store_settings.h"
#include "tests/support/harness.h"

namespace {

const char* const k_keys[] = {"CurrentScore", "Rank",        "HSGroup",  "Mayhem",   "Retro",
                              "HardnessLevel", "BestStreak", "Medals",   "Missions", "Sunk"};

struct Store {
  engine::testing::Harness h{{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
  Store() {
    Vaultrix::SetSecretKey(built_in_store_settings().secret);
    for (int i = 0; i < 10; ++i) Vaultrix::SetInt(k_keys[i], i * 1000 - 3);
    Vaultrix::Save();
  }
  ~Store() { Vaultrix::Forget(); }
};

void BM_SaveTenKeys(benchmark::State& state) {
  Store s;
  int n = 0;
  for (auto _ : state) {
    Vaultrix::SetInt("CurrentScore", ++n);
    if (!Vaultrix::Save()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveTenKeys)->Unit(benchmark::kMicrosecond);

void BM_LoadTenKeys(benchmark::State& state) {
  Store s;
  for (auto _ : state) {
    Vaultrix::Load(0);
    if (Vaultrix::data->size() != 11) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadTenKeys)->Unit(benchmark::kMicrosecond);

// What a scene start pays: derive the key and load.
void BM_SetSecretKey(benchmark::State& state) {
  Store s;
  const std::string secret = built_in_store_settings().secret;
  for (auto _ : state) Vaultrix::SetSecretKey(secret);
}
BENCHMARK(BM_SetSecretKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
