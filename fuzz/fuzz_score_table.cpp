// The global high-score table the game downloads: whatever the reply holds, reading it never
// crashes; a table it takes has 1 to 100 rows, each with a name that can be drawn and stored; and
// the same rows written back in the reply's own form read back unchanged.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/text/encoding.h"
#include "game/scores/score_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(bytes), size);
  std::vector<GlobalRow> rows;
  if (!ParseGlobalTable(body, rows)) {
    if (!rows.empty()) __builtin_trap();
    return 0;
  }
  if (rows.empty() || rows.size() > static_cast<std::size_t>(ScoreClient::MAXENTRIES)) __builtin_trap();
  std::string again;
  for (const GlobalRow& r : rows) {
    if (r.name.empty() || !engine::text::is_valid_utf8(r.name)) __builtin_trap();
    again += r.name + "\t" + std::to_string(r.score) + "\t" + std::to_string(r.rank) + "\n";
  }
  std::vector<GlobalRow> back;
  if (!ParseGlobalTable(again, back) || back.size() != rows.size()) __builtin_trap();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (back[i].name != rows[i].name || back[i].score != rows[i].score || back[i].rank != rows[i].rank) {
      std::fprintf(stderr, "row %zu read back differently\n", i);
      __builtin_trap();
    }
  }
  return 0;
}
