// Objects and their components. An object has a name, a tag, a physics layer, an active flag,
// a transform and components; behaviours are the components that carry game code.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"

namespace engine {

class World;
class Object;
class Behaviour;
struct TemplateInstance;

// Something attached to an object: a behaviour, a body, a collider, a widget, a renderer.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  // Enabled and on an object that is active in the hierarchy.
  bool is_active_and_enabled() const;
  bool removed() const { return removed_; }

 protected:
  // A copy is a detached twin holding the same settings: it belongs to no object and is tracked by
  // no handle. The world keeps one of each behaviour a template built, to set it back later.
  Component(const Component&) : Tracked() {}
  Component& operator=(const Component&) { return *this; }

  // For an object a template built, which the world hands out again once it is destroyed instead
  // of building a new one: keep_initial() is called when the template has built it and remembers
  // what the component looks like then; restore_initial() brings that back while the object is out
  // of play, before it is handed out. A component that returns false keeps its tree from being
  // reused (it is destroyed as usual).
  virtual bool keep_initial() { return false; }
  virtual void restore_initial() {}

  // Called when the component joins and leaves its object (engine systems register here).
  virtual void on_attach() {}
  virtual void on_detach() {}
  // Called when the component starts or stops taking part: its object became active or
  // inactive, or it was enabled or disabled.
  virtual void on_enable() {}
  virtual void on_disable() {}

 private:
  friend class Object;
  friend class World;
  friend class Behaviour;
  // Copies a behaviour of the type it was made as: into `to`, or into a new twin when `to` is null.
  using CopyFn = Component* (*)(Component* to, const Component& from);
  template <class T>
  static Component* copy_as(Component* to, const Component& from) {
    if (to == nullptr) return new T(static_cast<const T&>(from));
    static_cast<T&>(*to) = static_cast<const T&>(from);
    return to;
  }
  CopyFn copy_ = nullptr;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool removed_ = false;
  bool enable_sent_ = false;  // on_enable has been delivered for the current active spell
};

class Object final : public Tracked {
 public:
  Object(World& world, std::string name);
  ~Object() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int l) { layer_ = l; }

  bool active_self() const { return active_; }
  bool active_in_hierarchy() const;
  // Shows or hides the object and its children; components hear on_enable / on_disable.
  void set_active(bool a);

  // Survives scene loads (with its children).
  void set_survives_load(bool s) { survives_load_ = s; }
  bool survives_load() const;

  bool destroy_pending() const { return destroy_pending_; }

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<Behaviour, T> && std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>)
      c->copy_ = &Component::copy_as<T>;
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void get_all(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // On this object or any descendant, depth first; inactive ones only when asked.
  template <class T>
  T* get_in_children(bool include_inactive = false) {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (T* t = get<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->object().get_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  void get_all_in_children(std::vector<T*>& out, bool include_inactive = false) {
    if (!include_inactive && !active_in_hierarchy()) return;
    get_all<T>(out);
    for (Transform* c : transform_.children()) c->object().get_all_in_children<T>(out, include_inactive);
  }
  // Calls f(T&) for each such component, without gathering them first (a frame of play allocates
  // nothing). f must not add or remove objects or components.
  template <class T, class F>
  void each_in_children(F&& f, bool include_inactive = false) {
    if (!include_inactive && !active_in_hierarchy()) return;
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) f(*t);
    for (Transform* c : transform_.children()) c->object().each_in_children<T>(f, include_inactive);
  }
  template <class T>
  T* get_in_parent() {
    for (Transform* t = &transform_; t != nullptr; t = t->parent())
      if (T* c = t->object().get<T>()) return c;
    return nullptr;
  }
  // Removes a component at the end of the frame; it stops taking part at once.
  void remove(Component& c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Named messages with at most one argument. A missing receiver is no error.
  template <class A>
  void send(std::string_view message, A&& arg) {
    send_value(message, to_value(std::forward<A>(arg)));
  }
  void send(std::string_view message) { send_value(message, Value{}); }
  void send_value(std::string_view message, const Value& arg);
  // To this object and every descendant.
  template <class A>
  void broadcast(std::string_view message, A&& arg) {
    broadcast_value(message, to_value(std::forward<A>(arg)));
  }
  void broadcast(std::string_view message) { broadcast_value(message, Value{}); }
  void broadcast_value(std::string_view message, const Value& arg);
  // Up the parent chain, this object included.
  void send_upwards_value(std::string_view message, const Value& arg);

  // A child by name, or a path "a/b".
  Object* find_child(std::string_view path) const;

 private:
  friend class World;
  friend class Component;
  void attach(std::unique_ptr<Component> c);
  void propagate_active(bool was_active);
  void set_destroy_pending();

  World& world_;
  // On the root of a tree a template built: what it looked like then, while it can be reused.
  std::unique_ptr<TemplateInstance> instance_;
  Object* built_root_ = nullptr;  // on the other objects of such a tree: its root
  bool parked_ = false;           // destroyed, and waiting with its tree to be reused
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool survives_load_ = false;
  bool destroy_pending_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint64_t scene_serial_ = 0;
};

inline Value to_value(Object* v) { return Ref<Object>(v); }
inline Value to_value(Object& v) { return Ref<Object>(&v); }

}  // namespace engine
