/*
 * Shows the mailbox's state on the main window through MailboxCommands, which is built from the
 * folders, settings and version gathered by placeOf. start opens the mailbox and publishes whether
 * it exists; when it does, it checks for duplicate names and polls once. poll updates the message
 * indicator and reopens the open form under its new extension when the poll moved it. showState
 * records the submission state in programState and in status panel 3. run carries out the mailbox
 * menu commands, and each path ends by refreshing the window's commands.
 */
#include "shell/ui/mailbox_window.h"

#include <QApplication>

#include "platform/files.h"
#include "platform/interaction.h"
#include "shell/folders.h"
#include "shell/form_session.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "submission/submission_state.h"

namespace zeno::shell {

namespace {

MailboxPlace placeOf(const StartupState& startup, const Folders& folders) {
    MailboxPlace place;
    place.programFolder = startup.programFolder;
    place.data = folders.data;
    place.archive = folders.archive;
    place.temp = folders.temp;
    place.generalMode = startup.mode.GeneralMode;
    place.programVersion = startup.ProgramVersion;
    place.signatureFolder = startup.options.digitalis_alairas_kvt;
    return place;
}

}  // namespace

MailboxWindowPart::MailboxWindowPart(TfrmMain& window, FormSession& session,
                                     const StartupState& startup, const ShellServices& services,
                                     const Folders& folders)
    : QObject(&window),
      window_(window),
      session_(session),
      ui_(services.ui),
      commands_(placeOf(startup, folders), services.registry, services.ui, services.system) {}

MailboxWindowPart::~MailboxWindowPart() = default;

void MailboxWindowPart::start() {
    // Availability goes into programState and into setMailboxAvailable, and commands are refreshed
    // whether or not the mailbox opened.
    available_ = commands_.open(true, false);
    window_.programState().mailboxExists = available_;
    window_.setMailboxAvailable(available_);
    if (available_) {
        submission::MailboxContext mailbox{commands_.folders(), commands_.log(), ui_};
        submission::checkDuplicateNames(mailbox);
        poll();
    }
    window_.refreshCommands();
}

void MailboxWindowPart::poll() {
    // Both paths are copied before the poll, because reopening the form replaces the session's
    // paths.
    const std::filesystem::path open = session_.dataFilePath();
    const std::filesystem::path templatePath = session_.templatePath();
    const submission::PollOutcome outcome = commands_.poll();
    window_.setMessagesWaiting(outcome.notification);
    std::error_code ec;
    // An empty path means no form is open. The error_code overloads give false instead of
    // throwing. The extensions are tried in order and the first existing one is opened, so "a.x"
    // tries a.elk, a.fog, then a.hib.
    if (!open.empty() && !std::filesystem::exists(open, ec)) {
        // The poll moved the open form: it is shown again in its new state.
        for (const char* extension : {".elk", ".fog", ".hib"}) {
            const std::filesystem::path moved =
                std::filesystem::path(open).replace_extension(extension);
            if (!std::filesystem::exists(moved, ec)) continue;
            session_.openDataFile(moved, templatePath, true);
            if (formReopened) formReopened();
            break;
        }
    }
    showState();
}

void MailboxWindowPart::showState() {
    const std::filesystem::path& dataFile = session_.dataFilePath();
    const auto state = submission::SubmissionStateOf(dataFile);
    window_.programState().submissionState = static_cast<int>(state);
    window_.programState().mailboxExists = available_;
    // Panel 3 changes only while the mailbox exists and a form with a data file is open; otherwise
    // it keeps its text.
    if (available_ && session_.isOpen() && !dataFile.empty())
        window_.setStatusText(3, submission::SetSubmissionState(state).statusPanel);
    window_.refreshCommands();
}

bool MailboxWindowPart::run(Command command) {
    using C = Command;
    // Commands that change the open form's submission state reopen it, notify the window and
    // refresh the state shown.
    const auto reopened = [this] {
        if (formReopened) formReopened();
        showState();
    };
    switch (command) {
        case C::MarkForSending:
            window_.endFieldEditing();
            // Only a successful mark reopens; the signature and XML paths ignore the result, yet
            // every handled command returns true whatever its outcome.
            if (commands_.markForSubmission(session_, true, false).ok) reopened();
            return true;
        case C::PrepareSignature:
            window_.endFieldEditing();
            commands_.markForSubmission(session_, true, true);
            return true;
        case C::XmlGenerateCheck:
            window_.endFieldEditing();
            commands_.markForSubmission(session_, false, false, false);
            return true;
        case C::WithdrawMark:
            if (commands_.withdrawMark(session_).ok) reopened();
            return true;
        case C::EncryptionStart: {
            const submission::EncryptorRun run = commands_.startEncryptor();
            if (!run.ok) ui_.error(run.message);
            return true;
        }
        case C::GatewayUpload:
        case C::UploadButton:
            ui_.shellOpen(commands_.settings().gatewayPage);
            return true;
        case C::OfficeGateway:
            ui_.shellOpen(commands_.settings().officeGatewayPage);
            return true;
        // false lets the caller handle commands that are not the mailbox's.
        default:
            return false;
    }
}

}  // namespace zeno::shell
