// Data-file images for the control-file tests: the header with the remark flag, fixed pairs and
// one page group with its copies, written byte by byte as the data-file layout gives them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zeno::housekeeping::fixture {

struct DataContent {
    std::string formId = "Z0101";
    std::string taxNumber = "12345678112";
    std::string name = "Kiss Anna";
    std::string remark;
    std::vector<std::pair<int, std::string>> fixed;
    std::vector<std::vector<std::pair<int, std::string>>> copies;
};

inline void u16(std::string& out, std::size_t n) {
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
}
inline void str(std::string& out, const std::string& s) {
    u16(out, s.size());
    out += s;
}
inline void pairs(std::string& out, const std::vector<std::pair<int, std::string>>& values) {
    u16(out, values.size());
    for (const auto& [did, value] : values) {
        u16(out, static_cast<std::size_t>(did));
        str(out, value);
    }
}

inline std::string dataImage(const DataContent& content) {
    std::string out = "D4";
    out += '\x10';
    str(out, "2.45");
    out += std::string(15, '\0');
    out += '\x01';
    out += content.remark.empty() ? '\0' : '\x01';  // offset 25
    out += '\0';
    for (const std::string& s :
         {content.formId, content.taxNumber, content.name, std::string(), std::string(),
          std::string("2026.12.01"), std::string("2026"), std::string()})
        str(out, s);
    if (!content.remark.empty()) str(out, content.remark);
    pairs(out, content.fixed);
    u16(out, content.copies.empty() ? 0 : 1);
    if (!content.copies.empty()) {
        str(out, "P2");
        u16(out, content.copies.size());
        for (const auto& copy : content.copies) pairs(out, copy);
    }
    return out;
}

}  // namespace zeno::housekeeping::fixture
