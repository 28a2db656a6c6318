#include "engine/core/ref.h"

namespace engine {

std::uint32_t HandleTable::acquire(Tracked* p, std::uint32_t& generation_out) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].ptr = p;
  generation_out = slots_[index].generation;
  return index;
}

void HandleTable::release(std::uint32_t index) {
  if (index >= slots_.size()) return;
  slots_[index].ptr = nullptr;
  ++slots_[index].generation;
  free_.push_back(index);
}

Tracked::~Tracked() { untrack(); }

void Tracked::track(HandleTable& table) {
  if (table_ != nullptr) return;
  table_ = &table;
  handle_index_ = table.acquire(this, handle_generation_);
}

void Tracked::untrack() {
  if (table_ == nullptr) return;
  table_->release(handle_index_);
  table_ = nullptr;
}

}  // namespace engine
