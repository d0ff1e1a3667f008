#include "form/data_file.h"

#include <algorithm>
#include <fstream>

#include "form/data_types.h"
#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::form {

namespace {

// Offset of the first header string: marker, version byte, program version, three flags.
constexpr std::size_t kHeaderStrings = 27;
constexpr std::size_t kProgramVersionBytes = 19;

// --- Writing ---

class ImageWriter {
  public:
    explicit ImageWriter(std::string& out) : out_(out) {}
    void u8(std::uint8_t value) { out_ += static_cast<char>(value); }
    void u16(std::uint16_t value) {
        out_ += static_cast<char>(value & 0xFF);
        out_ += static_cast<char>(value >> 8);
    }
    // A header text; a longer one is cut (the values are what the reader applies).
    void text(std::string_view value) {
        value = value.substr(0, kMaxDataText);
        u16(static_cast<std::uint16_t>(value.size()));
        out_ += value;
    }
    // A count written now and filled in once the pairs after it are decided.
    std::size_t placeholder() {
        out_ += std::string(2, '\0');
        return out_.size() - 2;
    }
    void patch(std::size_t at, std::size_t count) {
        out_[at] = static_cast<char>(count & 0xFF);
        out_[at + 1] = static_cast<char>((count >> 8) & 0xFF);
    }

