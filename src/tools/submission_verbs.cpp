// The verbs of the pairing and the form-data XML, on a form session over the program folder
// (messages the program shows go to stderr as "caption | text"; a failure exits non-zero and
// writes nothing):
//   zenotool pair <main.dat> [--list | --set <sub.dat>... | --clear]
//       --list (default): the sub-form data files of the main file's folder that agree with the
//       main form, as the pairing window lists them: "*" for a paired row, the file, the
//       employee's tax identifier, name and the remark, tab-separated. --set pairs the named
//       candidates in the order given, as "&OK" does; --clear removes the pairing.
//   zenotool export-xml <main.dat> [--pair <file.sel>] [--general] [--info] -o <out.xml>
//       the form-data XML of the form and its paired sub-forms (--pair: that pairing file's);
//       --info writes the form's form-information XML instead.
//   zenotool read-xml <file.xml> -o <out.dat>
//       a new form of the file's form filled from its first form, saved into <out.dat>; values
//       that do not come back as written are reported on stderr.
//   zenotool validate-xml <file.xml> [--schema <xsd>] [--general]
//       the schema check; prints the validation list, exits 0 only when the file is valid.
#include <algorithm>
#include <iostream>
#include <optional>

#include "form/data_file.h"
#include "form/data_file_session.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/program_version.h"
#include "shell/user_options.h"
#include "shell/xml_check_command.h"
#include "shell/zeno_ini.h"
#include "submission/form_data_xml.h"
#include "submission/form_data_xml_reader.h"
#include "submission/form_info_xml.h"
#include "submission/pairing.h"
#include "submission/schema_validator.h"
#include "tools/verbs.h"
#include "xmldoc/xml_document.h"

namespace zeno::tool {

// Implements four zenotool verbs (pair, export-xml, read-xml and validate-xml) that each parse
// their own arguments and then drive a shell::FormSession over the program folder, using scripted
// interaction and the real system context. pair and export-xml open the saved data file through
// OpenDataFile, which closes the form when it goes out of scope. read-xml instead starts a new
// form from the XML's template and saves it through a form::DataFileSession. A usage error returns
// 2 and any other failure returns 1, with Windows-1250 messages converted to UTF-8 on stderr. Each
// verb is added to the registry by a RegisterVerb object built during static initialisation.
std::string formDataNamespace(bool general) {
    return shell::formDataNamespace(files::programFolder(), general);
}

namespace {

using text::W;

// The text is Windows-1250, as every message built with W() here is, and it is converted to UTF-8
// only at output.
void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

// A form session over the program folder with a saved data file open in it.
class OpenDataFile {
  public:
    // If no template is found, session stays null and ready stays false; templateOfDataFile has
    // already printed why. dataDir is the data file's own folder, so later scans and saves stay
    // beside it. ready needs both a successful open and the session reporting the same absolute
    // path, so an open that ends on another file counts as failure.
    OpenDataFile(const std::filesystem::path& dataFile, bool generalMode) {
        const auto templateFile = templateOfDataFile(dataFile);
        if (!templateFile) return;
        shell::FormSessionSettings settings;
        settings.programFolder = files::programFolder();
        settings.dataDir = std::filesystem::absolute(dataFile).parent_path();
        settings.generalMode = generalMode;
        settings.programVersion = shell::programVersion();
        settings.caption = "zenotool";
        session = std::make_unique<shell::FormSession>(std::move(settings), options_, ui_, system_);
        ready = session->openDataFile(std::filesystem::absolute(dataFile), *templateFile, false) &&
                session->dataFilePath() == std::filesystem::absolute(dataFile);
    }
    // session is null when the template lookup failed, so there is nothing to close then.
    ~OpenDataFile() {
        if (session) session->closeForm();
    }
    // Copying is removed so that only one object owns the session and closes its form.
    OpenDataFile(const OpenDataFile&) = delete;
    OpenDataFile& operator=(const OpenDataFile&) = delete;

    std::unique_ptr<shell::FormSession> session;
    bool ready = false;

