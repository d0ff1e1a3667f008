/*
 * Turns a filled form and its paired sub-form files into one windows-1250 XML document with one
 * nyomtatvany block per form. GenerateFormDataXml first checks that every listed file exists. It
 * then writes the main form as block 0 and each sub file as a later block, loaded into the
 * driver's sub form, and streams each block into an atomic file that is committed only at the end.
 * WriteFormDataXml builds one block: form information, an identity part chosen by family or by
 * common items, the note, and every field value sorted by code. BlockState carries the
 * private-employer flag and the tax-number warning from the main block into later ones, and
 * MainFormGuard puts the main form back on every exit.
 */
#include "submission/form_data_xml.h"

#include <algorithm>
#include <optional>

#include "form/data_file.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "submission/form_families.h"

namespace zeno::submission {
namespace {

using text::W;

// Notes longer than this are cut to their first 200 bytes.
constexpr std::size_t kNoteLimit = 200;
// The minimal code length of a field that takes part.
constexpr std::size_t kMinCodeLength = 11;

// Strips spaces only, not tabs. It is used just for the required-value checks, and the written
// values keep their spaces.
std::string_view trimmed(std::string_view value) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return value;
}

// escapeXmlValue drops these bytes and reports the value as not writable.
bool undefinedByte(unsigned char c) {
    return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98;
}

// The lines of one block, with the first failure of a value XML cannot carry.
class BlockWriter {
  public:
    // Appends to the caller's string, which must outlive the writer.
    explicit BlockWriter(std::string& out) : out_(out) {}

    // Two spaces per level and CR LF after every tag.
    void open(int level, std::string_view name) { tag(level, "<", name, ">"); }
    void close(int level, std::string_view name) { tag(level, "</", name, ">"); }
    // The tag name is written unescaped, and the value goes through value_ with the tag name as
    // its location in the message.
    void leaf(int level, std::string_view name, std::string_view value) {
        indent(level);
        out_ += '<';
        out_ += name;
        out_ += '>';
        value_(value, name);
        out_ += "</";
        out_ += name;
        out_ += ">\r\n";
    }
    // A fixed six-space indent, the same as level 3. The field code names the location in the
    // message.
    void field(std::string_view code, std::string_view value) {
        out_ += "      <mezo eazon=\"";
        out_ += code;
        out_ += "\">";
        value_(value, code);
        out_ += "</mezo>\r\n";
    }
    // The message of the first value that could not be written, empty when none.
    const std::string& badValue() const { return badValue_; }

  private:
    void indent(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }
    void tag(int level, std::string_view a, std::string_view name, std::string_view b) {
        indent(level);
        out_ += a;
        out_ += name;
        out_ += b;
        out_ += "\r\n";
    }
    // Only the first failure is kept. The offending bytes are dropped and writing goes on, so even
    // a rejected block has balanced tags.
    void value_(std::string_view value, std::string_view where) {
        if (!escapeXmlValue(value, out_) && badValue_.empty()) {
            badValue_ = W("A(z) ") + std::string(where) +
                        W(" mező értéke XML állományban nem írható karaktert tartalmaz!");
        }
    }

    std::string& out_;
    std::string badValue_;
};

// Field number 0 means "no such field", and an unknown number also yields an empty value.
std::string valueOfId(const form::TNY& form, std::uint16_t did) {
    if (did == 0) return {};
    const form::TDE* field = form.fieldById(did);
    return field != nullptr ? form.fieldValue(*field) : std::string();
}

bool startsWithAny(std::string_view id, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view prefix) { return id.starts_with(prefix); });
}

// Each failure adds a blank line and its message to the summary and clears ok.
void fail(std::string& summary, bool& ok, const std::string& message) {
    summary += "\r\n\r\n" + message;
    ok = false;
}

