/*
 * Handles the companion files that come with a form opened from the mailbox, and checks the
 * receipt of an older package. companionStepsOnOpen takes the form's state from its extension. It
 * shows the ".htx" rejection text, checks the ".vko" barcode and hands it back for the caller to
 * store, and removes the ".hno" marker whatever the state. checkPackageReceipt finds the receipt
 * beside the package or in the outbox and compares its first line with the SHA-1 hex digest of the
 * package bytes.
 */
#include "submission/mailbox_opening.h"

#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "submission/mailbox.h"
#include "submission/submission_state.h"

namespace fs = std::filesystem;

namespace zeno::submission {

namespace {

using text::W;

// Companion files are a few lines; a larger one is damaged.
constexpr std::size_t kMaxCompanionBytes = 1024 * 1024;

// Strips spaces and tabs at both ends; a line of only blanks gives an empty string.
std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

fs::path companion(const fs::path& dataFile, const char* extension) {
    return fs::path(dataFile).replace_extension(extension);
}

}  // namespace

OpenedFromMailbox companionStepsOnOpen(const fs::path& dataFile, bool interactive,
                                       bool hasBarcodeItem, Interaction& ui) {
    OpenedFromMailbox opened;
    const SubmissionState state = SubmissionStateOf(dataFile);
    std::error_code ec;
    // The rejection text is shown only when the user opened the form.
    if (state == SubmissionState::Rejected && interactive) {
        const fs::path htx = companion(dataFile, ".htx");
        const ReadValue<std::string> text = files::readFile(htx, kMaxCompanionBytes);
        if (text.ok) {
            std::string message = W("Az QADR/VIXA által adott hibaüzenet !!!");
            // Each ".htx" line is trimmed and becomes its own dialog line after a CR.
            for (const std::string& line : splitLines(text.value)) message += "\r" + trimmed(line);
            ui.error(message);
        } else {
            ui.warning(W("A hibaüzenet file ") + files::textFromPath(htx) +
                       W(" nem található !!!"));
        }
    }
    const fs::path vko = companion(dataFile, ".vko");
    if (state == SubmissionState::Received && fs::exists(vko, ec)) {
        // Without the item there is nowhere to store the barcode, so the ".vko" is dropped.
        if (!hasBarcodeItem) {
            fs::remove(vko, ec);
        } else {
            const ReadValue<std::string> text = files::readFile(vko, kMaxCompanionBytes);
            const std::vector<std::string> lines = splitLines(text.value);
            // The ".vko" must hold exactly one line of exactly 10 bytes. Otherwise an error is
            // shown and the file stays on disk.
            if (!text.ok || lines.size() != 1) {
                ui.error(W("Sérült az ") + files::textFromPath(vko) + W(" file !!!"));
            } else if (lines[0].size() != 10) {
                ui.error(W("A vonalkód hossza 10 karakter !!! \r"));
            } else {
                opened.barcode = lines[0];
                opened.barcodeFile = vko;
            }
        }
    }
    // Removal errors, a missing ".hno" among them, are ignored.
    fs::remove(companion(dataFile, ".hno"), ec);
    return opened;
}

bool checkPackageReceipt(const fs::path& package, const fs::path& outbox, Interaction& ui) {
    fs::path receipt = package;
    // The suffix is appended, not substituted: "a.zdp" has the receipt "a.zdp.zdp_nyugta".
    receipt += ".zdp_nyugta";
    std::error_code ec;
    if (!fs::exists(receipt, ec) && !outbox.empty()) receipt = outbox / receipt.filename();
    if (!fs::exists(receipt, ec)) return false;
    const std::string shown = files::textFromPath(receipt);
    const ReadValue<std::string> text = files::readFile(receipt, kMaxCompanionBytes);
    const std::vector<std::string> lines = splitLines(text.value);
    const ReadValue<std::string> bytes = files::readFile(package);
    // A receipt that exists but is malformed still answers true, since an outcome was shown.
    if (!text.ok || lines.size() != 3 || !bytes.ok) {
        ui.error(W("A(z) ") + shown + W(" nyugtafile hibás !!!"));
        return true;
    }
    const std::string digest = checksum::sha1Hex(bytes.value);
    // The first line must equal the hex digest exactly, letter case included.
    if (digest == lines[0]) {
        ui.information(W("Információ"), W("A feladás sikeres volt !\r\rHash : ") + lines[0] +
                                            W("\rBárkód : ") + lines[1] +
                                            W("\rA fogadás dátuma : ") + lines[2]);
    } else {
        ui.error(W("A(z) ") + shown +
                 W(" hash értéke NEM egyezik a nyugtafileban kapott értékkel !!!\rA számított "
                   "hash értéke : ") +
                 digest);
    }
    return true;
}

}  // namespace zeno::submission
