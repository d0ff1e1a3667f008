// The verbs of the XML check and its test files:
//   zenotool check-xml <file.xml> [--general] [--stamp] [--bzip2]
//       checks the file in place as "XML file ellenőrzés" does, leaves "<file>-hiba.txt" beside
//       it, prints the counters and the verdict; exit 0 without error, 1 with ordinary errors,
//       2 with a severe one, 3 when cancelled or unreadable. --stamp then writes the submission
//       control block (only after a run without severe error) and prints the digest; --bzip2
//       then compresses the file to "<file>.bzip2" as the packaging does.
//   zenotool gen-payroll-xml --subforms N [--encoding utf-8|windows-1250] [--bom]
//                            [--fault <name>] -o <file.xml>
//       a deterministic 0608A file with N 0608M sub-forms, written as the form-data XML export
//       writes it. Every exported field of the installed templates is filled (identity values
//       from the family table, numbers falling with the field's place so "part <= whole" rules
//       hold, distinct valid employee tax identifiers); the forms are recalculated, so the
//       calculated fields and the main form's totals agree. Faults for the tests: total-off
//       (a main-form total one too high), duplicate-id (identifiers A×3, B×2), unknown-code
//       (a fixed-page code of instance 0002), extra-line (an empty line after the end tag).
#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>

#include "form/data_types.h"
#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/bzip2.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/program_version.h"
#include "shell/user_options.h"
#include "shell/xml_check_command.h"
#include "submission/form_data_xml.h"
#include "submission/form_data_xml_reader.h"
#include "submission/form_families.h"
#include "submission/pairing.h"
#include "submission/schema_validator.h"
#include "submission/xml_check.h"
#include "submission/xml_stamp.h"
#include "tools/form_checker.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

using text::W;

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

void printLine(const std::string& cp1250) {
    std::cout << text::toUtf8(cp1250) << '\n';
}

int checkXmlVerb(const Args& args) {
    const std::string usage =
        W("Használat: zenotool check-xml <file.xml> [--general] [--stamp] [--bzip2]");
    std::optional<std::filesystem::path> file;
    bool general = false;
    bool stamp = false;
    bool compress = false;
    for (const std::string& arg : args) {
        if (arg == "--general") {
            general = true;
        } else if (arg == "--stamp") {
            stamp = true;
        } else if (arg == "--bzip2") {
            compress = true;
        } else if (!file && !arg.starts_with("-")) {
            file = arg;
        } else {
            printError(usage);
            return 3;
        }
    }
    if (!file) {
        printError(usage);
        return 3;
    }
    if (!readableInput(*file)) return 3;
    const std::filesystem::path absolute = std::filesystem::absolute(*file);
    shell::FormSessionSettings settings;
    settings.programFolder = files::programFolder();
    settings.dataDir = absolute.parent_path();
    settings.generalMode = general;
    settings.programVersion = shell::programVersion();
    settings.caption = "zenotool";
    shell::UserOptions options;
    ScriptedInteraction ui;
    RealSystemContext system;
    shell::FormSession session(std::move(settings), options, ui, system);
    const submission::XmlCheckSettings check =
        shell::xmlCheckSettings(files::programFolder(), general);
    const submission::XmlCheckResult result = session.checkXmlFile(absolute, check);
    session.closeForm();
    if (!result.ok) {
        printError(result.message);
        return 3;
    }
    printLine(W("Feldolgozva : ") + num::formatInt(result.processed) + " db");
    printLine(W("Hibás : ") + num::formatInt(result.erroneous) + " db");
    printLine(W("Jó : ") + num::formatInt(result.good) + " db");
    if (result.cancelled) {
        printLine(W("A nyomtatványt NEM lehet feladni, mert Ön megszakította az ellenőrzést!"));
        return 3;
    }
    if (result.severe) {
        printLine(W("Az XML file-ban súlyos hiba van!"));
        return 2;
    }
    if (stamp) {
        const ReadValue<std::string> digest = submission::StampXmlFile(
            absolute, submission::stampErrorCount(result, general), shell::programVersion());
        if (!digest.ok) {
            printError(digest.message);
            return 3;
        }
        printLine(W("Zanza : ") + digest.value);
    }
    if (compress) {
        std::filesystem::path packed = absolute;
        packed += ".bzip2";
        const bzip2::CompressFileResult written = bzip2::compressFile(absolute, packed);
        if (!written.ok) {
            printError(written.message);
            return 3;
        }
    }
    if (result.passed) {
        printLine(W("Az XML file hibátlan!"));
        return 0;
    }
    printLine(W("Az XML file-ban ") + num::formatInt(result.erroneous) +
              W(" nyomtatvány hibás volt!"));
    return 1;
}

