// The 56 common items the program knows: well-known taxpayer data (tax number, name, address,
// period ...) that a form binds to one of its fields through a TAD. A template lists them by
// position, so the positions are part of the template format.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zeno::form {

class TNY;
class TAD;

inline constexpr std::size_t kCommonItemCount = 56;

struct CommonItemInfo {
    std::string name;      // Windows-1250, e.g. "Adózó adószáma"
    std::string category;  // Windows-1250, e.g. "Adózó főbb adatai"
};

// Item number 0..55.
const CommonItemInfo& commonItemAt(std::size_t position);
// The position of a known item name (exact spelling), or nullopt.
std::optional<std::size_t> commonItemPosition(std::string_view name);
// Whether the name is among the 56 (the sorted list of known items).
bool isKnownCommonItem(std::string_view name);

// The message shown when a form needs a common item this program does not know.
std::string commonItemVersionMessage();
// The first common item of the form that has _Capability set and a name this program does not
// know; null when every such item is known (opening the form may go on).
const TAD* firstUnknownCapableItem(const TNY& form);

}  // namespace zeno::form