  private:
    // These three are handed to the session's constructor and kept alongside it for the object's
    // lifetime.
    shell::UserOptions options_;
    ScriptedInteraction ui_;
    RealSystemContext system_;
};

// Five tab-separated columns, the first "*" or empty: a paired row gives "*\tA.dat\t<tax
// id>\t<name>\t<remark>", an unpaired one starts with a bare tab.
std::string candidateLine(const submission::Candidate& row, bool paired) {
    return std::string(paired ? "*" : "") + "\t" + row.fileName + "\t" + row.employeeTaxId + "\t" +
           row.employeeName + "\t" + row.remark;
}

// A mode flag may appear anywhere and the last one wins. The first non-dash argument is the main
// file, and later non-dash arguments are accepted only after --set. Only their file-name part is
// kept, since candidates are matched by name in the main file's folder. For example, "m.dat --set
// x/a.dat b.dat" gives names a.dat and b.dat, while "m.dat a.dat" is a usage error.
int pairVerb(const Args& args) {
    const std::string usage =
        W("Használat: zenotool pair <fő.dat> [--list | --set <al.dat>... | --clear]");
    std::optional<std::filesystem::path> mainFile;
    std::string mode = "--list";
    std::vector<std::string> names;
    for (const std::string& arg : args) {
        if (arg == "--list" || arg == "--set" || arg == "--clear") {
            mode = arg;
        } else if (!mainFile && !arg.starts_with("-")) {
            mainFile = arg;
        } else if (mode == "--set" && !arg.starts_with("-")) {
            names.push_back(files::textFromPath(std::filesystem::path(arg).filename()));
        } else {
            printError(usage);
            return 2;
        }
    }
    // --set with no file names is a usage error, not a request to clear.
    if (!mainFile || (mode == "--set" && names.empty())) {
        printError(usage);
        return 2;
    }
    OpenDataFile open(*mainFile, false);
    if (!open.ready) return 1;
    shell::FormSession& session = *open.session;
    const form::TNY& form = session.viewParts().form;
    const submission::FormFamily* family = submission::familyOf(form.FormId);
    // The form must belong to a known family and be that family's pairing main form; sub-forms and
    // unrelated forms stop here.
    if (family == nullptr || !submission::IsPairingMainForm(form.FormId)) {
        printError(W("A(z) ") + form.FormId + W(" nem főnyomtatvány."));
        return 1;
    }
    const submission::MainKeys keys = submission::readMainKeys(form, *family);
    // A problem with the main form's keys blocks --list and --set, but --clear goes on so that a
    // stale pairing can still be removed.
    if (const std::string error = submission::pairingErrorText(*family, keys); !error.empty()) {
        if (mode != "--clear") {
            printError(error);
            return 1;
        }
    }
    // Candidates come only from the main file's folder and must share its extension.
    const std::filesystem::path& dataFile = session.dataFilePath();
    std::vector<submission::Candidate> candidates = submission::scanCandidates(
        dataFile.parent_path(), dataFile.extension().string(), *family, keys);
    submission::sortCandidates(candidates, false);
    if (mode == "--list") {
        // An empty candidate list is reported on stderr, but listing still exits 0.
        if (candidates.empty()) printError(submission::noCandidateText());
        for (const submission::Candidate& row : candidates) {
            bool paired = false;
            // A row counts as paired when any line of the session's current pairing equals its
            // file name, ignoring case.
            for (const std::string& line : session.pairingList())
                paired = paired || text::equalsIgnoreCase(line, row.fileName);
            std::cout << text::toUtf8(candidateLine(row, paired)) << '\n';
        }
        return 0;
    }
    // --clear arrives here with no names, so checked stays empty and confirmPairing receives an
    // empty pairing, which is how the pairing is removed.
    std::vector<submission::Candidate> checked;
    for (const std::string& name : names) {
        const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const auto& row) {
            return text::equalsIgnoreCase(row.fileName, name);
        });
        // Any unknown name aborts before confirmPairing runs, so the stored pairing is left
        // unchanged.
        if (found == candidates.end()) {
            printError(W("A(z) ") + name + W(" nem rendelhető a nyomtatványhoz."));
            return 1;
        }
        checked.push_back(*found);
    }
    if (!session.confirmPairing(checked)) return 1;
    // The pairing as the session now holds it is printed, one file per line; after --clear this is
    // whatever the session still lists.
    for (const std::string& line : session.pairingList()) std::cout << text::toUtf8(line) << '\n';
    return 0;
}