// Steps of the family forms: taxpayer, employee and period from fixed field numbers.
bool writeFamilyIdentity(const form::TNY& form, const FormFamily& family, BlockState& state,
                         BlockWriter& xml, std::string& summary) {
    const std::string& id = form.FormId;
    // The sub form is recognised by an exact match of the identifier, and that picks the sub-form
    // field numbers.
    const bool sub = id == family.subId;
    const IdentityFields& fields = sub ? family.subXml : family.mainXml;
    const std::string name = valueOfId(form, fields.name);
    const std::string taxNumber = valueOfId(form, fields.taxNumber);
    const std::string taxId = valueOfId(form, fields.taxId);
    bool ok = true;
    xml.open(3, "adozo");
    // Assignment, not append: each block's summary replaces the previous block's.
    summary = W("Nyomtatvány : ") + id + W("\r\nAdozó : \r\n Neve : ") + name +
              W("\r\n Adószáma : ") + taxNumber;
    if (family.taxIdInXml) summary += W("\r\n Adóazonosító :") + taxId;
    if (trimmed(name).empty()) fail(summary, ok, W("Az adózó nevét meg kell adni!"));

    // Read only from the main form, which is always written first. It stays in BlockState for the
    // sub blocks, and a family without a flag field leaves it unchanged.
    if (!sub && family.privateEmployerFlag != 0)
        state.privateEmployer = isBoxMarked(valueOfId(form, family.privateEmployerFlag));
    const bool noNumber = trimmed(taxNumber).empty();
    const bool noId = trimmed(taxId).empty();
    const bool flagFamily = startsWithAny(id, {"06082", "06084", "0708", "0808"});
    // For these four identifiers a missing tax number is allowed when the tax identifier is
    // present. Only the main form raises the warning that is asked about before commit.
    if (noNumber && !noId && (id == "0608A" || id == "0608M" || id == "06083A" || id == "06083M")) {
        if (!sub) state.taxNumberWarning = true;
    } else {
        // In the flag families with a private employer the tax identifier is required instead of
        // the tax number. For example, prefix "0708" with the flag set, an empty tax number and a
        // filled tax identifier passes.
        if (noNumber && (!flagFamily || !state.privateEmployer))
            fail(summary, ok, W("Az adózó adószámát ki kell töltenie!"));
        if (noId && flagFamily && state.privateEmployer)
            fail(summary, ok, W("Az adózó adóazonosító jelét ki kell töltenie!"));
    }
    // Values are written even when a check failed; the false result is what rejects the block.
    xml.leaf(4, "nev", name);
    xml.leaf(4, "adoszam", taxNumber);
    if (family.taxIdInXml) xml.leaf(4, "adoazonosito", taxId);
    xml.close(3, "adozo");

    if (sub) {
        const std::string employee = valueOfId(form, fields.employeeName);
        const std::string employeeId = valueOfId(form, fields.employeeTaxId);
        summary += W("\r\n\r\n Munkavállaló :\r\n Neve : ") + employee + W("\r\n Adóazonosító :") +
                   employeeId + "\r\n";
        // The employee element is written only when both values are present, and otherwise it is
        // left out and the block fails.
        if (trimmed(employee).empty()) {
            fail(summary, ok, W("A munkavállaló nevét ki kell töltenie!"));
        } else if (trimmed(employeeId).empty()) {
            fail(summary, ok, W("A munkavállaló adóazonosító jelét ki kell töltenie!"));
        } else {
            xml.open(3, "munkavallalo");
            xml.leaf(4, "nev", employee);
            xml.leaf(4, "adoazonosito", employeeId);
            xml.close(3, "munkavallalo");
        }
    }

    const std::string from = valueOfId(form, fields.periodStart);
    const std::string to = valueOfId(form, fields.periodEnd);
    // Exactly eight characters are needed after trimming, so a ten-character value also fails.
    if (trimmed(from).size() != 8) fail(summary, ok, W("A dátum tól-t ki kell töltenie!"));
    if (trimmed(to).size() != 8) fail(summary, ok, W("A dátum ig-et ki kell töltenie!"));
    xml.open(3, "idoszak");
    xml.leaf(4, "tol", from);
    xml.leaf(4, "ig", to);
    xml.close(3, "idoszak");
    return ok;
}

// Any other form: the common items, nothing required.
void writeCommonIdentity(const form::TNY& form, BlockWriter& xml) {
    xml.open(3, "adozo");
    xml.leaf(4, "nev", form::commonItemValue(form, "Adózó neve"));
    const std::string taxNumber = form::commonItemValue(form, "Adózó adószáma");
    const std::string taxId = form::commonItemValue(form, "Adózó adóazonosító jele");
    if (!taxNumber.empty()) xml.leaf(4, "adoszam", taxNumber);
    if (!taxId.empty()) xml.leaf(4, "adoazonosito", taxId);
    xml.close(3, "adozo");
    const std::string from = form::commonItemValue(form, "Bevallási időszak kezdete");
    const std::string to = form::commonItemValue(form, "Bevallási időszak vége");
    if (!from.empty() && !to.empty()) {
        xml.open(3, "idoszak");
        xml.leaf(4, "tol", from);
        xml.leaf(4, "ig", to);
        xml.close(3, "idoszak");
    }
}

