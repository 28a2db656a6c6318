// The one argument a named message may carry.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/ref.h"

namespace engine {

// Defines the set of types a message argument can hold and the way into it. to_value() picks the
// alternative by overload, value_type_name_of() names a type at compile time, and value_alt_t maps
// a handler's parameter to the alternative to read, so that const char* and string_view both end
// up as std::string.
class Object;

using Value = std::variant<std::monostate, int, float, bool, std::string, Ref<Object>, glm::vec3>;

// Text name of what a Value holds, for warnings.
std::string_view value_type_name(const Value& v);

template <class T>
constexpr std::string_view value_type_name_of() {
  if constexpr (std::is_same_v<T, std::monostate>) return "nothing";
  else if constexpr (std::is_same_v<T, int>) return "int";
  else if constexpr (std::is_same_v<T, float>) return "float";
  else if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, std::string>) return "text";
  else if constexpr (std::is_same_v<T, Ref<Object>>) return "object";
  else if constexpr (std::is_same_v<T, glm::vec3>) return "vector";
  else return "unknown";
}

// Turns a handler's parameter into the Value alternative it reads.
template <class T>
using value_alt_t = std::conditional_t<
    std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, std::string_view>,
    std::string, std::decay_t<T>>;

inline Value to_value(int v) { return v; }
inline Value to_value(float v) { return v; }
// Narrows to float, the only floating alternative. Without this overload a plain 0.5 would be
// ambiguous between int, float and bool.
inline Value to_value(double v) { return static_cast<float>(v); }
inline Value to_value(bool v) { return v; }
// Without this overload a literal would turn into a bool. v must not be null.
inline Value to_value(const char* v) { return std::string(v); }
inline Value to_value(std::string v) { return v; }
inline Value to_value(std::string_view v) { return std::string(v); }
inline Value to_value(glm::vec3 v) { return v; }
inline Value to_value(Ref<Object> v) { return v; }
inline Value to_value(std::monostate) { return {}; }
inline Value to_value(const Value& v) { return v; }

}  // namespace engine
