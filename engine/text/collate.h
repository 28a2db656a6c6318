// Culture-aware comparison of UTF-8 texts by the root collator: letters weigh first, then
// accents, then case, so "HardnessLevel" comes before "HSGroup". The root order is the same on
// every device and in every locale, so a sort made on save is the sort made on load.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

// <0, 0 or >0. Texts the collator holds equal (rare: different spellings of one text) are ordered
// by their bytes, so the order is total and only identical texts compare 0.
int collate_compare(std::string_view a, std::string_view b);
inline bool collate_less(std::string_view a, std::string_view b) { return collate_compare(a, b) < 0; }
void collate_sort(std::vector<std::string>& texts);

}  // namespace engine::text
