// Moving forms between submission states on disk: the rename of a data file with its paired
// sub-forms (all or nothing, never over an existing file, then the ".sel"), the hand-over of a
// finished package into the encrypted outbox, the end of a marking and the withdrawal of a mark.
// Every step that can fail leaves the form in its old state: a package is in the outbox only by
// an atomic rename, and the form turns ".kat" only when its package is there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "submission/mailbox.h"
#include "submission/submission_state.h"

namespace zeno::submission {

// The files of a package beside its XML file "<name>.xml": the envelope "<name>.mf", the
// compressed copy "<name>.bzip2" and the encrypted file "<name>.kr".
std::filesystem::path envelopeOf(const std::filesystem::path& xmlFile);
std::filesystem::path compressedOf(const std::filesystem::path& xmlFile);
std::filesystem::path encryptedOf(const std::filesystem::path& xmlFile);

struct RenameOutcome {
    bool ok = false;
    std::filesystem::path dataFile;    // the new path (the old one when nothing was renamed)
    std::vector<std::string> pairing;  // the ".sel" lines after the rename (PairingList)
};

// RenameWithPairs: renames `dataFile` and every sub-form its ".sel" lists (found without regard
// to case, each keeping its real name) to the state's extension, then rewrites the ".sel". Each
// rename refuses an existing target. A ".sel" line that is not a plain name refuses the whole
// rename; a failing rename takes the done ones back. Failures are logged and shown.
RenameOutcome RenameWithPairs(MailboxContext& mailbox, const std::filesystem::path& dataFile,
                              SubmissionState state);

// HandOverPackage: moves "<xml>.kr" into the encrypted outbox (false, with "A titkosított file
// nem jött létre!" when it is missing, or with the move's message when it cannot be put there),
// then the XML and the envelope into the unencrypted-copy folder and, after them, the
// attachment package "<name>.cst". Failures after the encrypted file's move are shown but do not
// change the answer.
bool HandOverPackage(MailboxContext& mailbox, const std::filesystem::path& xmlFile);

// The end of a marking: HandOverPackage, then the data file with its sub-forms to ".kat" and the
// log entry "DAT->KAT <new path>". When the rename fails the package is taken back out of the
// outbox, so that no poll ever calls the form sent.
RenameOutcome completeMarking(MailboxContext& mailbox, const std::filesystem::path& dataFile,
                              const std::filesystem::path& xmlFile);

// WithdrawMark for the marked data file `dataFile` (the open main form; `subForm` when the open
// form is a paired sub-form, which is refused). Asks first; the waiting package is renamed aside
// in its outbox, the form renamed to ".dat", and only then the package and its unencrypted copies
// deleted; a failed rename puts the package back.
RenameOutcome WithdrawMark(MailboxContext& mailbox, const std::filesystem::path& dataFile,
                           bool subForm);

}  // namespace zeno::submission
