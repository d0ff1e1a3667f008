// SettingsModel: the decisions of the settings dialog ("Beállítások") without widgets. Which
// rows are shown for the mode and TestMode and where they sit once hidden rows close up, the
// state the dialog opens with, what unticking "File maszk megadása" does at once, and the "&Ok"
// steps that take the options from the ticks. The dialog shows the rows and calls this.
#pragma once

#include <string>
#include <vector>

#include "shell/user_options.h"

namespace zeno::shell {

enum class SettingsRow {
    OnExit,
    CalcOn,
    ShowTip,
    PicPrint,
    PrintBW,
    Owerwrite,
    BlockWhite,
    FileMask,
    AlwaysQuerySave,
    Homebanking,  // "Átutalás engedélyezése": TestMode only; inert, there is no transfer menu
    Update,       // "Indításkor frissítés internetről": general mode only
    Signature,
};

// The ticks and the folder box of the dialog.
struct SettingsValues {
    bool OnExit = false, CalcOn = false, ShowTip = false, PicPrint = false, PrintBW = false;
    bool Owerwrite = false, BlockWhite = false, FileMask = false, AlwaysQuerySave = false;
    bool Homebanking = false, Update = false, Signature = false;
    std::string signatureFolder;  // Windows-1250
};

class SettingsModel {
  public:
    SettingsModel(const UserOptions& options, bool calcOn, bool generalMode, bool testMode);

    // The rows shown, top to bottom, each with its top (pixels) after the hidden ones closed up;
    // the buttons' row and the dialog's height follow the last one.
    struct PlacedRow {
        SettingsRow row;
        int top;
    };
    std::vector<PlacedRow> rows() const;
    int buttonsTop() const;
    int height() const;
    static const char* caption(SettingsRow row);  // UTF-8

    SettingsValues values;  // opening state, then what the user ticks

    bool fileMaskEnabled() const { return !generalMode_; }
    bool maskButtonEnabled() const { return !generalMode_ && values.FileMask; }
    bool folderEnabled() const { return values.Signature; }
    // The proxy dialog belongs to the updater, which is not built: the button stays disabled.
    bool proxyEnabled() const { return false; }

    // Unticking "File maszk megadása" empties FileMaszk at once, kept even after "&Mégsem".
    void setFileMask(bool ticked, UserOptions& options);

    // "&Ok" step 1: the options taken from the ticks. Answers what the window does next.
    struct Applied {
        bool calcOn = true;
        bool calcSwitchedOn = false;  // off before, on now: the warning with a form open
    };
    Applied apply(UserOptions& options) const;

    // The warning of calculated fields switched back on while a form is open.
    static std::string calcOnWarning();  // Windows-1250

  private:
    bool generalMode_;
    bool testMode_;
    bool calcOnBefore_;
};

}  // namespace zeno::shell
