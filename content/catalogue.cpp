/*
 * Gathers builder callbacks during static initialization, then runs them once, on the first
 * request for the catalogue.
 */
#include "content/catalogue.h"

#include <vector>

namespace content {

namespace {
// Created on first use, so a Registration in another file can push before this file's statics are
// ready.
std::vector<std::function<void(engine::Catalogue&)>>& registrations() {
  static std::vector<std::function<void(engine::Catalogue&)>> r;
  return r;
}
}  // namespace

Registration::Registration(std::function<void(engine::Catalogue&)> fn) { registrations().push_back(std::move(fn)); }

std::shared_ptr<const engine::Catalogue> catalogue() {
  static std::shared_ptr<const engine::Catalogue> built = [] {
    auto c = std::make_shared<engine::Catalogue>();
    for (auto& r : registrations()) r(*c);
    return c;
  }();
  return built;
}

}  // namespace content
