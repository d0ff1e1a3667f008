// "Véletlen feltöltés": fills every field a user could type into with a value its type and
// picture accept, for testing a form's calculations and checks. The same seed gives the same
// values, so that the lists of two program versions can be compared line by line.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "calc/form_model_access.h"

namespace zeno::shell {

// A small generator whose sequence is the same on every platform (std::mt19937 is; the
// standard distributions are not, so the ranges are taken here).
class RandomSource {
  public:
    explicit RandomSource(std::uint32_t seed);
    // A number in [0, bound); 0 when bound is not positive.
    int below(int bound);

  private:
    std::mt19937 engine_;
};

// A seed made of a text (FNV-1a), e.g. of the form identifier.
std::uint32_t seedOf(std::string_view text);

// Fills the editable, visible fields of every page; on dynamic pages every existing instance.
// Value-list fields take one of their codes, checkboxes are ticked or left empty, dates are real
// days, numbers fit the picture's positions and `_ML`, texts use the letters the type accepts.
void randomFill(calc::FormModelAccess& form, std::uint32_t seed);

// The random value of one field, before the picture formats it.
std::string randomValue(const form::FieldProps& props, RandomSource& random);

}  // namespace zeno::shell
