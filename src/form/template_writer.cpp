/*
 * Writes a form back out as a template. BodyWriter walks the pages, their blocks and each block's
 * children in order, and emits the text body as ':' groups of NAME=value lines. Unless every
 * property is asked for, it leaves out values equal to those of the previous element of the same
 * kind, which the loader restores by inheritance. writeTemplate puts the header record and
 * common-item list ahead of the bzip2-packed body and then stores the checksum. The helpers for
 * the remark, the common-item list and creation times serve both it and the readable source.
 */
#include "form/template_writer.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "form/common_items.h"
#include "form/element_properties.h"
#include "form/template_header.h"
#include "platform/bzip2.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::form {
namespace {

char kindLetter(ElementKind kind) {
    return static_cast<char>(kind);
}

std::string withoutLineBreaks(std::string value) {
    // The loader splits lines at CR and LF, so a value that kept them would break into extra lines
    // on reading.
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    return value;
}

std::string twoDigits(int value) {
    std::string digits = num::formatInt(value);
    // For example 7 gives "07" and 12 stays "12".
    return digits.size() < 2 ? "0" + digits : digits;
}

class BodyWriter {
  public:
    BodyWriter(TNY& form, bool everyProperty) : form_(form), everyProperty_(everyProperty) {}

    std::string write() {
        for (std::size_t i = 0; i < form_.pages().size(); ++i) {
            TPG& page = *form_.pages()[i];
            // Each page's _LOC is set to its index before it is written, which changes the form
            // itself.
            setProperty(page, "_LOC", num::formatInt(static_cast<long long>(i)));
            element(page, 0);
            for (const auto& block : page.blocks()) {
                // A page's first block follows it directly, and the loader takes a ':B' right
                // after ':P' as that page's base block.
                element(*block, page.id());
                for (const auto& child : block->children()) element(*child, block->id());
            }
        }
        return std::move(lines_);
    }

  private:
    void element(TElement& e, std::uint16_t ownerId) {
        const std::string name = form_.nameOf(e);
        // _NAM and _OID are set on the element before its lines are built, so they are written
        // along with the other properties.
        if (!name.empty()) setProperty(e, "_NAM", name);
        if (e.kind() != ElementKind::Page) setProperty(e, "_OID", num::formatInt(ownerId));

        lines_ += ':';
        lines_ += kindLetter(e.kind());
        lines_ += "\r\n";
        const auto properties = propertiesOf(e.kind());
        std::vector<std::string>& previous = previous_[kindSlot(e.kind())];
        // The first element of a kind writes every template property; later ones write only the
        // values that differ from the previous element of that kind. Two fields that differ in one
        // property give, for the second, its group line and that one line.
        const bool first = previous.empty();
        previous.resize(properties.size());
        for (std::size_t i = 0; i < properties.size(); ++i) {
            const PropertyInfo& property = properties[i];
            if (!property.inTemplate) continue;
            // Line breaks are removed before the comparison, so it compares exactly the text that
            // would be written.
            std::string value = withoutLineBreaks(storedPropertyText(property, e));
            if (everyProperty_ || first || value != previous[i]) {
                // Written in upper case without the first character, so "_NAM" becomes "NAM".
                lines_ += text::toUpper(property.name.substr(1));
                lines_ += '=';
                lines_ += value;
                lines_ += "\r\n";
            }
            // Stored even when not written, so the comparison is always against the immediately
            // previous element.
            previous[i] = std::move(value);
        }
    }

    static std::size_t kindSlot(ElementKind kind) {
        // Six slots with no common items, since write walks only pages, blocks and their children.
        constexpr std::string_view kinds = "PBDTIS";
        return kinds.find(kindLetter(kind));
    }

    TNY& form_;
    bool everyProperty_;
    std::string lines_;
    std::array<std::vector<std::string>, 6> previous_;
};

}  // namespace

std::string templateBodyLines(TNY& form, bool everyProperty) {
    return BodyWriter(form, everyProperty).write();
}

