// Object layers: physics decides which pairs touch by them, cameras which objects they draw.
#pragma once

#include <cstdint>

namespace engine {

using LayerMask = std::uint32_t;
inline constexpr int k_layer_count = 32;
inline constexpr LayerMask k_all_layers = 0xffffffffu;
constexpr LayerMask layer_bit(int layer) { return layer >= 0 && layer < k_layer_count ? 1u << layer : 0u; }

}  // namespace engine