const std::string& instanceText(const form::TPG& page, int instance, const form::TDE& field) {
    // Non-dynamic pages, and fields with FPF or LPF set, use the single field value for every
    // instance. The other fields read per-instance storage.
    if (!page.Dynamic() || field.props().FPF || field.props().LPF) return field.Value;
    // Static, so the returned reference stays valid when no instance value is stored.
    static const std::string kEmpty;
    const std::string* stored = page.InstanceValues.at(instance, field.IndexInPage);
    return stored != nullptr ? *stored : kEmpty;
}

// Pages are skipped only when their print state is psNotDisabled and they are disabled. Only
// visible fields with codes of at least 11 characters take part, which also keeps the code rewrite
// in range.
void writeFields(const form::TNY& form, BlockWriter& xml) {
    std::vector<const form::TDE*> fields;
    std::string code;
    for (const auto& page : form.pages()) {
        if (page->props().PRS == form::TPrintState::psNotDisabled && page->Disabled) continue;
        fields.clear();
        for (const form::TDE* field : page->PageFields) {
            if (field->props().VIS && field->props().CID.size() >= kMinCodeLength)
                fields.push_back(field);
        }
        // Stable, so fields with equal codes keep their page order.
        std::stable_sort(fields.begin(), fields.end(), [](const form::TDE* a, const form::TDE* b) {
            return a->props().CID < b->props().CID;
        });
        const int instances = page->Dynamic() ? page->InstanceCount : 1;
        // Field-major order: every instance of one field comes before the next field, and empty
        // values produce no element.
        for (const form::TDE* field : fields) {
            for (int i = 0; i < instances; ++i) {
                const std::string& value = instanceText(*page, i, *field);
                if (value.empty()) continue;
                code = field->props().CID;
                if (page->Dynamic()) {
                    std::string digits = num::formatInt(i + 1);
                    digits.insert(0, 4 - std::min<std::size_t>(4, digits.size()), '0');
                    // Characters 2 to 5 of the code become the one-based instance number with four
                    // digits, so the twelfth instance (i = 11) gives "0012". From instance 10000
                    // on, no padding is added and the code grows by one character.
                    code.replace(2, 4, digits);
                }
                xml.field(code, value);
            }
        }
    }
}

}  // namespace

// Bytes below 0x20 other than tab, CR and LF, and the undefined bytes, are dropped and make the
// result false. "&" and "<" are always escaped. ">" is escaped only after "]]", so "a]]>b" becomes
// "a]]&gt;b". Quotes stay as they are because values are element text.
bool escapeXmlValue(std::string_view value, std::string& out) {
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || undefinedByte(byte)) {
            ok = false;
            continue;
        }
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>' && i >= 2 && value[i - 1] == ']' && value[i - 2] == ']') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return ok;
}

// Appends one block to `out` and clears `summary` first. The identity part is skipped in
// general-organisation mode.
bool WriteFormDataXml(const form::TNY& form, const std::string& note, BlockState& state,
                      std::string& out, std::string& summary) {
    BlockWriter xml(out);
    summary.clear();
    xml.open(1, "nyomtatvany");
    xml.open(2, "nyomtatvanyinformacio");
    xml.leaf(3, "nyomtatvanyazonosito", form.FormId);
    xml.leaf(3, "nyomtatvanyverzio", form.formVersionText());
    bool ok = true;
    if (!state.generalMode) {
        if (const FormFamily* family = familyOf(form.FormId)) {
            ok = writeFamilyIdentity(form, *family, state, xml, summary);
        } else {
            writeCommonIdentity(form, xml);
        }
    }
    if (!note.empty()) xml.leaf(3, "megjegyzes", std::string_view(note).substr(0, kNoteLimit));
    xml.close(2, "nyomtatvanyinformacio");
    xml.open(2, "mezok");
    writeFields(form, xml);
    xml.close(2, "mezok");
    xml.close(1, "nyomtatvany");
    // Unwritable characters are reported only after the whole block is out. The summary gets a
    // form line first when the identity part wrote none.
    if (!xml.badValue().empty()) {
        if (summary.empty()) summary = W("Nyomtatvány : ") + form.FormId;
        fail(summary, ok, xml.badValue());
    }
    return ok;
}

std::string taxNumberQuestion() {
    return W(
        "Figyelem! Az adózó adószáma nincs kitöltve!\r (Az adószámot csak abban az esetben "
        "nem kell kitölteni,\r ha a bevallást a TBJ 56/A.§ szerinti képviselőként nyújtotta "
        "be.)\r Folytatja?");
}

