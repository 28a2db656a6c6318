/*
 * Keeps sprite frames by name and lets a SpriteRef remember the frame it found. Atlas::add raises
 * the version, and a SpriteRef that sees another version than its own looks its name up again.
 */
#include "engine/ui/atlas.h"

#include "engine/core/log.h"

namespace engine::ui {

void Atlas::add(std::string name, SpriteFrame frame) {
  frames_.insert_or_assign(std::move(name), std::move(frame));
  ++version_;
}

const SpriteFrame* Atlas::find(std::string_view name) const {
  auto it = frames_.find(name);
  // Map nodes do not move when others are added, and replacing a sprite assigns into its node, so
  // the pointer holds while the atlas lives.
  return it == frames_.end() ? nullptr : &it->second;
}

const SpriteFrame& Atlas::resolve(std::string_view name) {
  if (const SpriteFrame* f = find(name)) return *f;
  if (warned_.find(name) == warned_.end()) {
    warned_.emplace(name);
    std::string text = "ui: no sprite named '" + std::string(name) + "' in the atlas; showing a placeholder";
    if (log_ != nullptr) log_->warn(text);
    else log_warn(text);
  }
  return placeholder();
}

const SpriteFrame& Atlas::placeholder() {
  static const SpriteFrame p{.texture = {}, .uv = {0, 0, 1, 1}, .pixels = {0, 0}, .tint = {1, 0, 1, 1},
                             .placeholder = true};
  return p;
}

void SpriteRef::set(std::string_view name) {
  if (name == name_) return;
  name_.assign(name);
  frame_ = nullptr;
  version_ = 0;
}

const SpriteFrame* SpriteRef::resolve(Atlas* atlas) const {
  if (name_.empty()) return nullptr;
  if (atlas == nullptr) return &Atlas::placeholder();
  if (version_ != atlas->version() || frame_ == nullptr) {
    // The placeholder is remembered as well, so an unknown name is not searched for at every draw.
    frame_ = &atlas->resolve(name_);
    version_ = atlas->version();
  }
  return frame_;
}

}  // namespace engine::ui
