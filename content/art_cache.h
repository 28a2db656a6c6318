// Pictures painted in code are made once per machine: the first start paints each one on every
// core and keeps it in the data folder's "cache" folder; later starts read it back. Within a run
// each picture is made once, whichever thread asks first: a second ask while it is being made
// waits for it. A file is
// trusted only when its key (a hash of everything that decides the texels: the picture's name,
// size, its painter's version and inputs) and its checksum match; a damaged or out-of-date file
// is logged, painted again and replaced. Files are written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/render/texture.h"

namespace content::art_cache {

// A picture's texels from (u, v) in 0..1 at texel centres. Called from several threads at once, so
// it must read nothing that changes and keep no state of its own.
using Painter = std::function<glm::vec4(float u, float v)>;

struct Recipe {
  std::string name;  // the texture's name
  int width = 0;
  int height = 0;
  // The painter's own version: raise it whenever a change to its code changes what it paints.
  std::uint32_t version = 1;
  // The bytes of whatever else decides the texels (a palette, colours), so that changing them
  // makes a new picture. See inputs_of().
  std::string inputs;
  bool repeat = true;
  bool smooth = true;
  bool mipmaps = true;
};

// The bytes of plain values (floats, vectors, palettes) for Recipe::inputs.
template <class T>
std::string inputs_of(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Work done on a picture once it is painted, before it is kept (such as bleeding colour into
// transparent texels).
using Finish = std::function<void(engine::Texture&)>;

// Where pictures are kept and how trouble with them is told: a world's, or one that a thread
// other than the world's own can use (see store_of).
struct Store {
  std::filesystem::path data_dir;
  bool read_only = false;  // read the folder, write nothing to it
  // Told what went wrong with a kept picture; called on the thread that asked for it.
  std::function<void(const std::string&)> warn;
};

// The world's data folder, its read-only setting and its log. Only for the world's own thread.
Store store_of(engine::World& world);

// The picture from this run's memory, else from the store's folder, else painted (and kept in
// both). Safe to call from several threads at once.
engine::TexturePtr texture(const Store& store, const Recipe& recipe, const Painter& paint, const Finish& finish = {});
engine::TexturePtr texture(engine::World& world, const Recipe& recipe, const Painter& paint, const Finish& finish = {});

// Paints a picture on every core, as Texture::generate does on one.
engine::TexturePtr paint(const std::string& name, int width, int height, const Painter& paint);

// Where a picture is kept, and the folder of them all.
std::filesystem::path folder(const std::filesystem::path& data_dir);
std::filesystem::path file_for(const std::filesystem::path& data_dir, std::string_view name);

// How this run's pictures were made since the last forget_this_run(): painted or read from a folder.
struct Counts {
  std::size_t painted = 0;
  std::size_t read = 0;
};
Counts counts();

// Forgets the pictures this run has made or read, so the next asks go to the folder again (a
// fresh start without a new process: for benchmarks and tests).
void forget_this_run();

}  // namespace content::art_cache