namespace {

// Restores the main form when the run leaves, whichever way it leaves.
class MainFormGuard {
  public:
    // The flag is set as soon as a sub form open is attempted, so the main form is restored even
    // after a failed open.
    explicit MainFormGuard(FormDataDriver& driver) : driver_(driver) {}
    ~MainFormGuard() {
        if (subFormOpen) driver_.restoreMainForm();
    }
    MainFormGuard(const MainFormGuard&) = delete;
    MainFormGuard& operator=(const MainFormGuard&) = delete;
    bool subFormOpen = false;

  private:
    FormDataDriver& driver_;
};

}  // namespace

GenerationResult GenerateFormDataXml(FormDataDriver& driver, const GenerationSettings& settings,
                                     const std::filesystem::path& target,
                                     GenerationProgress* progress, Interaction* ui) {
    GenerationResult result;
    // Every listed file must be there before anything is written: a plain name, found in the
    // main file's folder without regard to case.
    std::vector<std::filesystem::path> subFiles;
    // Every missing file is collected before returning, so all of them are reported at once. A
    // name with a folder part is never looked up and counts as missing.
    for (const std::string& line : settings.pairing) {
        std::optional<std::filesystem::path> found;
        if (files::isPlainName(line)) found = files::findCaseInsensitive(settings.folder, line);
        if (!found) {
            result.message += W("A(z) ") + files::textFromPath(settings.folder) + "/" + line +
                              W(" file nem létezik!!!") + "\r\n";
            continue;
        }
        subFiles.push_back(*found);
    }
    // The target is not created while any listed file is missing.
    if (!result.message.empty()) return result;

    std::string error;
    std::optional<files::AtomicFile> file = files::AtomicFile::create(target, &error);
    if (!file) {
        result.message = error;
        return result;
    }
    // One step per sub file plus one for the main form. Each step is advanced, and cancellation
    // checked, before its block is written.
    if (progress != nullptr) progress->start(static_cast<int>(subFiles.size()) + 1);
    BlockState state;
    state.generalMode = settings.generalMode;
    std::string text =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<nyomtatvanyok xmlns=\"" +
        settings.formNamespace + "\">\r\n";

    const form::TNY& mainForm = driver.form();
    const std::string subId = SubFormIdOf(mainForm.FormId);
    MainFormGuard guard(driver);
    // Block 0 is the main form as the driver holds it. Blocks 1 to n are the sub files in pairing
    // order.
    for (std::size_t block = 0; block <= subFiles.size(); ++block) {
        if (progress != nullptr) {
            progress->advance(static_cast<int>(block));
            if (progress->cancelled()) {
                result.cancelled = true;
                return result;
            }
        }
        if (block > 0) {
            const std::filesystem::path& subFile = subFiles[block - 1];
            // The sub form is opened once, and every later file is loaded into that same sub form.
            if (!guard.subFormOpen) {
                const ReadResult opened = driver.openSubForm(subId);
                guard.subFormOpen = true;
                if (!opened.ok) {
                    result.message = opened.message;
                    return result;
                }
            }
            if (!driver.loadSubForm(subFile).ok) {
                result.message = W("A(z) ") + files::textFromPath(subFile) + W(" megsérült !!!");
                return result;
            }
        }
        // A rejected block ends the run, and its summary becomes the message.
        if (!WriteFormDataXml(driver.form(), driver.note(), state, text, result.summary)) {
            result.message = result.summary;
            return result;
        }
        ++result.blocks;
        // Written as made: the document never sits in memory whole.
        if (!file->write(text, &error)) {
            result.message = error;
            return result;
        }
        // Cleared so the next block starts a fresh text.
        text.clear();
    }
    text = "</nyomtatvanyok>\r\n";
    if (!file->write(text, &error)) {
        result.message = error;
        return result;
    }
    // Asked after everything is written but before commit. Any answer other than Yes cancels, and
    // without a ui the warning is passed over.
    if (state.taxNumberWarning && ui != nullptr &&
        ui->question(taxNumberQuestion(), Buttons::YesNo) != Answer::Yes) {
        result.cancelled = true;
        return result;
    }
    if (!file->commit(true, &error)) {
        result.message = error;
        return result;
    }
    result.ok = true;
    // A successful run returns no summary.
    result.summary.clear();
    return result;
}

}  // namespace zeno::submission
