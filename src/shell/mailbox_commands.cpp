/*
 * Carries out the mailbox commands for the form session: reading the mailbox settings from the
 * program's ini file, opening the mailbox folders, polling, marking the open form for submission,
 * withdrawing a mark and starting the encryptor. open() re-reads the settings and folders before
 * each command that needs them. Marking saves the form, gathers facts for the confirmation, and
 * exports the form-data XML into the temp folder. It then either stops, prepares the files for
 * signature, or closes the form while the envelope is sealed and the files move, reopening it
 * afterwards. Withdrawing likewise closes and reopens main forms around the mailbox step.
 */
#include "shell/mailbox_commands.h"

#include <unistd.h>

#include "calc/check_engine.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/package_description.h"
#include "shell/user_options.h"
#include "shell/zeno_ini.h"
#include "submission/form_data_xml.h"
#include "submission/form_families.h"
#include "submission/marking.h"
#include "submission/submission_state.h"

namespace fs = std::filesystem;

namespace zeno::shell {

namespace {

using text::W;

// The ini section that holds every mailbox setting read below.
constexpr const char* kZeno = "Zeno";

// The value of the field bound to a common item, "" without one.
std::string commonItemValue(const form::TNY& form, std::string_view item) {
    // A negative data-edit id means no field is bound to the item.
    const int did = form.commonItemDataEdit(text::W(item));
    const form::TDE* field = did >= 0 ? form.fieldById(static_cast<std::uint16_t>(did)) : nullptr;
    return field ? field->Value : std::string();
}

bool hasCommonItem(const form::TNY& form, std::string_view item) {
    return form.commonItemDataEdit(text::W(item)) >= 0;
}

}  // namespace

MailboxSettings MailboxSettings::read(const fs::path& iniFile) {
    const IniFile ini = IniFile::load(iniFile).value;
    MailboxSettings settings;
    settings.envelopeNamespace =
        ini.readString(kZeno, "BoritekNevter", submission::kDefaultEnvelopeNamespace);
    // A zero or negative time limit falls back to the 600-second default. For example, 0 gives 600
    // s.
    const long long seconds = ini.readInteger(kZeno, "TitkositoIdokorlat", 600);
    settings.encryptorTimeLimit = std::chrono::seconds(seconds > 0 ? seconds : 600);
    settings.gatewayPage = ini.readString(
        kZeno, "UgyfelkapuCim",
        std::string(kDefaultGatewayAddress) + "/allampolgar/szolgaltatasok/feltoltes");
    settings.officeGatewayPage =
        ini.readString(kZeno, "HivataliKapuCim", std::string(kDefaultGatewayAddress) + "/hkp");
    return settings;
}

// The folders start from mailboxFolders until open() replaces them. The log goes to zeno.log in
// the program folder and records the process id.
MailboxCommands::MailboxCommands(MailboxPlace place, reg::Store& registry, Interaction& ui,
                                 const SystemContext& system)
    : place_(std::move(place)),
      registry_(registry),
      ui_(ui),
      settings_(MailboxSettings::read(zenoIniPath(place_.programFolder))),
      folders_(submission::mailboxFolders({}, place_.data, place_.archive)),
      log_(std::make_unique<submission::SubmissionLog>(place_.programFolder / "zeno.log", system,
                                                       place_.programVersion,
                                                       static_cast<long>(::getpid()))) {}

MailboxCommands::~MailboxCommands() = default;

// Re-reading the settings here lets ini changes take effect on each command. The return value is
// whether the opened folders are available.
bool MailboxCommands::open(bool silent, bool quiet) {
    settings_ = MailboxSettings::read(zenoIniPath(place_.programFolder));
    folders_ = submission::OpenMailbox(zenoIniPath(place_.programFolder), registry_, place_.data,
                                       place_.archive, silent, quiet, ui_)
                   .folders;
    return folders_.available;
}

submission::MailboxContext MailboxCommands::context() {
    return submission::MailboxContext{folders_, *log_, ui_};
}

// Opens silently and quietly; unavailable folders give the MissingOutbox run.
submission::PollOutcome MailboxCommands::poll() {
    if (!open(true, true)) return {submission::PollRun::MissingOutbox, {}, false};
    submission::MailboxContext mailbox = context();
    return submission::PollMailbox(mailbox, place_.programFolder / "kordon");
}

// The form reopens read-only unless the data file's submission state is Editable.
bool MailboxCommands::reopen(FormSession& session, const fs::path& dataFile,
                             const fs::path& templatePath) {
    const bool editable =
        submission::SubmissionStateOf(dataFile) == submission::SubmissionState::Editable;
    return session.openDataFile(dataFile, templatePath, !editable);
}

// Every refusal returns unchanged, which carries the current data file path. A modified form is
// saved first, and a failed save stops the marking.
submission::RenameOutcome MailboxCommands::markForSubmission(FormSession& session, bool interactive,
                                                             bool signature, bool handOver) {
    const submission::RenameOutcome unchanged{false, session.dataFilePath(), {}};
    if (!open(false, false) || !session.isOpen()) return unchanged;
    if (session.modified() && !session.save()) return unchanged;

    FormSession::ViewParts parts = session.viewParts();
    const form::TNY& form = parts.form;
    submission::MarkingFacts facts;
    facts.formId = form.FormId;
    facts.submissionClass = form.SubmissionClass;
    facts.generalMode = place_.generalMode;
    facts.hasTaxNumberItem = hasCommonItem(form, "Adózó adószáma");
    facts.hasTaxIdItem = hasCommonItem(form, "Adózó adóazonosító jele");
    facts.taxNumber = commonItemValue(form, "Adózó adószáma");
    facts.taxId = commonItemValue(form, "Adózó adóazonosító jele");
    // The check counts as faulty only when the silent check's status text is exactly "Hibás".
    facts.checkedFaulty = parts.checks.SilentCheck() == W("Hibás");
    facts.severeError = parts.checks.SeriousErrorFound();
    facts.calculationOff = !session.calcOn();
    facts.saved = !session.dataFilePath().empty();
    facts.pairedSubForms = session.pairingList().size();
    if (!submission::confirmMarking(facts, interactive, signature, ui_)) return unchanged;

    const fs::path dataFile = session.dataFilePath();
    const fs::path templatePath = session.templatePath();
    std::error_code ec;
    fs::create_directories(place_.temp, ec);
    // The XML gets the data file's name with the ".xml" extension, in the temp folder.
    const fs::path xml = place_.temp / dataFile.filename().replace_extension(".xml");
    const IniFile ini = IniFile::load(zenoIniPath(place_.programFolder)).value;
    const std::string xmlNamespace = ZenoIni::read(ini).formNamespace(place_.generalMode);
    const submission::GenerationResult generated = session.exportFormDataXml(xml, xmlNamespace);
    // The cancel message depends on the mode: a short one when not interactive, otherwise one
    // naming signature preparation or submission.
    if (generated.cancelled) {
        ui_.error(W(!interactive ? "Ön megszakította az XML generálást!"
                    : signature ? "A nyomtatványt NEM lehet előkészíteni digitális aláírásra, "
                                  "mert Ön megszakította az XML generálást!"
                                : "A nyomtatványt NEM lehet feladni, mert Ön megszakította az "
                                  "XML generálást!"));
        return unchanged;
    }
    if (!generated.ok) {
        ui_.error(generated.summary.empty() ? generated.message : generated.summary);
        return unchanged;
    }
    // Without handOver the marking ends after the XML export, with the pairing list in the
    // outcome.
    if (!handOver) return {true, dataFile, session.pairingList()};

    submission::EnvelopeInput input;
    input.packagedFile = xml;
    submission::EnvelopeParameters& p = input.parameters;
    p.formId = form.FormId;
    p.formVersion = form.formVersionText();
    p.remark = session.comment();
    p.periodFrom = commonItemValue(form, "Bevallási időszak kezdete");
    p.periodTo = commonItemValue(form, "Bevallási időszak vége");
    p.taxNumber = facts.taxNumber;
    p.taxId = facts.taxId;
    p.previousReturn = commonItemValue(form, "Javítani kívánt bevallás vonalkódja");
    if (place_.generalMode) {
        const TNyKInfo& description = session.packageDescription();
        input.general.recipient = description.KRcimzett;
        // Each envelope parameter is paired with the value of the field whose id is the matching
        // BoritekValues entry. For example, "12" gives field 12's value. A missing, unparsable or
        // out-of-range entry outside 1..65535, or an unknown id, gives "".
        for (std::size_t i = 0; i < description.BoritekParams.size(); ++i) {
            const auto did = i < description.BoritekValues.size()
                                 ? num::parseInt(description.BoritekValues[i])
                                 : std::nullopt;
            const form::TDE* field = did && *did > 0 && *did <= 0xFFFF
                                         ? form.fieldById(static_cast<std::uint16_t>(*did))
                                         : nullptr;
            input.general.parameters.emplace_back(description.BoritekParams[i],
                                                  field ? field->Value : std::string());
        }
        // A key file is added only when the template has a ".asc" companion.
        if (auto key = companionFile(templatePath, ".asc")) input.general.keyFile = *key;
    }
    const fs::path attachment =
        folders_.attachments() / dataFile.filename().replace_extension(".cst");
    // A ".cst" attachment package of the same name in the attachments folder is included only if
    // it is a regular file.
    if (fs::is_regular_file(attachment, ec)) input.attachmentPackage = attachment;
    // The signature route keeps the form open.
    if (signature) return prepareForSignature(input, xml, dataFile);

    submission::EnvelopeSettings envelope;
    envelope.namespaceUri = settings_.envelopeNamespace;
    envelope.programVersion = place_.programVersion;
    envelope.authorityMode = !place_.generalMode;
    envelope.authorityKeyFile = place_.programFolder / "zeno.asc";
    envelope.packageAccepted = !session.packageUnverified();
    submission::EncryptorSettings encryptor{submission::encryptorProgram(place_.programFolder),
                                            settings_.encryptorTimeLimit};
    // The form is closed while its files move, and reopened in the state it ends in.
    session.closeForm();
    submission::MailboxContext mailbox = context();
    const submission::RenameOutcome outcome =
        submission::sealAndMark(mailbox, envelope, input, encryptor, dataFile, xml);
    // The reopen uses the outcome's data file, which may carry a new name after sealAndMark.
    reopen(session, outcome.dataFile, templatePath);
    return outcome;
}

// The envelope is written beside the XML, and both are then copied into the signature folder and
// removed from the temp folder. Only the default mailbox subfolder is created here; a folder from
// the settings is used as given. The first failed copy or removal stops with a message naming both
// paths, so the XML may already be moved when the envelope's move fails.
submission::RenameOutcome MailboxCommands::prepareForSignature(
    const submission::EnvelopeInput& input, const fs::path& xml, const fs::path& dataFile) {
    const submission::RenameOutcome unchanged{false, dataFile, {}};
    submission::EnvelopeSettings envelope;
    envelope.namespaceUri = settings_.envelopeNamespace;
    envelope.programVersion = place_.programVersion;
    envelope.authorityMode = !place_.generalMode;
    envelope.authorityKeyFile = place_.programFolder / "zeno.asc";
    std::string error;
    if (!submission::WriteEnvelope(envelope, input, submission::envelopeOf(xml), &error)) {
        ui_.error(error);
        // Wraps a single call to DataFileSession::close() and returns nothing.
        return unchanged;
    }
    const bool defaultFolder = place_.signatureFolder.empty();
    const fs::path folder =
        defaultFolder ? submission::mailboxSubfolder(folders_.postDir, "KR\\Digitalis_alairas")
                      : files::pathFromText(place_.signatureFolder);
    std::error_code ec;
    if (defaultFolder) fs::create_directories(folder, ec);
    for (const fs::path& source : {xml, submission::envelopeOf(xml)}) {
        const fs::path target = folder / source.filename();
        if (!files::copyFileKeepTime(source, target, true) || !fs::remove(source, ec)) {
            ui_.error(W("Az előkészítés során a file átmásolása nem sikerült\rRégi filenév: ") +
                      files::textFromPath(source) + W("\rÚj filenév: ") +
                      files::textFromPath(target));
            return unchanged;
        }
    }
    ui_.information(
        W("Információ"),
        W("Az aláírandó adatokat tartalmazó file létrehozása megtörtént\rElérési út: ") +
            files::textFromPath(folder / xml.filename()) +
            W("\rCsak ezt a file-t kell aláírnia, a(z) ") +
            files::textFromPath(submission::envelopeOf(xml).filename()) + W(" file-t NEM."));
    return {true, dataFile, {}};
}

// Needs a saved, open form. Pairing sub-forms stay open during the withdrawal, while other forms
// are closed and then reopened under the outcome's data file.
submission::RenameOutcome MailboxCommands::withdrawMark(FormSession& session) {
    const submission::RenameOutcome unchanged{false, session.dataFilePath(), {}};
    if (!open(false, false) || !session.isOpen() || session.dataFilePath().empty())
        return unchanged;
    const fs::path dataFile = session.dataFilePath();
    const fs::path templatePath = session.templatePath();
    const bool subForm = submission::IsPairingSubForm(session.formId());
    if (!subForm) session.closeForm();
    submission::MailboxContext mailbox = context();
    const submission::RenameOutcome outcome = submission::WithdrawMark(mailbox, dataFile, subForm);
    if (!subForm) reopen(session, outcome.dataFile, templatePath);
    return outcome;
}

// Uses the encryptor time limit from the settings last read.
submission::EncryptorRun MailboxCommands::startEncryptor() {
    return submission::RunEncryptor(
        {submission::encryptorProgram(place_.programFolder), settings_.encryptorTimeLimit}, ui_);
}

}  // namespace zeno::shell