  private:
    std::string& out_;
};

std::string fieldLabel(const TDE& field) {
    return field.VID() + " (" + num::formatInt(field.DID()) + ")";
}

// Writes the (_DID, value) pairs that fit, behind a count placeholder; a value too long or
// beyond the 16-bit count is recorded in `skipped` instead.
template <typename Fields, typename ValueOf>
void writePairs(ImageWriter& writer, const Fields& fields, ValueOf valueOf,
                const std::string& instanceLabel, std::vector<std::string>& skipped) {
    const std::size_t at = writer.placeholder();
    std::size_t count = 0;
    for (const TDE* field : fields) {
        const std::string* value = valueOf(*field);
        if (value == nullptr || value->empty()) continue;
        if (value->size() > kMaxDataText || count == 0xFFFF) {
            skipped.push_back(fieldLabel(*field) + instanceLabel);
            continue;
        }
        writer.u16(field->DID());
        writer.text(*value);
        ++count;
    }
    writer.patch(at, count);
}

std::string digitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

// The look-up key of the taxpayer master data: "12345678-1-12", else the tax identifier.
std::string taxpayerKey(const std::string& taxNumber, const std::string& taxId) {
    if (taxNumber.empty()) return taxId;
    const std::string digits = digitsOf(taxNumber);
    if (digits.size() != 11) return taxNumber;
    return digits.substr(0, 8) + "-" + digits.substr(8, 1) + "-" + digits.substr(9, 2);
}

// --- Reading ---

class ImageReader {
  public:
    explicit ImageReader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - at_ : 0; }
    std::uint8_t u8() {
        if (!need(1)) return 0;
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        const auto low = static_cast<unsigned char>(bytes_[at_]);
        const auto high = static_cast<unsigned char>(bytes_[at_ + 1]);
        at_ += 2;
        return static_cast<std::uint16_t>(low | high << 8);
    }
    std::string_view text() {
        const std::size_t n = u16();
        return raw(n);
    }
    std::string_view raw(std::size_t n) {
        if (!need(n)) return {};
        const std::string_view part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    // A count of items that take at least `itemBytes` each: more than what is left is damage.
    std::uint16_t count(std::size_t itemBytes) {
        const std::uint16_t n = u16();
        if (ok_ && static_cast<std::size_t>(n) * itemBytes > remaining()) ok_ = false;
        return ok_ ? n : 0;
    }

  private:
    bool need(std::size_t n) {
        if (ok_ && bytes_.size() - at_ < n) ok_ = false;
        return ok_;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

using Pair = DataValuePair;
using PageBlock = DataPageGroup;
using ParsedImage = DataValues;

enum class ParseError { None, Format, Damaged, Refused };

bool knownMarker(std::string_view marker) {
    return marker == "D4" || marker == "D3";
}

ParseError readHeader(ImageReader& in, BEVREC& header) {
    header.Marker = std::string(in.raw(2));
    if (!in.ok()) return ParseError::Damaged;
    if (!knownMarker(header.Marker)) return ParseError::Format;
    header.Version = in.u8();
    in.raw(2 + kProgramVersionBytes);
    header.DataOrigin = in.u8();
    const bool remark = in.u8() == 1;
    header.TaxpayerFlag = in.u8();
    for (std::string* text :
         {&header.FormId, &header.TaxNumber, &header.Name, &header.PeriodStart, &header.PeriodEnd,
          &header.SavedOn, &header.Vonatkozik, &header.TaxId}) {
        *text = std::string(in.text());
    }
    header.DataRemark = remark ? std::string(in.text()) : std::string();
    return in.ok() ? ParseError::None : ParseError::Damaged;
}

void readPairs(ImageReader& in, std::vector<Pair>& pairs) {
    const std::uint16_t n = in.count(4);
    pairs.reserve(n);
    for (std::uint16_t i = 0; i < n && in.ok(); ++i) {
        const std::uint16_t did = in.u16();
        pairs.push_back({did, in.text()});
    }
}

std::string tooManyInstancesMessage(std::string_view pid, int count, int max) {
    return text::W("Az adatfile a(z) ") + std::string(pid) + text::W(" lapon ") +
           num::formatInt(count) + text::W(" példányt tartalmaz, a lap legfeljebb ") +
           num::formatInt(max) + text::W(" példányt enged.");
}

// Parses the image for `form`, checking as it goes so that memory never runs ahead of the
// limits: an instance count over the page's _MPC stops the parse (Refused, the message in
// `refused`) before any instance is built, and the blocks of pages the form has no dynamic page
// for are read past without being stored. An image of another form is read no further than its
// header (refusal() names it). Without a form every block is kept.
ParseError parseImage(std::string_view bytes, ParsedImage& image, const TNY* form,
                      std::string& refused) {
    ImageReader in(bytes);
    if (const ParseError error = readHeader(in, image.header); error != ParseError::None)
        return error;
    if (form != nullptr && !form->FormId.empty() &&
        !text::equalsIgnoreCase(form->FormId, image.header.FormId))
        return ParseError::None;
    readPairs(in, image.statics);
    const std::uint16_t pageCount = in.count(4);
    std::vector<Pair> skipped;
    for (std::uint16_t p = 0; p < pageCount && in.ok(); ++p) {
        const std::string_view pid = in.text();
        const std::uint16_t n = in.count(2);
        const TPG* page = form != nullptr ? form->pageByPid(pid) : nullptr;
        if (form != nullptr && (page == nullptr || !page->Dynamic())) {
            for (std::uint16_t i = 0; i < n && in.ok(); ++i) {
                skipped.clear();
                readPairs(in, skipped);
            }
            continue;
        }
        if (page != nullptr && n > page->maxInstances()) {
            refused = tooManyInstancesMessage(pid, n, page->maxInstances());
            return ParseError::Refused;
        }
        PageBlock& block = image.pages.emplace_back();
        block.pid = pid;
        block.instances.resize(n);
        for (std::uint16_t i = 0; i < n && in.ok(); ++i) readPairs(in, block.instances[i]);
    }
    return in.ok() ? ParseError::None : ParseError::Damaged;
}

std::string damagedMessage() {
    return text::W("Az adatfile sérült: a tartalma váratlanul véget ér.");
}

// The checks that need the form, made before anything is applied.
std::optional<std::string> refusal(const TNY& form, const ParsedImage& image) {
    if (!form.FormId.empty() && !text::equalsIgnoreCase(form.FormId, image.header.FormId)) {
        return text::W("Az adatfile a(z) ") + image.header.FormId +
               text::W(" nyomtatványhoz tartozik, nem a(z) ") + form.FormId +
               text::W(" nyomtatványhoz.");
    }
    return std::nullopt;
}

void apply(TNY& form, const ParsedImage& image) {
    LoadingScope loading(form);
    for (const Pair& pair : image.statics) {
        TDE* field = form.fieldById(pair.did);
        // Fields of dynamic pages take their values from the page blocks only.
        if (field == nullptr || field->page()->Dynamic()) continue;
        assignValue(form, *field, pair.value);
    }
    DynamicPages pages(form);
    for (const PageBlock& block : image.pages) {
        TPG* page = form.pageByPid(block.pid);
        if (page == nullptr || !page->Dynamic())
            continue;  // an unknown page: its values are dropped
        pages.ensureInstances(*page, static_cast<int>(block.instances.size()));
        for (std::size_t i = 0; i < block.instances.size(); ++i) {
            for (const Pair& pair : block.instances[i]) {
                const TDE* field = form.fieldById(pair.did);
                if (field == nullptr || field->page() != page) continue;
                pages.setInstanceValue(static_cast<int>(i), pair.did, std::string(pair.value));
            }
        }
    }
}

// The offset just past the string at `at`, or npos when it does not fit.
std::size_t skipText(std::string_view image, std::size_t at) {
    if (at == std::string_view::npos || image.size() < at + 2) return std::string_view::npos;
    const std::size_t n = static_cast<std::size_t>(static_cast<unsigned char>(image[at])) |
                          static_cast<std::size_t>(static_cast<unsigned char>(image[at + 1])) << 8;
    return image.size() < at + 2 + n ? std::string_view::npos : at + 2 + n;
}

}  // namespace

std::string commonItemValue(const TNY& form, std::string_view itemNameUtf8) {
    const int did = form.commonItemDataEdit(text::W(itemNameUtf8));
    if (did < 0 || did > 0xFFFF) return {};
    const TDE* field = form.fieldById(static_cast<std::uint16_t>(did));
    return field != nullptr ? field->Value : std::string();
}

std::string taxpayerName(const TNY& form) {
    std::string name = commonItemValue(form, "Adózó neve");
    if (!name.empty()) return name;
    return commonItemValue(form, "Vezetékneve") + " " + commonItemValue(form, "Keresztneve");
}

DataImage serializeDataFile(const TNY& form, const DataFileExtras& extras,
                            const DataFileWriterContext& context) {
    DataImage image;
    ImageWriter writer(image.bytes);
    image.bytes += "D4";
    const int major = form.FormVersion / 256;
    const int minor = form.FormVersion % 256;
    writer.u8(static_cast<std::uint8_t>((minor + 16 * (major % 16)) % 256));
    const std::string version = context.ProgramVersion.substr(0, kProgramVersionBytes);
    writer.text(version);
    image.bytes += std::string(kProgramVersionBytes - version.size(), '\0');

    const std::string taxNumber = commonItemValue(form, "Adózó adószáma");
    const std::string taxId = commonItemValue(form, "Adózó adóazonosító jele");
    const bool electronic =
        context.ElectronicTaxpayer && context.ElectronicTaxpayer(taxpayerKey(taxNumber, taxId));
    const bool remark = !extras.DataRemark.empty();
    writer.u8(extras.DataOrigin == kOriginXml ? kOriginXml : kOriginProgram);
    writer.u8(remark ? 1 : 0);
    writer.u8(electronic ? 2 : 0);
    writer.text(form.FormId);
    writer.text(taxNumber);
    writer.text(taxpayerName(form));
    writer.text(commonItemValue(form, "Bevallási időszak kezdete"));
    writer.text(commonItemValue(form, "Bevallási időszak vége"));
    writer.text(num::formatDate(context.SavingDate));
    writer.text(commonItemValue(form, "Vonatkozik"));
    writer.text(taxId);
    if (remark) writer.text(extras.DataRemark);

    // Fixed pages: the fields in _DID order.
    std::vector<const TDE*> fixed;
    for (const TDE* field : form.FieldsById()) {
        if (!field->page()->Dynamic()) fixed.push_back(field);
    }
    writePairs(
        writer, fixed, [](const TDE& f) { return &f.Value; }, std::string(), image.skipped);

    std::vector<const TPG*> dynamicPages;
    for (const auto& page : form.pages()) {
        if (page->Dynamic()) dynamicPages.push_back(page.get());
    }
    writer.u16(static_cast<std::uint16_t>(std::min<std::size_t>(dynamicPages.size(), 0xFFFF)));
    for (std::size_t p = 0; p < dynamicPages.size() && p < 0xFFFF; ++p) {
        const TPG& page = *dynamicPages[p];
        writer.text(page.props().PID);
        writer.u16(static_cast<std::uint16_t>(page.InstanceCount));
        for (int i = 0; i < page.InstanceCount; ++i) {
            const auto valueOf = [&page, i](const TDE& field) -> const std::string* {
                if (field.props().FPF || field.props().LPF) return &field.Value;
                return page.InstanceValues.at(i, field.IndexInPage);
            };
            writePairs(writer, page.PageFields, valueOf, " " + num::formatInt(i + 1) + ".",
                       image.skipped);
        }
    }
    return image;
}

std::string skippedValuesMessage(const std::vector<std::string>& skipped) {
    std::string message = text::W("Max 65kb-os lehet egy mezö tartalma !!!");
    if (skipped.empty()) return message;
    message += text::W("\rEzek a mezők nem kerültek mentésre:");
    for (const std::string& label : skipped) message += "\r" + label;
    return message;
}

namespace {

// The parse with its refusal as the message the user is shown; ok when it parsed.
DataValues parseWithMessage(std::string_view bytes, const TNY* form) {
    DataValues image;
    std::string refused;
    switch (parseImage(bytes, image, form, refused)) {
        case ParseError::Format:
            image.message = text::W("Az adatfile formátuma ismeretlen vagy régi, nem tölthető be.");
            break;
        case ParseError::Damaged:
            image.message = damagedMessage();
            break;
        case ParseError::Refused:
            image.message = refused;
            break;
        case ParseError::None:
            image.ok = true;
            break;
    }
    return image;
}

}  // namespace

DataValues readDataValues(std::string_view image) {
    return parseWithMessage(image, nullptr);
}

DataLoadResult loadDataImage(TNY& form, std::string_view bytes, DataFileExtras* extras) {
    const DataValues image = parseWithMessage(bytes, &form);
    if (!image.ok) return {false, image.message};
    if (const std::optional<std::string> why = refusal(form, image)) return {false, *why};
    apply(form, image);
    if (extras != nullptr) {
        extras->DataOrigin = image.header.DataOrigin == kOriginXml ? kOriginXml : kOriginProgram;
        extras->DataRemark = image.header.DataRemark;
    }
    return {true, {}};
}

DataLoadResult loadDataFile(TNY& form, const std::filesystem::path& file, DataFileExtras* extras) {
    const ReadValue<std::string> bytes = files::readFile(file, kMaxDataFileBytes);
    if (!bytes.ok) {
        return {false, text::W("Az adatfile nem olvasható: ") + files::textFromPath(file) + " (" +
                           bytes.message + ")"};
    }
    return loadDataImage(form, bytes.value, extras);
}

std::optional<BEVREC> readSummary(std::string_view image) {
    ImageReader in(image);
    BEVREC header;
    if (readHeader(in, header) != ParseError::None) return std::nullopt;
    return header;
}

std::optional<BEVREC> readSummaryFile(const std::filesystem::path& file) {
    // The header is read from the beginning of the file in growing chunks until it parses: most
    // headers take a few hundred bytes, the longest possible one (the fixed part and nine
    // strings of the longest length) about 590 KB. A header that parses from a prefix parses the
    // same from the whole file, a foreign marker stays foreign, and a header that does not parse
    // from the whole file (or from the longest header's worth of it) is damaged.
    constexpr std::size_t kFirstChunk = 1024;
    constexpr std::size_t kMaxHeader = kHeaderStrings + 9 * (2 + 0xFFFF);
    for (std::size_t want = kFirstChunk;; want = std::min(want * 8, kMaxHeader)) {
        const ReadValue<std::string> start = files::readFileStart(file, want);
        if (!start.ok) return std::nullopt;
        const std::string& bytes = start.value;
        ImageReader reader(bytes);
        BEVREC header;
        const ParseError error = readHeader(reader, header);
        if (error == ParseError::None) return header;
        if (error == ParseError::Format || bytes.size() < want || want == kMaxHeader)
            return std::nullopt;
    }
}

std::vector<std::string> nyParams(const TNY& form, const DataFileExtras& extras) {
    return {form.FormId,
            form.formVersionText(),
            extras.DataRemark,
            commonItemValue(form, "Bevallási időszak kezdete"),
            commonItemValue(form, "Bevallási időszak vége"),
            commonItemValue(form, "Adózó adószáma"),
            commonItemValue(form, "Adózó adóazonosító jele"),
            commonItemValue(form, "Javítani kívánt bevallás vonalkódja")};
}

bool sameData(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.size() < kHeaderStrings) return false;
    // Five header strings, then the saving date, which is left out.
    std::size_t endA = kHeaderStrings;
    std::size_t endB = kHeaderStrings;
    for (int i = 0; i < 5; ++i) {
        endA = skipText(a, endA);
        endB = skipText(b, endB);
    }
    const std::size_t restA = skipText(a, endA);
    const std::size_t restB = skipText(b, endB);
    if (restA == std::string_view::npos || restB == std::string_view::npos) return false;
    return a.substr(kHeaderStrings, endA - kHeaderStrings) ==
               b.substr(kHeaderStrings, endB - kHeaderStrings) &&
           a.substr(restA) == b.substr(restB);
}

}  // namespace zeno::form
