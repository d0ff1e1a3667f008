// The special matrix of the loaded algorithm file: a list of text lines that the form-specific
// functions search. One per process; the algorithm loader replaces it.
#pragma once

#include <string>
#include <vector>

namespace zeno::calc {

void SetSpecialMatrix(std::vector<std::string> lines);
const std::vector<std::string>& SpecialMatrix();

}  // namespace zeno::calc
