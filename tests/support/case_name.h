// Readable, stable names for the cases of a parameterised test. Without them a case is shown by
// its bytes, pointers included, which change from run to run: "the near one's layer left out"
// becomes the case name TheNearOnesLayerLeftOut, and prints as itself.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace engine::testing {

inline std::string case_name(std::string_view what) {
  std::string out;
  bool word_start = true;
  for (char ch : what) {
    auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      out += static_cast<char>(word_start ? std::toupper(c) : c);
      word_start = false;
    } else if (c != '\'') {
      word_start = true;
    }
  }
  return out.empty() ? "Case" : out;
}

// Names each case after what its `what` field says.
struct NamedByWhat {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return case_name(info.param.what);
  }
};

}  // namespace engine::testing