// Builds the list applyHeader reads back. Items whose name has no position are skipped and gaps
// are filled with kNoCommonItem. A repeated name keeps the last item's DataEdit, narrowed to 16
// bits.
std::vector<std::uint16_t> commonItemList(const TNY& form) {
    std::vector<std::uint16_t> list;
    for (const auto& item : form.CommonItems()) {
        const auto position = commonItemPosition(item->props().Name);
        if (!position) continue;
        if (list.size() <= *position) list.resize(*position + 1, kNoCommonItem);
        list[*position] = static_cast<std::uint16_t>(item->props().DataEdit);
    }
    return list;
}

std::string templateRemark(const TNY& form) {
    // A plain remark survives when the form has no submission class.
    if (form.SubmissionClass.empty() && !form.FormRemark.empty()) return form.FormRemark;
    // Otherwise the prefix plus the class. With both empty the remark is the prefix alone, which
    // applyHeader reads back as an empty class and an empty remark.
    return std::string(kSubmissionPrefix) + form.SubmissionClass;
}

std::string creationTime(const LocalDateTime& time) {
    // The date text, a dot, then hh:mm:ss with every part padded to two digits.
    return num::formatDate(time.date) + "." + twoDigits(time.time.hour) + ":" +
           twoDigits(time.time.minute) + ":" + twoDigits(time.time.second);
}

std::optional<LocalDateTime> parseCreationTime(std::string_view text) {
    // "yyyy.mm.dd" "." "hh:mm:ss"
    if (text.size() != 19 || text[10] != '.' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const std::optional<num::Date> date = num::parseDate(text.substr(0, 10));
    const auto part = [&](std::size_t at, int limit) -> std::optional<int> {
        const std::string_view digits = text.substr(at, 2);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int value = (digits[0] - '0') * 10 + (digits[1] - '0');
        return value < limit ? std::optional<int>(value) : std::nullopt;
    };
    const auto hour = part(11, 24);
    const auto minute = part(14, 60);
    const auto second = part(17, 60);
    if (!date || !hour || !minute || !second) return std::nullopt;
    return LocalDateTime{*date, {*hour, *minute, *second}};
}

std::optional<LocalDateTime> packTime(const std::optional<LocalDateTime>& createdAt,
                                      std::string_view epoch, const LocalDateTime& clock) {
    // A CreatedAt from the source wins, then a given epoch, then the clock; a bad epoch gives no
    // time at all.
    if (createdAt) return createdAt;
    if (epoch.empty()) return clock;
    // Up to 9999-12-31 23:59:59 UTC.
    constexpr std::int64_t kLastSecond = 253402300799;
    const std::optional<std::int64_t> seconds = num::parseInt(epoch);
    // The digit check refuses any sign, space or other character in the epoch text.
    if (!seconds || *seconds < 0 || *seconds > kLastSecond ||
        !std::all_of(epoch.begin(), epoch.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    using namespace std::chrono;
    // Converted as UTC: 90061 seconds is one whole day plus 3661 seconds, so 01:01:01 on the day
    // after the epoch.
    const sys_seconds instant{std::chrono::seconds(*seconds)};
    const sys_days day = floor<days>(instant);
    const year_month_day date(day);
    const hh_mm_ss time(instant - day);
    return LocalDateTime{
        {static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
         static_cast<int>(unsigned(date.day()))},
        {static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
         static_cast<int>(time.seconds().count())}};
}

std::string writeTemplate(TNY& form, const LocalDateTime& now, bool withCommonItems) {
    TNYRec record;
    record.CreatedAt = creationTime(now);
    record.HeaderWord = form.HeaderWord;
    record.NextDataId = form.NextDataId;
    record.TemplateNumber = num::formatInt(form.TemplateNumber);
    record.FormVersion = form.FormVersion;
    record.Remark = templateRemark(form);
    record.FormId = form.FormId;

    ByteWriter out;
    // Without withCommonItems, an empty list is written.
    const std::vector<std::uint16_t> items =
        withCommonItems ? commonItemList(form) : std::vector<std::uint16_t>();
    const std::size_t checksumOffset = writeTemplateHeader(out, record, items);
    // The packed body lists only changes from the previous element of each kind, packed at bzip2
    // level 9.
    out.raw(bzip2::compress(templateBodyLines(form, false), 9));
    // Runs after the body is appended, so the checksum is stored, at the offset the header writer
    // returned, over the complete bytes.
    storeTemplateChecksum(out.bytes(), checksumOffset);
    return std::move(out.bytes());
}

}  // namespace zeno::form
