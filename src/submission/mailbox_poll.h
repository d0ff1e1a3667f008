// One pass of the mailbox: marked forms whose package the gateway client has taken become sent
// (".kat" → ".elk", with their paired sub-forms), and receipts in the inbox turn sent forms into
// received (".fog", the barcode in "<name>.vko") or rejected (".hib", the text in "<name>.htx"
// and the marker "<name>.hno"). Names are matched without regard to case, one listing per folder
// and pass. A pass runs only while it holds the "kordon" lock of the program folder and only
// when both outboxes are there (an unmounted share must not make every marked form sent).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "submission/mailbox.h"

namespace zeno::submission {

// A receipt as read: exactly two lines (CR LF or LF; a final break adds no line), the first
// "1" (accepted) or "0" (rejected), the second the text. Anything else is a rejection whose text
// is the format message (for another first line, followed by a line break and the whole
// receipt); `formatError` is set then.
struct Receipt {
    bool accepted = false;
    bool formatError = false;
    std::string text;  // Windows-1250, as the receipt holds it
};
// `shownName` is the receipt's path as the format message names it.
Receipt readReceipt(std::string_view bytes, const std::string& shownName);

enum class PollRun {
    Done,
    Held,           // another live instance holds "kordon"
    MissingOutbox,  // "kuld" or "KR/Kuldendo" is not there: nothing moved
};

struct PollOutcome {
    PollRun run = PollRun::Done;
    std::vector<std::string> transitions;  // "KAT->ELK <path>" and the like, in order
    bool notification = false;             // a ".vko" or ".hno" is in the data folder
};

// PollMailbox. `kordon` is the lock file ("kordon" in the program folder). Every transition is
// logged; a failing rename leaves the form as it was (logged and shown); a receipt is deleted
// only after its form was renamed and its companion files written.
PollOutcome PollMailbox(MailboxContext& mailbox, const std::filesystem::path& kordon);

}  // namespace zeno::submission
