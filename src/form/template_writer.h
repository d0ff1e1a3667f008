// Writing a form as a template (.bev) with a text body: the header, then the bzip2-compressed
// lines of NAME=value, one group per element, with the CRC-32 of the whole file in the header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/form_model.h"
#include "platform/system_context.h"

namespace zeno::form {

// The text body's lines, each ending in CR LF: for every page its line group, then each of its
// blocks (the base block first) followed by the block's rectangles, pictures, texts and fields
// in child order. A property line is written when its text differs from that of the previous
// element of the kind, or always with `everyProperty`. Before an element is written its _NAM
// is taken from the name index, its _OID from its owner and a page's _LOC from its position.
// _TEXT is never written, and line breaks in values are left out: a value cannot span lines.
std::string templateBodyLines(TNY& form, bool everyProperty);

// The header's common-item list: position i holds the _DID of common item i, kNoCommonItem for
// the positions in between; empty when the form has none of the known items.
std::vector<std::uint16_t> commonItemList(const TNY& form);

// The header's remark: "eZeno:" and the submission class, or the form's plain remark when it
// has no submission class.
std::string templateRemark(const TNY& form);

// The header's creation time, "yyyy.mm.dd.hh:mm:ss", and the same text read back (none when it
// is not a valid date and time in that form).
std::string creationTime(const LocalDateTime& time);
std::optional<LocalDateTime> parseCreationTime(std::string_view text);

// The time a template tool stamps into a template, so that packing the same sources twice gives
// the same bytes: the source's own CreatedAt when it has one; else SOURCE_DATE_EPOCH (`epoch`,
// whole seconds since 1970-01-01 00:00 UTC, read as UTC) when it is set; else `clock`. None when
// `epoch` is set but is not such a number (up to the year 9999).
std::optional<LocalDateTime> packTime(const std::optional<LocalDateTime>& createdAt,
                                      std::string_view epoch, const LocalDateTime& clock);

// The whole template file. The program's own writer (`withCommonItems` false) writes an empty
// common-item list, as the form-information export expects; the template tools write the list.
std::string writeTemplate(TNY& form, const LocalDateTime& now, bool withCommonItems = false);

}  // namespace zeno::form
