/*
 * Holds the settings dialog's state apart from its widgets. The constructor copies the user
 * options into values, the dialog changes values as the user ticks boxes, and apply writes them
 * back on "&Ok". rows, buttonsTop and height lay out the rows that the current mode shows, and
 * setFileMask is the one step that changes the options before "&Ok".
 */
#include "shell/settings_model.h"

#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

// The top of the first row, in pixels. Each plain row takes kRowHeight below it; the Signature row
// takes kSignatureHeight.
constexpr int kFirstTop = 8;
constexpr int kRowHeight = 24;
constexpr int kSignatureHeight = 48;  // the check box and the folder box under it
constexpr int kButtonsHeight = 40;

}  // namespace

SettingsModel::SettingsModel(const UserOptions& options, bool calcOn, bool generalMode,
                             bool testMode)
    : generalMode_(generalMode), testMode_(testMode), calcOnBefore_(calcOn) {
    values.OnExit = options.OnExit;
    values.CalcOn = calcOn;
    values.ShowTip = options.ShowTip;
    values.PicPrint = options.PicPrint;
    values.PrintBW = options.PrintBW;
    values.Owerwrite = options.Owerwrite;
    values.BlockWhite = options.BlockWhite;
    // The mask box starts ticked only outside general mode and only when a mask is already stored.
    values.FileMask = !generalMode && !options.FileMaszk.empty();
    values.AlwaysQuerySave = options.AlwaysQuerySave;
    values.Homebanking = options.Homebanking;
    values.Update = options.update;
    values.signatureFolder = options.digitalis_alairas_kvt;
    // Signature starts ticked only when a folder is also stored.
    values.Signature = options.digitalis_alairas && !options.digitalis_alairas_kvt.empty();
}

std::vector<SettingsModel::PlacedRow> SettingsModel::rows() const {
    using R = SettingsRow;
    std::vector<PlacedRow> placed;
    int top = kFirstTop;
    for (R row :
         {R::OnExit, R::CalcOn, R::ShowTip, R::PicPrint, R::PrintBW, R::Owerwrite, R::BlockWhite,
          R::FileMask, R::AlwaysQuerySave, R::Homebanking, R::Update, R::Signature}) {
        // Homebanking shows only in test mode and Update only in general mode; Signature is never
        // skipped, so it is always the last row.
        if (row == R::Homebanking && !testMode_) continue;
        if (row == R::Update && !generalMode_) continue;
        placed.push_back({row, top});
        // In neither mode, nine plain rows are placed from 8, so Signature lands at 8 + 9 × 24 =
        // 224.
        top += row == R::Signature ? kSignatureHeight : kRowHeight;
    }
    return placed;
}

int SettingsModel::buttonsTop() const {
    // Because Signature is always shown, the list is never empty and its last row is always
    // Signature, which is why kSignatureHeight is added. In the example above this gives 224 + 48
    // + 12 = 284, and height is 324.
    const PlacedRow last = rows().back();
    return last.top + kSignatureHeight + kRowHeight / 2;
}

int SettingsModel::height() const {
    return buttonsTop() + kButtonsHeight;
}

const char* SettingsModel::caption(SettingsRow row) {
    switch (row) {
        case SettingsRow::OnExit:
            return "A mezők elhagyásakor ellenőrzi a beírt értéket";
        case SettingsRow::CalcOn:
            return "A program kezelje a számított mezőket";
        case SettingsRow::ShowTip:
            return "A nyomtatási tipp megjelenjen  ?";
        case SettingsRow::PicPrint:
            return "Nyomtatás képként";
        case SettingsRow::PrintBW:
            return "Fekete-fehér nyomtatás";
        case SettingsRow::Owerwrite:
            return "Mező javításnál felülírás mód";
        case SettingsRow::BlockWhite:
            return "Blokkok háttérszínének kikapcsolása nyomtatáskor";
        case SettingsRow::FileMask:
            return "File maszk megadása";
        case SettingsRow::AlwaysQuerySave:
            return "Mindig rákérdez a mentésre";
        case SettingsRow::Homebanking:
            return "Átutalás engedélyezése";
        case SettingsRow::Update:
            return "Indításkor frissítés internetről";
        case SettingsRow::Signature:
            return "Digitális aláírás könyvtára";
    }
    // Reached only for a value outside the enum.
    return "";
}

void SettingsModel::setFileMask(bool ticked, UserOptions& options) {
    // In general mode the mask box is disabled, so the call does nothing.
    if (generalMode_) return;
    values.FileMask = ticked;
    // Unticking clears the stored mask at once, not at "&Ok", so "&Mégsem" does not bring it back.
    if (!ticked) options.FileMaszk.clear();
}

SettingsModel::Applied SettingsModel::apply(UserOptions& options) const {
    options.OnExit = values.OnExit;
    options.ShowTip = values.ShowTip;
    options.PrintBW = values.PrintBW;
    options.PicPrint = values.PicPrint;
    options.Owerwrite = values.Owerwrite;
    options.BlockWhite = values.BlockWhite;
    options.Homebanking = values.Homebanking;
    options.AlwaysQuerySave = values.AlwaysQuerySave;
    options.digitalis_alairas_kvt = values.signatureFolder;
    options.digitalis_alairas = values.Signature;
    // The update option is written only in general mode, where its row is shown.
    if (generalMode_) options.update = values.Update;
    // CalcOn is not written into the options but returned to the caller. calcSwitchedOn is true
    // only when it was off at opening and is on now.
    return Applied{values.CalcOn, !calcOnBefore_ && values.CalcOn};
}

std::string SettingsModel::calcOnWarning() {
    return text::W(
        "A számított mezők kikapcsolása mellett szerkesztett nyomtatványban a számított\r"
        "adatok és kitöltési ellenőrzések nem működnek! Ezzel elveszíti a program\r"
        "                  nyújtotta előnyők nagy részét.\r"
        "Ha szeretne visszatérni a program normális működéséhez, akkor válassza az ADATOK\r"
        "menü A számított mezők újraszámolása menüpontot!\r"
        "       A menüpont lefuttatása a számított mezők tartalmát felülbírálja!");
}

}  // namespace zeno::shell