// --- gen-payroll-xml ---

// One installed form with its calculations, filled over and over.
class GeneratedForm {
  public:
    explicit GeneratedForm(const std::string& formId) {
        const auto found =
            files::findCaseInsensitive(files::programFolder() / "bev", formId + ".bev");
        if (found && form::loadTemplateFile(model, *found).isTemplate()) {
            checker = std::make_unique<FormChecker>(model, ui);
            ready = checker->load(*found, false);
        }
        if (!ready) printError(W("A(z) ") + formId + W(" nem található !"));
    }
    form::TNY model;
    form::DynamicPages pages{model};
    ScriptedInteraction ui;
    std::unique_ptr<FormChecker> checker;  // made once the template is loaded
    bool ready = false;
};

// The i-th valid tax identifier: "8", eight digits counting up, the check digit.
std::string employeeTaxId(int serial) {
    for (long n = 40000000L + 11L * serial;; ++n) {
        const std::string id = "8" + std::to_string(n);
        int sum = 0;
        for (int i = 0; i < 9; ++i) sum += (i + 1) * (id[static_cast<std::size_t>(i)] - '0');
        if (sum % 11 != 10) return id + static_cast<char>('0' + sum % 11);
    }
}

// Puts the identity values and, when `everyField`, a value into every other exported field that
// can be typed into. Numbers fall with the field's place in code order: the first is the largest,
// so a form's leading amount (the gross pay of a payroll form) exceeds the two that follow it.
void fillForm(GeneratedForm& generated, const submission::IdentityFields& identity,
              const std::vector<std::pair<std::uint16_t, std::string>>& values, bool everyField,
              int serial) {
    form::TNY& model = generated.model;
    form::LoadingScope loading(model);
    long whole = 100000 + (serial * 37L) % 800000;
    int place = 0;
    std::vector<form::TDE*> fields(model.AllFields().begin(), model.AllFields().end());
    std::stable_sort(fields.begin(), fields.end(), [](const form::TDE* a, const form::TDE* b) {
        return a->props().CID < b->props().CID;
    });
    for (form::TDE* field : fields) {
        const form::FieldProps& props = field->props();
        if (props.CID.size() <= 10 || props.RO) continue;
        std::optional<std::string> value;
        for (const auto& [did, text] : values)
            if (did == props.DID) value = text;
        if (!value && everyField && props.DID != identity.correction) {
            switch (props.DT) {
                case form::TDataType::dtMoney:
                case form::TDataType::dtSMoney:
                case form::TDataType::dtNums:
                case form::TDataType::dtSNums:
                    value = std::to_string(whole / ++place);
                    break;
                case form::TDataType::dtDate:
                    value = "20060115";
                    break;
                case form::TDataType::dtAll:
                    value = "Adat " + std::to_string(serial);
                    break;
                default:
                    break;
            }
        }
        if (value) submission::putFieldValue(model, generated.pages, *field, 0, *value);
    }
}

std::vector<std::pair<std::uint16_t, std::string>> identityValues(
    const submission::IdentityFields& fields, int serial, const std::string& taxId) {
    std::vector<std::pair<std::uint16_t, std::string>> values{{fields.name, "Minta Kft"},
                                                              {fields.taxNumber, "12345676242"},
                                                              {fields.taxId, ""},
                                                              {fields.periodStart, "20060101"},
                                                              {fields.periodEnd, "20060131"}};
    if (fields.employeeName != 0) {
        values.push_back({fields.employeeName, W("Munkavállaló ") + std::to_string(serial)});
        values.push_back({fields.employeeTaxId, taxId});
    }
    return values;
}

// The block's text as the file carries it.
std::string encoded(const std::string& cp1250, bool utf8) {
    return utf8 ? text::toUtf8(cp1250) : cp1250;
}

