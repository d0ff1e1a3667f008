/*
 * Keeps one process-wide list of text lines: SetSpecialMatrix replaces it whole, SpecialMatrix
 * reads it, and it is empty until first set.
 */
#include "calc/special_matrix.h"

#include <utility>

namespace zeno::calc {
namespace {

std::vector<std::string>& lines() {
    static std::vector<std::string> matrix;
    return matrix;
}

}  // namespace

void SetSpecialMatrix(std::vector<std::string> newLines) {
    lines() = std::move(newLines);
}

const std::vector<std::string>& SpecialMatrix() {
    return lines();
}

}  // namespace zeno::calc
