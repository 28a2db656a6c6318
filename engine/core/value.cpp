/*
 * Names the type a Value holds at the moment, by visiting it.
 */
#include "engine/core/value.h"

namespace engine {

std::string_view value_type_name(const Value& v) {
  return std::visit([](const auto& x) { return value_type_name_of<std::decay_t<decltype(x)>>(); }, v);
}

}  // namespace engine
