// The score service's form: a post's body as the service reads it (the form decoding of its HTTP
// library, then its own checks). Whatever the bytes, nothing crashes; a post it takes has fields
// within their bounds, and its row, in the table reply the service sends, reads back in the
// game to the same name, score and rank. A hash given as "*" is replaced by the right one, so
// that the fuzzer reaches the posts that are taken.
#include <httplib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/scores/score_client.h"
#include "server/http/rules.h"

namespace {

constexpr const char* k_secret = "24680";

const std::string* field(const httplib::Params& params, const char* name) {
  auto it = params.find(name);
  return it == params.end() ? nullptr : &it->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(bytes), size);
  httplib::Params params;
  httplib::detail::parse_query_text(body, params);
  std::string* hash = nullptr;
  if (auto it = params.find("hash"); it != params.end()) hash = &it->second;
  const std::string *name = field(params, "name"), *score = field(params, "score"), *rank = field(params, "rank"),
                    *grp = field(params, "grp");
  if (hash != nullptr && *hash == "*" && name && score && rank && grp) {
    auto s = scores::parse_bounded(*score, 0, scores::k_max_score);
    auto r = scores::parse_bounded(*rank, 0, scores::k_max_rank);
    auto g = scores::parse_bounded(*grp, 0, 99);
    if (s && r && g) *hash = scores::post_hash(*name, *s, *r, *g, k_secret);
  }
  scores::Post post;
  scores::Refusal why = scores::check_post({name, score, rank, grp, hash}, k_secret, post);
  (void)scores::reason_label(why);
  (void)scores::reason_body(why);
  if (why != scores::Refusal::None) return 0;
  if (!scores::valid_name(post.name) || post.score < 0 || post.score > scores::k_max_score || post.rank < 0 ||
      post.rank > scores::k_max_rank)
    __builtin_trap();
  const std::string line = post.name + "\t" + std::to_string(post.score) + "\t" + std::to_string(post.rank) + "\n";
  std::vector<GlobalRow> rows;
  if (!ParseGlobalTable(line, rows) || rows.size() != 1) __builtin_trap();
  const std::string shown = post.name.empty() ? "Unknown" : post.name;
  if (rows[0].name != shown || rows[0].score != post.score || rows[0].rank != post.rank) __builtin_trap();
  return 0;
}
