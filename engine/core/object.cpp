/*
 * Keeps components and the object tree in step: who is active, who has been told so, and who gets
 * a message. Both set_enabled and set_active compare the effective state before and after a change
 * and call on_enable or on_disable only when it flips. enable_sent_ pairs the two calls, and
 * removed_ hides a component from messages and lookups while it still sits in the list.
 */
#include "engine/core/object.h"

#include "engine/core/behaviour.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

bool Component::is_active_and_enabled() const {
  return enabled_ && !removed_ && object_ != nullptr && object_->active_in_hierarchy();
}

void Component::set_enabled(bool e) {
  if (e == enabled_) return;
  bool was = is_active_and_enabled();
  enabled_ = e;
  bool is = is_active_and_enabled();
  // A behaviour disabled before its start() was never sent on_enable, so it gets no on_disable
  // either.
  if (was && !is && enable_sent_) {
    enable_sent_ = false;
    on_disable();
  } else if (!was && is) {
    // A behaviour that has not started yet hears on_enable just before its start().
    auto* b = dynamic_cast<Behaviour*>(this);
    if (b == nullptr || b->started()) {
      enable_sent_ = true;
      on_enable();
    }
  }
}

Object::Object(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {
  track(world.handles());
}

Object::~Object() {
  // Components go first, while the object they belong to still exists.
  for (auto& c : components_) {
    // Components taken off by remove() have already had on_detach.
    if (!c->removed_) {
      c->removed_ = true;
      c->on_detach();
    }
  }
  components_.clear();
}

bool Object::active_in_hierarchy() const {
  for (const Transform* t = &transform_; t != nullptr; t = t->parent())
    if (!t->object().active_) return false;
  return true;
}

bool Object::survives_load() const {
  for (const Transform* t = &transform_; t != nullptr; t = t->parent())
    if (t->object().survives_load_) return true;
  return false;
}

void Object::set_active(bool a) {
  if (a == active_) return;
  bool was = active_in_hierarchy();
  active_ = a;
  propagate_active(was);
}

void Object::propagate_active(bool was) {
  bool is = active_in_hierarchy();
  // Under an inactive parent the flag changes but nothing flips, so no hook runs.
  if (was == is) return;
  for (auto& c : components_) {
    if (c->removed_ || !c->enabled_) continue;
    if (is) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (b == nullptr || b->started()) {
        c->enable_sent_ = true;
        c->on_enable();
      }
    } else {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->end_routines();
      if (c->enable_sent_) {
        c->enable_sent_ = false;
        c->on_disable();
      }
    }
  }
  for (Transform* child : transform_.children()) {
    Object& co = child->object();
    if (!co.active_) continue;  // its own flag keeps it hidden either way
    // With its own flag set, the child's old state was the same as this object's, so the same
    // value holds for it.
    co.propagate_active(was);
  }
}

void Object::attach(std::unique_ptr<Component> c) {
  // Owner and handle tracking come before on_attach, which may already call world(), as
  // Behaviour's does to register.
  c->object_ = this;
  c->track(world_.handles());
  Component* raw = c.get();
  components_.push_back(std::move(c));
  raw->on_attach();
  // Non-behaviour components (bodies, sources, widgets) take part as soon as they are added.
  if (dynamic_cast<Behaviour*>(raw) == nullptr && raw->is_active_and_enabled()) {
    raw->enable_sent_ = true;
    raw->on_enable();
  }
}

// on_disable runs while the component still counts as present, on_detach once it is marked
// removed. The entry stays in components_ for now, so loops over the list that led here keep their
// places. A second call for the same component does nothing.
void Object::remove(Component& c) {
  if (c.removed_ || c.object_ != this) return;
  if (c.enable_sent_) {
    c.enable_sent_ = false;
    c.on_disable();
  }
  if (auto* b = dynamic_cast<Behaviour*>(&c)) b->end_routines();
  c.removed_ = true;
  c.on_detach();
  c.untrack();
  world_.defer_component_removal(*this);
}

void Object::send_value(std::string_view message, const Value& arg) {
  // Index loop: a handler may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->removed_) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c)) b->deliver(message, arg);
  }
}

void Object::broadcast_value(std::string_view message, const Value& arg) {
  send_value(message, arg);
  // Copy: a handler may reparent or add children.
  for (std::size_t i = 0; i < transform_.children().size(); ++i)
    transform_.children()[i]->object().broadcast_value(message, arg);
}

void Object::send_upwards_value(std::string_view message, const Value& arg) {
  // The parent is looked up after the handlers have run, so a handler that reparents the object
  // changes the rest of the way up.
  for (Transform* t = &transform_; t != nullptr; t = t->parent()) t->object().send_value(message, arg);
}

Object* Object::find_child(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t ? &t->object() : nullptr;
}

void Object::set_destroy_pending() { destroy_pending_ = true; }

}  // namespace engine
