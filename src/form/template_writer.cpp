#include "form/template_writer.h"

#include <algorithm>
#include <array>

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
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    return value;
}

std::string twoDigits(int value) {
    std::string digits = num::formatInt(value);
    return digits.size() < 2 ? "0" + digits : digits;
}

// "yyyy.mm.dd.hh:nn:ss"
std::string creationTime(const LocalDateTime& now) {
    return num::formatDate(now.date) + "." + twoDigits(now.time.hour) + ":" +
           twoDigits(now.time.minute) + ":" + twoDigits(now.time.second);
}

class BodyWriter {
  public:
    BodyWriter(TNY& form, bool everyProperty) : form_(form), everyProperty_(everyProperty) {}

    std::string write() {
        for (std::size_t i = 0; i < form_.pages().size(); ++i) {
            TPG& page = *form_.pages()[i];
            setProperty(page, "_LOC", num::formatInt(static_cast<long long>(i)));
            element(page, 0);
            for (const auto& block : page.blocks()) {
                element(*block, page.id());
                for (const auto& child : block->children()) element(*child, block->id());
            }
        }
        return std::move(lines_);
    }

  private:
    void element(TElement& e, std::uint16_t ownerId) {
        const std::string name = form_.nameOf(e);
        if (!name.empty()) setProperty(e, "_NAM", name);
        if (e.kind() != ElementKind::Page) setProperty(e, "_OID", num::formatInt(ownerId));

        lines_ += ':';
        lines_ += kindLetter(e.kind());
        lines_ += "\r\n";
        const auto properties = propertiesOf(e.kind());
        std::vector<std::string>& previous = previous_[kindSlot(e.kind())];
        const bool first = previous.empty();
        previous.resize(properties.size());
        for (std::size_t i = 0; i < properties.size(); ++i) {
            const PropertyInfo& property = properties[i];
            if (!property.inTemplate) continue;
            std::string value = withoutLineBreaks(storedPropertyText(property, e));
            if (everyProperty_ || first || value != previous[i]) {
                lines_ += text::toUpper(property.name.substr(1));
                lines_ += '=';
                lines_ += value;
                lines_ += "\r\n";
            }
            previous[i] = std::move(value);
        }
    }

    static std::size_t kindSlot(ElementKind kind) {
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
    return std::string(kSubmissionPrefix) + form.SubmissionClass;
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
    const std::vector<std::uint16_t> items =
        withCommonItems ? commonItemList(form) : std::vector<std::uint16_t>();
    const std::size_t checksumOffset = writeTemplateHeader(out, record, items);
    out.raw(bzip2::compress(templateBodyLines(form, false), 9));
    storeTemplateChecksum(out.bytes(), checksumOffset);
    return std::move(out.bytes());
}

}  // namespace zeno::form
