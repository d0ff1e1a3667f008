// Reading and writing the published properties of form elements by name, in declaration order:
// the template's text form, the layout tools and the readable template source all go through
// this table.
//
// Text forms: integers and colours in decimal; flags TRUE or FALSE; enumerations as the member
// name in upper case (PSA4); sets as the member names joined by "," (fsBold,fsItalic); texts as
// they are. Setting accepts the same, enumeration names compared in upper case with a decimal
// number as the fallback, set members by name (in upper case) or the whole set as a decimal bit
// mask; an empty or unreadable number leaves the property as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "form/form_elements.h"
#include "form/form_types.h"

namespace zeno::form {

enum class PropertyType { Integer, ColourValue, Flag, Enumeration, Set, Text };

struct PropertyInfo {
    std::string_view name;  // "_DID", "__PGUSR0", "Color", "VID_LC"
    PropertyType type = PropertyType::Text;
    int bits = 32;  // integers: stored width; out-of-range values wrap as in the field
    bool isSigned = true;
    const EnumType* enumType = nullptr;  // enumerations and sets
    std::int64_t (*getNumber)(const TElement&) = nullptr;
    void (*setNumber)(TElement&, std::int64_t) = nullptr;
    std::string (*getText)(const TElement&) = nullptr;
    void (*setText)(TElement&, std::string) = nullptr;
    // The text the template writer stores where it differs from the read one (_CID keeps its
    // stored code, not the shown instance).
    std::string (*getStoredText)(const TElement&) = nullptr;
    bool readOnly = false;
    // Written to (and inherited in) the text body: names beginning with "_", except _TEXT.
    bool inTemplate = true;
};

// The published properties of the class of that kind, in declaration order.
std::span<const PropertyInfo> propertiesOf(ElementKind kind);

// By the full published name ("_DID", "Color"), compared ignoring case.
const PropertyInfo* findProperty(ElementKind kind, std::string_view name);
// By the name a text-body line uses: the published name without its first "_" ("DID",
// "_PGUSR0"), compared ignoring case; only properties that the template carries.
const PropertyInfo* findTemplateProperty(ElementKind kind, std::string_view lineName);

// The property's text form; nullopt for an unknown name.
std::optional<std::string> getProperty(const TElement& element, std::string_view name);
// Sets the property from text; false (and nothing changes) for an unknown or read-only name.
bool setProperty(TElement& element, std::string_view name, std::string_view text);

std::string propertyText(const PropertyInfo& property, const TElement& element);
// The form the template writer stores.
std::string storedPropertyText(const PropertyInfo& property, const TElement& element);
void setPropertyText(const PropertyInfo& property, TElement& element, std::string_view text);

}  // namespace zeno::form
