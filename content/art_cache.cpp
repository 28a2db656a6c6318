#include "content/art_cache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/crypto/crypto.h"

namespace content::art_cache {

namespace {

// A cached picture: this header, then width x height RGBA texels, rows from the bottom up.
//   0  magic "BWPAINT" and the layout's version byte
//   8  key: SHA-1 of the recipe (name, size, painter version, inputs)
//  28  width, height (32-bit, little-endian)
//  36  texel bytes that follow (64-bit)
//  44  SHA-1 of those bytes
constexpr char k_magic[8] = {'B', 'W', 'P', 'A', 'I', 'N', 'T', 1};
constexpr std::size_t k_key_at = 8, k_size_at = 28, k_length_at = 36, k_sum_at = 44, k_header = 64;
using Digest = engine::crypto::Sha1Digest;

// Painting on more threads than this gains little and takes cores from the rest of the game.
constexpr unsigned k_max_threads = 8;
// Below this many texels a picture is painted on the calling thread alone.
constexpr std::size_t k_texels_per_thread = 4 * 1024;

void put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xffu);
}
void put64(std::string& out, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xffu);
}
std::uint64_t get(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)])) << (8 * i);
  return v;
}

Digest key_of(const Recipe& r) {
  std::string s = "texture";
  s.push_back(k_magic[7]);
  auto add = [&s](std::string_view field) {
    std::string len(8, '\0');
    put64(len, 0, field.size());
    s += len;
    s += field;
  };
  add(r.name);
  std::string sizes(12, '\0');
  put32(sizes, 0, static_cast<std::uint32_t>(r.width));
  put32(sizes, 4, static_cast<std::uint32_t>(r.height));
  put32(sizes, 8, r.version);
  add(sizes);
  add(r.inputs);
  return engine::crypto::sha1(s);
}

bool same(std::string_view bytes, std::size_t at, const Digest& d) {
  return bytes.size() >= at + d.size() && std::memcmp(bytes.data() + at, d.data(), d.size()) == 0;
}

// Why a file cannot be used, or empty when the texture was read from it.
std::string read_into(const std::string& bytes, const Digest& key, engine::Texture& t) {
  const std::size_t texels = t.rgba.size();
  if (bytes.size() < k_header || std::memcmp(bytes.data(), k_magic, 7) != 0) return "not a cached picture";
  if (bytes[7] != k_magic[7]) return "stale: written by another version of the game";
  if (!same(bytes, k_key_at, key)) return "stale: painted from other inputs";
  if (get(bytes, k_size_at, 4) != static_cast<std::uint64_t>(t.width) ||
      get(bytes, k_size_at + 4, 4) != static_cast<std::uint64_t>(t.height))
    return "damaged: its size is not the picture's";
  if (get(bytes, k_length_at, 8) != texels || bytes.size() != k_header + texels) return "damaged: cut short or too long";
  std::string_view payload(bytes.data() + k_header, texels);
  if (!same(bytes, k_sum_at, engine::crypto::sha1(payload))) return "damaged: its checksum does not match";
  std::memcpy(t.rgba.data(), payload.data(), texels);
  return {};
}

std::string file_bytes(const Digest& key, const engine::Texture& t) {
  std::string out(k_header, '\0');
  std::memcpy(out.data(), k_magic, sizeof(k_magic));
  std::memcpy(out.data() + k_key_at, key.data(), key.size());
  put32(out, k_size_at, static_cast<std::uint32_t>(t.width));
  put32(out, k_size_at + 4, static_cast<std::uint32_t>(t.height));
  put64(out, k_length_at, t.rgba.size());
  Digest sum = engine::crypto::sha1(engine::crypto::ByteView(t.rgba.data(), t.rgba.size()));
  std::memcpy(out.data() + k_sum_at, sum.data(), sum.size());
  out.append(reinterpret_cast<const char*>(t.rgba.data()), t.rgba.size());
  return out;
}

// This run's pictures by name and key: made, or being made by the thread that asked first.
std::mutex g_mutex;
std::map<std::string, std::shared_future<engine::TexturePtr>, std::less<>> g_this_run;
Counts g_counts;

std::string memo_key(const Recipe& r, const Digest& key) { return r.name + '\n' + engine::crypto::to_hex(key); }

}  // namespace

