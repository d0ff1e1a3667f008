/*
 * Composes the text a page's barcodes carry and decides which fields count as data. pageText may
 * start with pagesLine, which walks each non-internal page and takes its entry from pageEntry;
 * pageEntry in turn may call pageHoldsData. The field lines follow through forEachField, filtered
 * by contributes for the instance the page currently shows. osFormulaFields supplies the set of
 * _DIDs that the data check consults.
 */
#include "print/barcode/page_text.h"

#include "calc/algorithm_object.h"
#include "form/form_model.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace zeno::print::barcode {
namespace {

using form::TDE;
using form::TPG;

constexpr std::string_view kLineEnd = "\r\n";

// The page's fields, blocks and fields in child order.
template <typename Visit>
void forEachField(const TPG& page, Visit visit) {
    for (const auto& block : page.blocks()) {
        for (const auto& child : block->children()) {
            // Only direct children of each block are visited, and elements of other kinds are
            // skipped.
            if (child->kind() == form::ElementKind::Field) visit(static_cast<const TDE&>(*child));
        }
    }
}

bool countsAsData(const form::TNY& form, const TDE& field,
                  const std::set<std::uint16_t>& osFields) {
    const form::FieldProps& p = field.props();
    if (field.RawText.empty()) return false;
    if (!p.COP.empty()) {
        // A copying field is left out only when its source is found and bound to a common item; an
        // unknown source leaves it counted.
        const TDE* source = form.fieldByVid(p.COP);
        if (source != nullptr && !form.commonItemNameOf(source->DID()).empty()) return false;
    }
    // All three must hold: read-only, value exactly "1", and the field's _DID in the "$os" set.
    if (p.RO && field.Value == "1" && osFields.contains(field.DID())) return false;
    return true;
}

std::string pageEntry(const form::TNY& form, const TPG& page,
                      const std::set<std::uint16_t>& osFields) {
    // A page with no print state reports its instance count, or 1 when static, without looking at
    // data. A disabled page gives "0", a dynamic page with several instances gives its count, and
    // any other page gives "1" or "0" by whether it holds data.
    if (page.props().PRS == form::TPrintState::psNone) {
        return std::to_string(page.Dynamic() ? page.InstanceCount : 1);
    }
    if (page.Disabled) return "0";
    if (page.Dynamic() && page.InstanceCount > 1) return std::to_string(page.InstanceCount);
    return pageHoldsData(form, page, osFields) ? "1" : "0";
}

// Whether the field's value goes into the text of the shown instance.
bool contributes(const TPG& page, const TDE& field) {
    const form::FieldProps& p = field.props();
    // Switched-off, hidden or empty fields never contribute, and PRN fields always do.
    if (p.OFF || !p.VIS || field.Value.empty()) return false;
    if (p.PRN) return true;
    // Otherwise the field needs FLP and either FPF on the first instance or LPF on the last. With
    // InstanceCount 0 or 1, max makes instance 0 both first and last.
    const bool first = page.CurrentInstance == 0;
    const bool last = page.CurrentInstance == std::max(1, page.InstanceCount) - 1;
    return p.FLP && ((p.FPF && first) || (p.LPF && last));
}

}  // namespace

std::set<std::uint16_t> osFormulaFields(const calc::TAlgoritmus& algorithm) {
    std::set<std::uint16_t> fields;
    // Keyed by the field's _ID as text ("mc$" + _ID in the file).
    for (const auto& [id, calculated] : algorithm.CalculatedFields()) {
        const auto& formulas = calculated.record.formulas;
        int did = 0;
        // The key must parse whole as a decimal number: "12" passes, while "12a" or an empty key
        // is skipped, as is an entry with no formula.
        const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), did);
        if (formulas.empty() || error != std::errc() || end != id.data() + id.size()) continue;
        std::string_view formula = formulas.front();
        const auto first = formula.find_first_not_of(" \t");
        // Leading spaces and tabs are dropped; an all-blank formula becomes empty and cannot
        // match.
        formula.remove_prefix(first == std::string_view::npos ? formula.size() : first);
        // Only the first formula is checked, its first three characters lower-cased, so " \t$OS"
        // also matches.
        if (text::toLower(formula.substr(0, 3)) == "$os") {
            fields.insert(static_cast<std::uint16_t>(did));
        }
    }
    return fields;
}

bool pageHoldsData(const form::TNY& form, const TPG& page,
                   const std::set<std::uint16_t>& osFields) {
    bool holds = false;
    forEachField(page,
                 [&](const TDE& field) { holds = holds || countsAsData(form, field, osFields); });
    return holds;
}

std::string pagesLine(const form::TNY& form, const std::set<std::uint16_t>& osFields) {
    std::string line = "LAPOK=";
    bool first = true;
    for (const auto& page : form.pages()) {
        // Internal pages get neither an entry nor a comma.
        if (page->props().INT) continue;
        if (!first) line += ',';
        first = false;
        line += pageEntry(form, *page, osFields);
    }
    return line;
}

std::string pageText(const form::TNY& form, const TPG& page,
                     const std::set<std::uint16_t>& osFields) {
    std::string text;
    // Only a page flagged MNP starts with the pages line.
    if (page.props().MNP) {
        text += pagesLine(form, osFields);
        text += kLineEnd;
    }
    forEachField(page, [&](const TDE& field) {
        if (!contributes(page, field)) return;
        text += field.CID();
        text += '=';
        text += field.Value;
        text += kLineEnd;
    });
    return text;
}

}  // namespace zeno::print::barcode
