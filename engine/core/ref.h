// Weak handles to objects and components: an index plus a generation into the world's handle table,
// so a handle to something already destroyed reads as empty instead of pointing at freed memory.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Tracked;
class World;

// One slot per live object or component. A slot is reused after its owner dies, with a new
// generation, so stale handles can tell.
class HandleTable {
 public:
  HandleTable();
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Handles name their table by number, so a handle kept past its world (a class-wide field that
  // outlives a scene's world, as in tests) reads as empty instead of reaching freed memory.
  std::uint32_t id() const { return id_; }
  static HandleTable* find(std::uint32_t id);

  struct Slot {
    Tracked* ptr = nullptr;
    std::uint32_t generation = 1;
  };

  std::uint32_t acquire(Tracked* p, std::uint32_t& generation_out);
  void release(std::uint32_t index);
  Tracked* lookup(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.ptr : nullptr;
  }
  std::size_t live() const { return slots_.size() - free_.size(); }
  void reserve(std::size_t n) {
    slots_.reserve(n);
    free_.reserve(n);
  }

 private:
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::uint32_t id_;
};

// Anything a Ref can point at.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked();

  std::uint32_t handle_index() const { return handle_index_; }
  std::uint32_t handle_generation() const { return handle_generation_; }
  HandleTable* handle_table() const { return table_; }

 protected:
  friend class World;  // gives up and takes back the handles of trees it keeps for reuse
  void track(HandleTable& table);
  void untrack();

 private:
  HandleTable* table_ = nullptr;
  std::uint32_t handle_index_ = 0;
  std::uint32_t handle_generation_ = 0;
};

// While the world sets a tree it built from a template back to its built state (to hand it out
// again), handles copied from that saved state that point into the tree itself are moved on to the
// handles the tree has now. Any other handle is left as it is.
class HandleRemap {
 public:
  virtual void apply(std::uint32_t& table, std::uint32_t& index, std::uint32_t& generation) const = 0;

 protected:
  ~HandleRemap() = default;
};

namespace detail {
inline thread_local const HandleRemap* active_remap = nullptr;
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const Ref& o) : table_(o.table_), index_(o.index_), generation_(o.generation_) { remap(); }
  Ref& operator=(const Ref& o) {
    table_ = o.table_;
    index_ = o.index_;
    generation_ = o.generation_;
    remap();
    return *this;
  }
  Ref(T* p) { reset(p); }
  Ref(T& p) { reset(&p); }
  template <class U>
  Ref(const Ref<U>& other) {
    reset(static_cast<T*>(other.get()));
  }

  void reset(T* p = nullptr) {
    if (p == nullptr || p->handle_table() == nullptr) {
      table_ = 0;
      index_ = generation_ = 0;
      return;
    }
    table_ = p->handle_table()->id();
    index_ = p->handle_index();
    generation_ = p->handle_generation();
  }

  T* get() const {
    if (table_ == 0) return nullptr;
    HandleTable* t = HandleTable::find(table_);
    return t ? static_cast<T*>(t->lookup(index_, generation_)) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const {
    return table_ == o.table_ && index_ == o.index_ && generation_ == o.generation_;
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  void remap() {
    if (detail::active_remap != nullptr && table_ != 0) detail::active_remap->apply(table_, index_, generation_);
  }

  std::uint32_t table_ = 0;  // 0: none
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
