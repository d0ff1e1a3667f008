/*
 * Loads the per-user options from the registry store and writes them back. OptionReader wraps the
 * store for the current user's options key, and each of its read overloads changes its target only
 * when the value exists and has a usable type, so missing or malformed values keep what the object
 * already holds. Writing collects every value into one list and hands it to a single store.write
 * call. Two groups have variable names: the column widths "ColNum00", "ColNum01", … and the form
 * notice flags, which are any value whose name begins with "ny".
 */
#include "shell/user_options.h"

#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

constexpr reg::Root kUser = reg::Root::CurrentUser;

class OptionReader {
  public:
    explicit OptionReader(const reg::Store& store) : store_(store) {}

    // Any nonzero number counts as true; a value that is not a number leaves the target unchanged.
    void read(const char* name, bool& target) const {
        if (auto v = store_.read(kUser, kOptionsKey, name)) {
            if (auto n = number(*v)) target = *n != 0;
        }
    }
    void read(const char* name, int& target) const {
        if (auto v = store_.read(kUser, kOptionsKey, name)) {
            if (auto n = number(*v)) target = static_cast<int>(*n);
        }
    }
    // The target is set whenever the value exists, even if it is not a number; in that case it
    // becomes 0, because `value` starts at 0 and the int read leaves it alone.
    void read(const char* name, std::optional<int>& target) const {
        int value = 0;
        if (has(name)) {
            read(name, value);
            target = value;
        }
    }
    void read(const char* name, std::string& target) const {
        // Only String and ExpandString values are taken; a DWORD under a text option is ignored.
        if (auto v = store_.read(kUser, kOptionsKey, name); v && isText(*v)) target = v->data;
    }
    void read(const char* name, std::optional<std::string>& target) const {
        // The optional stays unset when the value is missing or is not text.
        if (auto v = store_.read(kUser, kOptionsKey, name); v && isText(*v)) target = v->data;
    }
    bool has(const char* name) const { return store_.read(kUser, kOptionsKey, name).has_value(); }

  private:
    static bool isText(const reg::Value& v) {
        return v.type == reg::ValueType::String || v.type == reg::ValueType::ExpandString;
    }
    // Booleans and integers are DWORDs; a text holding a number is accepted too, as a person
    // editing the file might write it.
    static std::optional<long long> number(const reg::Value& v) {
        // The DWORD is reinterpreted as signed 32-bit, so 0xFFFFFFFF reads as -1.
        if (auto d = v.asDword()) return static_cast<int32_t>(*d);
        if (isText(v)) {
            if (auto n = num::parseInt(v.data)) return *n;
        }
        return std::nullopt;
    }
    const reg::Store& store_;
};

reg::Value dword(long long n) {
    // The cast to uint32_t is the inverse of number's int32_t cast: -1 is stored as 0xFFFFFFFF and
    // reads back as -1.
    return reg::Value::dword(static_cast<uint32_t>(n));
}
reg::Value boolean(bool b) {
    return reg::Value::dword(b ? 1u : 0u);
}

std::string columnName(std::size_t index) {
    char name[32];
    // The index is zero-padded to two digits: index 3 gives "ColNum03", index 12 gives "ColNum12".
    std::snprintf(name, sizeof name, "ColNum%.2zu", index);
    return name;
}

// "ListCol1" … "ListCol9"
std::string listColumnName(std::size_t index) {
    return "ListCol" + std::to_string(index + 1);
}

}  // namespace

bool UserOptions::read(const reg::Store& store) {
    // Returns false without touching any member when the key is missing.
    if (!store.keyExists(kUser, kOptionsKey)) return false;
    OptionReader r(store);
    r.read("OnExit", OnExit);
    r.read("ShowTip", ShowTip);
    r.read("PicPrint", PicPrint);
    r.read("PrintBW", PrintBW);
    r.read("Owerwrite", Owerwrite);
    r.read("BlockWhite", BlockWhite);
    r.read("Check_left", Check_left);
    r.read("Check_top", Check_top);
    r.read("Check_width", Check_width);
    r.read("Check_heigh", Check_heigh);
    r.read("Check_listbox_height", Check_listbox_height);
    r.read("ColNum", ColNum);
    // Widths are read only for a count of 1 to 99, which keeps columnName at two digits. The
    // vector is reset to that many zeros, so a missing width is 0. Any other count leaves
    // ColumnWidths as it was.
    if (ColNum && *ColNum > 0 && *ColNum < 100) {
        ColumnWidths.assign(static_cast<std::size_t>(*ColNum), 0);
        for (std::size_t i = 0; i < ColumnWidths.size(); ++i)
            r.read(columnName(i).c_str(), ColumnWidths[i]);
    }
    r.read("ImportPath", ImportPath);
    r.read("CopyTo", CopyTo);
    r.read("CopyFrom", CopyFrom);
    // Each ListCol slot i is read from "ListCol" + (i + 1).
    for (std::size_t i = 0; i < ListCol.size(); ++i) r.read(listColumnName(i).c_str(), ListCol[i]);
    r.read("ListPath", ListPath);
    r.read("FileMaszk", FileMaszk);
    r.read("Homebanking", Homebanking);
    r.read("AlwaysQuerySave", AlwaysQuerySave);
    r.read("digitalis_alairas_kvt", digitalis_alairas_kvt);
    r.read("digitalis_alairas", digitalis_alairas);
    r.read("_update", update);
    r.read("Zeno_prefix", Zeno_prefix);
    r.read("Zeno_not_torv", Zeno_not_torv);
    r.read("Zeno_jre_error_no_query", Zeno_jre_error_no_query);
    r.read("Zeno2005_figyelmeztetes", Zeno2005_figyelmeztetes);
    r.read("zsetuplogwarning", zsetuplogwarning);
    // Any value name longer than two characters whose first two characters are "ny" in any case
    // counts. The map key is the rest of the name as written, for example "NYZ0101" gives "Z0101".
    // A non-numeric value reads as false.
    for (const std::string& name : store.valueNames(kUser, kOptionsKey)) {
        if (name.size() > 2 && text::equalsIgnoreCase(name.substr(0, 2), "ny")) {
            bool suppressed = false;
            r.read(name.c_str(), suppressed);
            formNoticeSuppressed[name.substr(2)] = suppressed;
        }
    }
    return true;
}

