// What opening a form from the mailbox brings: the rejection text of a rejected form
// ("<name>.htx"), the barcode of a received one ("<name>.vko", stored into the form's "Vonalkód"
// common item and deleted only after the form was saved with it), the "<name>.hno" marker
// removed once the form is open; and the receipt check of an older package started from the
// command line ("<package>.zdp_nyugta": digest, barcode, date of receipt).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zeno {
class Interaction;
}

namespace zeno::submission {

struct OpenedFromMailbox {
    // A received form's barcode to store into "Vonalkód"; after the form was saved with it the
    // caller removes `barcodeFile`.
    std::optional<std::string> barcode;
    std::filesystem::path barcodeFile;
};

// The steps after `dataFile` was opened (`interactive`: the user opened it; `hasBarcodeItem`:
// the form has the common item "Vonalkód"). Shows the rejection text of a rejected form; reads
// the barcode of a received one (a form without the item just loses its ".vko"); removes the
// ".hno".
OpenedFromMailbox companionStepsOnOpen(const std::filesystem::path& dataFile, bool interactive,
                                       bool hasBarcodeItem, Interaction& ui);

// The receipt check of a sent older package: "<package>.zdp_nyugta" beside it or in `outbox`.
// False when there is no receipt (nothing shown); otherwise shows the outcome and answers true.
bool checkPackageReceipt(const std::filesystem::path& package, const std::filesystem::path& outbox,
                         Interaction& ui);

}  // namespace zeno::submission
