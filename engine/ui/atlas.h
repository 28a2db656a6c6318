// Sprite names and what they stand for: a region of a texture that content made. Widgets name
// their sprites ("ButtonRetro", "Rank3"); the atlas resolves the names before drawing. A name the
// atlas does not know is warned about once and drawn as a placeholder, so a missing picture shows
// instead of vanishing.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/ui/widget.h"

namespace engine {
class Log;
}

namespace engine::ui {

struct SpriteFrame {
  std::string texture;        // the texture content registered
  glm::vec4 uv{0, 0, 1, 1};   // u0, v0, u1, v1 within it
  glm::vec2 pixels{0};        // natural size
  Colour tint{1, 1, 1, 1};    // multiplied with the widget's colour
  bool placeholder = false;   // no texture: a solid tint
};

class Atlas {
 public:
  explicit Atlas(Log* log = nullptr) : log_(log) {}

  // Adds or replaces a sprite.
  void add(std::string name, SpriteFrame frame);
  const SpriteFrame* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  std::size_t size() const { return frames_.size(); }
  // The frame of a known name; the placeholder for an unknown one, with one warning per name.
  const SpriteFrame& resolve(std::string_view name);
  // Rises with every change, so widgets know to look their names up again.
  std::uint64_t version() const { return version_; }

  // Solid magenta.
  static const SpriteFrame& placeholder();

 private:
  std::map<std::string, SpriteFrame, std::less<>> frames_;
  std::set<std::string, std::less<>> warned_;
  Log* log_;
  std::uint64_t version_ = 1;
};

// A sprite name and the frame it resolved to, looked up again only when the name or the atlas
// changes.
class SpriteRef {
 public:
  SpriteRef() = default;
  explicit SpriteRef(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool empty() const { return name_.empty(); }
  void set(std::string_view name);
  // Nothing for an empty name; the placeholder, without a warning, when there is no atlas.
  const SpriteFrame* resolve(Atlas* atlas) const;

 private:
  std::string name_;
  mutable const SpriteFrame* frame_ = nullptr;
  mutable std::uint64_t version_ = 0;  // atlas version the frame comes from; 0: not looked up
};

}  // namespace engine::ui