int genPayrollXmlVerb(const Args& args) {
    const std::string usage =
        W("Használat: zenotool gen-payroll-xml --subforms N [--encoding utf-8|windows-1250] "
          "[--bom] [--fault total-off|duplicate-id|unknown-code|extra-line] -o <file.xml>");
    std::optional<std::filesystem::path> output;
    long long count = 0;
    std::string encoding = "windows-1250", fault;
    bool bom = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--subforms" && i + 1 < args.size()) {
            count = num::parseInt(args[++i]).value_or(0);
        } else if (args[i] == "--encoding" && i + 1 < args.size()) {
            encoding = args[++i];
        } else if (args[i] == "--fault" && i + 1 < args.size()) {
            fault = args[++i];
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (args[i] == "--bom") {
            bom = true;
        } else {
            printError(usage);
            return 2;
        }
    }
    const bool knownFault = fault.empty() || fault == "total-off" || fault == "duplicate-id" ||
                            fault == "unknown-code" || fault == "extra-line";
    if (!output || count < 1 || count > 9999999 || !knownFault ||
        (encoding != "utf-8" && encoding != "windows-1250")) {
        printError(usage);
        return 2;
    }
    const bool utf8 = encoding == "utf-8";
    const submission::FormFamily& family = *submission::familyOf("0608A");
    GeneratedForm sub(family.subId);
    GeneratedForm main(family.mainId);
    if (!sub.ready || !main.ready) return 1;

    std::string error;
    std::optional<files::AtomicFile> file = files::AtomicFile::create(*output, &error);
    if (!file) {
        printError(error);
        return 1;
    }
    // The sub-forms go to a scratch file first: the main form, written first, needs their sums.
    const std::filesystem::path scratch = std::filesystem::path(*output).concat(".subforms");
    std::ofstream subBlocks(scratch, std::ios::binary | std::ios::trunc);
    submission::BlockState state;
    std::string block, summary;
    submission::SubFormTotals& totals = main.checker->totals();
    totals.ClearTotals();
    const int subforms = static_cast<int>(count);
    for (int i = 1; i <= subforms; ++i) {
        int idSerial = i;
        if (fault == "duplicate-id" && (i == 2 || i == 3)) idSerial = 1;
        if (fault == "duplicate-id" && i == 5) idSerial = 4;
        fillForm(sub, family.subKeys, identityValues(family.subXml, i, employeeTaxId(idSerial)),
                 true, i);
        sub.checker->recalculate();
        totals.AddFormToTotals(sub.model, false);
        block.clear();
        if (!submission::WriteFormDataXml(sub.model, "", state, block, summary)) {
            printError(summary);
            std::filesystem::remove(scratch);
            return 1;
        }
        if (fault == "unknown-code" && i == subforms) {
            const std::size_t end = block.rfind("    </mezok>");
            block.insert(end, "      <mezo eazon=\"0A0002C001A\">1</mezo>\r\n");
        }
        subBlocks << encoded(block, utf8);
    }
    subBlocks.close();

    fillForm(main, family.mainKeys, identityValues(family.mainXml, 0, ""), false, 0);
    main.checker->recalculate();
    if (fault == "total-off") {
        for (form::TDE* field : main.model.AllFields()) {
            const std::string value = main.model.fieldValue(*field);
            const auto number = num::parseInt(value);
            if (!field->props().RO || !number) continue;
            form::LoadingScope loading(main.model);
            form::assignValue(main.model, *field, std::to_string(*number + 1));
            break;
        }
    }
    block.clear();
    state = submission::BlockState{};
    if (!submission::WriteFormDataXml(main.model, "", state, block, summary)) {
        printError(summary);
        std::filesystem::remove(scratch);
        return 1;
    }
    std::string head = bom && utf8 ? "\xEF\xBB\xBF" : "";
    head += "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\r\n<nyomtatvanyok xmlns=\"" +
            formDataNamespace(false) + "\">\r\n";
    bool written = file->write(head, &error) && file->write(encoded(block, utf8), &error);
    std::ifstream in(scratch, std::ios::binary);
    std::vector<char> buffer(std::size_t{1} << 20);
    while (written && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        written = file->write(
            std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())), &error);
    }
    in.close();
    std::filesystem::remove(scratch);
    const std::string tail =
        std::string("</nyomtatvanyok>\r\n") + (fault == "extra-line" ? "\r\n" : "");
    if (!written || !file->write(tail, &error) || !file->commit(true, &error)) {
        printError(error);
        return 1;
    }
    return 0;
}

const RegisterVerb kCheckXml{
    {"check-xml", "check-xml <file.xml> [--general] [--stamp] [--bzip2]", checkXmlVerb}};
const RegisterVerb kGenPayrollXml{
    {"gen-payroll-xml",
     "gen-payroll-xml --subforms N [--encoding utf-8|windows-1250] [--bom] [--fault <name>] "
     "-o <file.xml>",
     genPayrollXmlVerb}};

}  // namespace
}  // namespace zeno::tool