engine::TexturePtr paint(const std::string& name, int width, int height, const Painter& fn) {
  auto t = std::make_shared<engine::Texture>();
  t->name = name;
  t->width = std::max(width, 1);
  t->height = std::max(height, 1);
  t->rgba.resize(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4);
  const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
  // Rows are handed out a few at a time, so neighbouring texels stay on one thread.
  constexpr int k_band = 4;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int y0 = next.fetch_add(k_band); y0 < t->height; y0 = next.fetch_add(k_band))
      for (int y = y0; y < std::min(y0 + k_band, t->height); ++y)
        for (int x = 0; x < t->width; ++x)
          t->set(x, y, fn((static_cast<float>(x) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h));
  };
  std::size_t texels = t->rgba.size() / 4;
  unsigned threads = std::min({std::max(std::thread::hardware_concurrency(), 1u), k_max_threads,
                               static_cast<unsigned>(std::max<std::size_t>(texels / k_texels_per_thread, 1))});
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (unsigned i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the rows
    }
  }
  work();
  for (auto& th : helpers) th.join();
  return t;
}

std::filesystem::path folder(const std::filesystem::path& data_dir) { return data_dir / "cache"; }

std::filesystem::path file_for(const std::filesystem::path& data_dir, std::string_view name) {
  std::string file;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    file.push_back(plain ? c : '_');
  }
  return folder(data_dir) / (file + ".picture");
}

namespace {

// The picture from the folder, else painted and kept there.
engine::TexturePtr make(const Store& store, const Recipe& recipe, const Digest& key, const Painter& fn,
                        const Finish& finish) {
  const std::filesystem::path file = file_for(store.data_dir, recipe.name);
  const std::size_t texels = static_cast<std::size_t>(std::max(recipe.width, 1)) *
                             static_cast<std::size_t>(std::max(recipe.height, 1)) * 4;
  auto warn = [&store](const std::string& text) {
    if (store.warn) store.warn(text);
  };

  engine::TexturePtr t;
  engine::FileRead read = engine::read_file_limited(file, k_header + texels);
  std::string why;
  if (read.status == engine::FileRead::ok) {
    t = std::make_shared<engine::Texture>();
    t->name = recipe.name;
    t->width = std::max(recipe.width, 1);
    t->height = std::max(recipe.height, 1);
    t->rgba.resize(texels);
    why = read_into(read.bytes, key, *t);
    if (!why.empty()) t.reset();
  } else if (read.status == engine::FileRead::too_large) {
    why = "damaged: larger than the picture";
  } else if (read.status == engine::FileRead::unreadable) {
    why = "unreadable: " + read.error;
  }
  if (!why.empty()) warn("art cache: " + file.string() + " is " + why + "; painting " + recipe.name + " again");

  const bool painted = !t;
  if (painted) {
    t = paint(recipe.name, recipe.width, recipe.height, fn);
    if (finish) finish(*t);
    if (!store.read_only) {
      std::error_code ec;
      std::filesystem::create_directories(folder(store.data_dir), ec);
      // Unflushed: a power cut may lose the copy, never leave half of one, and it is painted again.
      auto written = engine::write_files_atomic({{file, file_bytes(key, *t)}}, false);
      if (!written.front().ok)
        warn("art cache: cannot keep " + recipe.name + " in " + file.string() + ": " + written.front().error);
    }
  }
  t->repeat = recipe.repeat;
  t->smooth = recipe.smooth;
  t->mipmaps = recipe.mipmaps;
  std::lock_guard lock(g_mutex);
  ++(painted ? g_counts.painted : g_counts.read);
  return t;
}

}  // namespace

Store store_of(engine::World& world) {
  engine::Log* log = &world.log();
  return {.data_dir = world.data_dir(),
          .read_only = world.settings().read_only(),
          .warn = [log](const std::string& text) { log->warn(text); }};
}

engine::TexturePtr texture(const Store& store, const Recipe& recipe, const Painter& fn, const Finish& finish) {
  const Digest key = key_of(recipe);
  const std::string memo = memo_key(recipe, key);
  std::promise<engine::TexturePtr> mine;
  std::shared_future<engine::TexturePtr> theirs;
  {
    std::lock_guard lock(g_mutex);
    if (auto it = g_this_run.find(memo); it != g_this_run.end())
      theirs = it->second;
    else
      g_this_run.emplace(memo, mine.get_future().share());
  }
  // Made, or being made on another thread: that one is waited for, never made a second time.
  if (theirs.valid()) return theirs.get();
  try {
    engine::TexturePtr t = make(store, recipe, key, fn, finish);
    mine.set_value(t);
    return t;
  } catch (...) {
    // Those waiting hear of the failure; the next ask tries again.
    mine.set_exception(std::current_exception());
    std::lock_guard lock(g_mutex);
    g_this_run.erase(memo);
    throw;
  }
}

engine::TexturePtr texture(engine::World& world, const Recipe& recipe, const Painter& fn, const Finish& finish) {
  return texture(store_of(world), recipe, fn, finish);
}

Counts counts() {
  std::lock_guard lock(g_mutex);
  return g_counts;
}

void forget_this_run() {
  std::lock_guard lock(g_mutex);
  g_this_run.clear();
  g_counts = {};
}

}  // namespace content::art_cache
