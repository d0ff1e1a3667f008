// The per-user options of the main program, kept in the registry store under
// HKEY_CURRENT_USER\Software\Zeno6\Opciok and written back at every start and exit.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace zeno::shell {

// "Software\Zeno6\Opciok"
inline constexpr const char* kOptionsKey = "Software\\Zeno6\\Opciok";

struct UserOptions {
    bool OnExit = true;
    bool ShowTip = true;
    bool PicPrint = false;
    bool PrintBW = true;
    bool Owerwrite = true;
    bool BlockWhite = false;
    // Position and size of the check window; 0 until the window has been placed once.
    int Check_left = 0;
    int Check_top = 0;
    int Check_width = 0;
    int Check_heigh = 0;
    std::optional<int> Check_listbox_height;
    // Column count and widths of the open dialog ("ColNum", "ColNum00", ...).
    std::optional<int> ColNum;
    std::vector<int> ColumnWidths;
    std::string ImportPath;
    // The last target of copying data files out and the last source of copying them in.
    std::string CopyTo;
    std::string CopyFrom;
    // The listing of saved forms: its chosen column names in display order ("ListCol1" …
    // "ListCol9"; empty after the last) and the folder of the last list file saved.
    std::array<std::string, 9> ListCol;
    std::string ListPath;
    std::string FileMaszk = "13";
    bool Homebanking = false;
    bool AlwaysQuerySave = true;
    std::string digitalis_alairas_kvt;
    bool digitalis_alairas = false;
    bool update = false;  // "_update"
    std::optional<std::string> Zeno_prefix;
    bool Zeno_not_torv = false;
    bool Zeno_jre_error_no_query = false;
    bool Zeno2005_figyelmeztetes = false;
    bool zsetuplogwarning = false;
    // "ny<form identifier>": do not show that form's electronic-filing notice again.
    std::map<std::string, bool> formNoticeSuppressed;

    // Reads every value that exists under the options key; values that are missing keep what
    // this object holds. Nothing is read when the key does not exist. Answers whether it did.
    bool read(const reg::Store& store);

    // Writes every value back, creating the key. `authorityMode` decides whether FileMaszk is
    // written (general mode always uses "13"). False when the store cannot be written.
    bool write(reg::Store& store, bool authorityMode) const;

    // The default of digitalis_alairas_kvt: the mailbox folder + "\KR\Digitalis_alairas" when
    // the mailbox folder exists, else empty.
    static std::string defaultSignatureFolder(const reg::Store& store);
};

// The mailbox folder named by the installation: HKEY_LOCAL_MACHINE\SOFTWARE\TORV\VIXA "PostaDir".
std::optional<std::string> mailboxFolder(const reg::Store& store);

}  // namespace zeno::shell