bool UserOptions::write(reg::Store& store, bool authorityMode) const {
    std::vector<reg::NamedValue> values = {
        {"OnExit", boolean(OnExit)},         {"ShowTip", boolean(ShowTip)},
        {"PicPrint", boolean(PicPrint)},     {"PrintBW", boolean(PrintBW)},
        {"Owerwrite", boolean(Owerwrite)},   {"BlockWhite", boolean(BlockWhite)},
        {"Check_left", dword(Check_left)},   {"Check_top", dword(Check_top)},
        {"Check_width", dword(Check_width)}, {"Check_heigh", dword(Check_heigh)},
    };
    // Optional values are written only when they hold something.
    if (Check_listbox_height)
        values.emplace_back("Check_listbox_height", dword(*Check_listbox_height));
    // Widths are written only together with ColNum, one value per element of ColumnWidths.
    if (ColNum) {
        values.emplace_back("ColNum", dword(*ColNum));
        for (std::size_t i = 0; i < ColumnWidths.size(); ++i)
            values.emplace_back(columnName(i), dword(ColumnWidths[i]));
    }
    values.emplace_back("ImportPath", reg::Value::string(ImportPath));
    values.emplace_back("CopyTo", reg::Value::string(CopyTo));
    values.emplace_back("CopyFrom", reg::Value::string(CopyFrom));
    for (std::size_t i = 0; i < ListCol.size(); ++i)
        values.emplace_back(listColumnName(i), reg::Value::string(ListCol[i]));
    values.emplace_back("ListPath", reg::Value::string(ListPath));
    // FileMaszk is written only in authority mode.
    if (authorityMode) values.emplace_back("FileMaszk", reg::Value::string(FileMaszk));
    values.emplace_back("Homebanking", boolean(Homebanking));
    values.emplace_back("AlwaysQuerySave", boolean(AlwaysQuerySave));
    values.emplace_back("digitalis_alairas_kvt", reg::Value::string(digitalis_alairas_kvt));
    values.emplace_back("digitalis_alairas", boolean(digitalis_alairas));
    values.emplace_back("_update", boolean(update));
    if (Zeno_prefix) values.emplace_back("Zeno_prefix", reg::Value::string(*Zeno_prefix));
    values.emplace_back("Zeno_not_torv", boolean(Zeno_not_torv));
    values.emplace_back("Zeno_jre_error_no_query", boolean(Zeno_jre_error_no_query));
    values.emplace_back("Zeno2005_figyelmeztetes", boolean(Zeno2005_figyelmeztetes));
    values.emplace_back("zsetuplogwarning", boolean(zsetuplogwarning));
    // Names are rebuilt with a lowercase "ny", so a flag read from "NYZ0101" is written back as
    // "nyZ0101".
    for (const auto& [form, suppressed] : formNoticeSuppressed)
        values.emplace_back("ny" + form, boolean(suppressed));
    // The answer is the result of this single write of all collected values.
    return store.write(kUser, kOptionsKey, values);
}

std::optional<std::string> mailboxFolder(const reg::Store& store) {
    // This is read from the local machine root, not from the current user's options key.
    return store.readString(reg::Root::LocalMachine, "SOFTWARE\\TORV\\VIXA", "PostaDir");
}

std::string UserOptions::defaultSignatureFolder(const reg::Store& store) {
    auto mailbox = mailboxFolder(store);
    // The result is empty when PostaDir is missing or empty, or when it is not an existing
    // directory. The error_code makes a filesystem failure count as not a directory instead of
    // throwing.
    if (!mailbox || mailbox->empty()) return {};
    std::error_code ec;
    if (!std::filesystem::is_directory(files::pathFromText(*mailbox), ec)) return {};
    return files::textFromPath(files::join(files::pathFromText(*mailbox), "KR\\Digitalis_alairas"));
}

}  // namespace zeno::shell
