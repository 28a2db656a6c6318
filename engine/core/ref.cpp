#include "engine/core/ref.h"

namespace engine {

namespace {
// Live handle tables by id; entry 0 stays empty. Grows by one per world made in this process.
std::vector<HandleTable*>& tables() {
  static std::vector<HandleTable*> t{nullptr};
  return t;
}
}  // namespace

HandleTable::HandleTable() : id_(static_cast<std::uint32_t>(tables().size())) { tables().push_back(this); }

HandleTable::~HandleTable() { tables()[id_] = nullptr; }

HandleTable* HandleTable::find(std::uint32_t id) {
  auto& t = tables();
  return id < t.size() ? t[id] : nullptr;
}

std::uint32_t HandleTable::acquire(Tracked* p, std::uint32_t& generation_out) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
    // Every slot can come back free at once; room for that now, while objects are being made,
    // rather than when play first destroys more of them than ever before.
    if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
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