int exportXmlVerb(const Args& args) {
    const std::string usage =
        W("Használat: zenotool export-xml <fő.dat> [--pair <file.sel>] "
          "[--general] [--info] -o <kimenet.xml>");
    std::optional<std::filesystem::path> mainFile, pairFile, output;
    bool general = false;
    bool info = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pair" && i + 1 < args.size()) {
            pairFile = args[++i];
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (args[i] == "--general") {
            general = true;
        } else if (args[i] == "--info") {
            info = true;
        } else if (!mainFile && !args[i].starts_with("-")) {
            mainFile = args[i];
        } else {
            printError(usage);
            return 2;
        }
    }
    if (!mainFile || !output) {
        printError(usage);
        return 2;
    }
    // Without --pair this stays nullopt and the export receives no pairing lines of its own.
    std::optional<std::vector<std::string>> pairing;
    if (pairFile) {
        // The pairing file is checked and read before the data file is opened, so a bad pairing
        // file fails without starting a session.
        if (!readableInput(*pairFile)) return 1;
        const auto lines = submission::readPairingFile(*pairFile);
        if (!lines.ok) {
            printError(lines.message);
            return 1;
        }
        pairing = lines.value;
    }
    OpenDataFile open(*mainFile, general);
    if (!open.ready) return 1;
    // --info writes only the form-information XML; the pairing and --general play no part in its
    // content.
    if (info) {
        submission::FormInfo about;
        about.note = open.session->comment();
        about.dataFileName = files::textFromPath(open.session->dataFilePath().filename());
        about.programVersion = shell::programVersion();
        // The information XML is stamped with the local time at the moment of export.
        about.now = RealSystemContext().localNow();
        std::string error;
        if (!submission::WriteFormInfoXml(open.session->viewParts().form, about, *output, &error)) {
            printError(error);
            return 1;
        }
        return 0;
    }
    const submission::GenerationResult result =
        open.session->exportFormDataXml(*output, formDataNamespace(general), pairing);
    if (!result.ok) {
        // A cancelled generation gets a fixed message instead of the result's own message.
        printError(result.cancelled ? W("A generálás megszakítva.") : result.message);
        return 1;
    }
    return 0;
}

