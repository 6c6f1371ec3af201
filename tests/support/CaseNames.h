#pragma once
// Readable names for the cases of parameterised tests. gtest takes only letters, digits and '_' in
// a name, numbers the cases when given no name function, and prints a case type that has no
// PrintTo of its own as raw bytes. Header-only: tests of an engine module link nothing else.
//
//   INSTANTIATE_TEST_SUITE_P(Table, Fills, ::testing::Values(...), CaseNames::ByName());
//   INSTANTIATE_TEST_SUITE_P(Table, Rates, ::testing::Values(...),
//                            CaseNames::By([](const RateCase& c) { return CaseNames::Number(c.rate); }));
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>

namespace CaseNames {

// Letters and digits are kept; every run of anything else becomes one '_', none at either end.
inline std::string Identifier(std::string_view text) {
  std::string out;
  bool gap = false;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !out.empty()) out += '_';
      out += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return out.empty() ? "_" : out;
}

// A number as a name: "-0.25" -> "minus0p25", "1E+15" -> "1E15", "1E-05" -> "1Eminus05".
inline std::string Number(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '-') out += "minus";
    else if (c == '.') out += 'p';
    else if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}
inline std::string Number(double value) {
  std::ostringstream s;
  s << value;
  return Number(s.str());
}

// Names each case by the text a function gives for it.
template <class Fn>
struct By {
  explicit By(Fn fn) : fn(fn) {}
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return Identifier(fn(info.param));
  }
  Fn fn;
};

// Names each case by its `name` member.
struct ByName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return Identifier(info.param.name);
  }
};

}  // namespace CaseNames