int readXmlVerb(const Args& args) {
    const std::string usage = W("Használat: zenotool read-xml <file.xml> -o <kimenet.dat>");
    std::optional<std::filesystem::path> xmlFile, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (!xmlFile && !args[i].starts_with("-")) {
            xmlFile = args[i];
        } else {
            printError(usage);
            return 2;
        }
    }
    if (!xmlFile || !output) {
        printError(usage);
        return 2;
    }
    if (!readableInput(*xmlFile)) return 1;
    // The form the file holds, to open its template first.
    xml::TXmlDocument document;
    std::string formId;
    // The form identifier is the first "nyomtatvanyazonosito" element found at any depth under the
    // root. A load failure or a missing element leaves formId empty.
    if (xml::loadXmlFile(document, *xmlFile).ok && document.Root() != nullptr) {
        if (const xml::TXmlNode* id = document.Root()->FindNodeDeep("nyomtatvanyazonosito"))
            formId = id->ValueAsString();
    }
    // formId is used as a file name, so anything that is not a plain name is refused as not a real
    // XML file; this also covers an empty formId.
    if (!files::isPlainName(formId)) {
        printError(W("A(z) ") + files::textFromPath(*xmlFile) + W(" nem valódi XML file !!!"));
        return 1;
    }
    // The template is looked up as "<formId>.bev" in the bev folder, matching the name regardless
    // of case.
    const auto templateFile =
        files::findCaseInsensitive(files::programFolder() / "bev", formId + ".bev");
    if (!templateFile) {
        printError(W("A(z) ") + formId + W(" nem található !"));
        return 1;
    }
    // generalMode is not set here, and dataDir points to the output file's folder.
    shell::FormSessionSettings settings;
    settings.programFolder = files::programFolder();
    settings.dataDir = std::filesystem::absolute(*output).parent_path();
    settings.programVersion = shell::programVersion();
    settings.caption = "zenotool";
    shell::UserOptions options;
    ScriptedInteraction ui;
    RealSystemContext system;
    shell::FormSession session(std::move(settings), options, ui, system);
    if (!session.newForm(*templateFile)) return 1;
    const submission::FormDataXmlRead read = session.readFormDataXml(*xmlFile);
    // Values that do not come back as written are only reported; the verb fails only when the read
    // itself fails.
    if (!read.mismatches.empty()) printError(read.mismatches);
    if (!read.ok) {
        printError(read.message);
        return 1;
    }
    // The filled form is saved through a separate data-file session. The target is locked before
    // it becomes CurrentDataFile, and a failed lock exits 1 without writing anything.
    form::DataFileSession file(session.viewParts().form, ui, system);
    file.settings.DataDir = std::filesystem::absolute(*output).parent_path();
    file.settings.ProgramVersion = shell::programVersion();
    file.settings.Caption = "zenotool";
    file.extras.DataRemark = session.comment();
    const std::filesystem::path target = std::filesystem::absolute(*output);
    if (!file.lockDataFile(target)) return 1;
    file.CurrentDataFile = target;
    return file.save() ? 0 : 1;
}

int validateXmlVerb(const Args& args) {
    const std::string usage =
        W("Használat: zenotool validate-xml <file.xml> [--schema <séma.xsd>] [--general]");
    std::optional<std::filesystem::path> xmlFile, schemaFile;
    bool general = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--schema" && i + 1 < args.size()) {
            schemaFile = args[++i];
        } else if (args[i] == "--general") {
            general = true;
        } else if (!xmlFile && !args[i].starts_with("-")) {
            xmlFile = args[i];
        } else {
            printError(usage);
            return 2;
        }
    }
    if (!xmlFile) {
        printError(usage);
        return 2;
    }
    if (!readableInput(*xmlFile)) return 1;
    submission::SchemaValidator validator;
    std::string targetNamespace;
    // Only without --schema are the schema and its target namespace taken from the program folder;
    // an explicit schema is loaded with an empty namespace.
    if (!schemaFile) {
        schemaFile = submission::schemaFileOf(files::programFolder(), general);
        targetNamespace = formDataNamespace(general);
    }
    if (const ReadResult loaded = validator.loadSchema(*schemaFile, targetNamespace); !loaded.ok) {
        printError(loaded.message);
        return 1;
    }
    const submission::ValidationResult result = validator.validate(*xmlFile);
    // ok means the check could run, while valid is its verdict; an invalid file prints its
    // messages and exits 1.
    if (!result.ok) {
        printError(result.message);
        return 1;
    }
    for (const std::string& line : result.messages) std::cout << line << '\n';
    return result.valid ? 0 : 1;
}

// Building these objects inserts the verbs into the registry, which keeps them sorted by name.
const RegisterVerb kPair{
    {"pair", "pair <fő.dat> [--list | --set <al.dat>... | --clear]", pairVerb}};
const RegisterVerb kExportXml{
    {"export-xml", "export-xml <fő.dat> [--pair <file.sel>] [--general] [--info] -o <kimenet.xml>",
     exportXmlVerb}};
const RegisterVerb kReadXml{{"read-xml", "read-xml <file.xml> -o <kimenet.dat>", readXmlVerb}};
const RegisterVerb kValidateXml{
    {"validate-xml", "validate-xml <file.xml> [--schema <séma.xsd>] [--general]", validateXmlVerb}};

}  // namespace
}  // namespace zeno::tool
