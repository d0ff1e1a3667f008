// zenotool fill <sablon.bev> --keys <script> [-o <file.dat>] [--clock "yyyy.mm.dd hh:mm:ss"]
//               [--program-version <text>] [--recovery <folder>] [--no-calc]: opens a template,
//               feeds the script's key
// events to its fields and its instance commands to its pages, as the form window would, and
// prints the result: every field's Value and RawText and every page's instance state (UTF-8).
// With -o the
// form is then saved into the data file as the program saves it (holding its lock while it
// writes); --clock and --program-version fix the saving date and the version written, so that
// a saved file is reproducible.
//
// When the template's algorithm file (.alg) is beside it, the form is a new form of the form
// session the main window uses: calculated when it opens, after each field exit and after each
// instance command, with the field-exit check messages. --no-calc takes field entry alone.
//
// --taxpayer <key> [--adviser <identifier> | --site <number>] [--folder <dir>] fills the new form
// from the registers of `dir` (else the program folder) as the new-form dialog's choice does,
// after the calculation: the taxpayer's data, then the adviser's, or with a site (general mode)
// the further data and the site's. It needs the calculation.
//
// The script is UTF-8 text, one command a line; empty lines and lines starting with "#" are
// skipped. A field is named by its _VID or by "#" and its _DID.
//   focus <field>          give the field the focus (leaving the focused one)
//   click <field>          a mouse click on the field
//   type <text>            type the characters of the rest of the line, one key each
//   key <name> [<count>]   a key: Tab, BackTab, Enter, Home, End, Left, Right, Up, Down,
//                          CtrlDown, Backspace, Delete, PgUp, PgDn; Insert switches the
//                          overwrite mode (first key replaces) on and off
//   copy | cut | paste     the field clipboard keys on the focused field
//   leave                  leave the focused field (runs the exit handler)
//   set <field> <text>     set the value from outside, as a data file does
//   overwrite on|off       the "Owerwrite" setting
//   list open | list choose <line from 1> | list close keep|escape
//   page <PID>             pick a page tab (a disabled page is refused with its message)
//   disable <PID> [<text>] | enable <PID>
//   new                    "Új": a new instance after the shown one, shown
//   delete [<N>]           "Törlés": deletes the shown instance, or instance N (from 1)
//   show <N>               show instance N (from 1) of the active page
//   nav First|Previous10|Previous|Next|Next10|Last
//   The instance and page commands take the focus to the form first, as their buttons do.
//   print                  print the state now (it is printed at the end anyway)
//   recalc                 the menu's "A számított mezők újraszámolása" (refused without the
//                          calculation)
//   undo | redo            the "Adatok" menu's undo and redo of a field edit or an instance
//                          command (refused without the calculation or where typing would be)
//   save                   the menu's save: the first save names a new data file in the
//                          template's folder (refused without the calculation)
//   modified               prints "modified 1" when the data differ from the last save or
//                          load (a new form always does), else "modified 0"
//   recovery               with --recovery <folder>: the recovery image is kept now, as before
//                          the save question, and its file name printed ("recovery -" for none)
// Messages the program shows are printed as "message <caption> | <text>" when they appear, a
// refused key as "beep".
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "form/data_file_session.h"
#include "form/data_types.h"
#include "form/dynamic_pages.h"
#include "form/field_entry.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/master_data.h"
#include "shell/master_data_fill.h"
#include "shell/program_version.h"
#include "shell/user_options.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

using form::EntryKey;

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

struct ScriptError {
    std::string message;  // Windows-1250
};

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<char32_t> codePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int length = c < 0x80         ? 1
                           : (c >> 5) == 6  ? 2
                           : (c >> 4) == 14 ? 3
                           : (c >> 3) == 30 ? 4
                                            : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t point = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            point = (point << 6) |
                    (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

class FillSession {
  public:
    // Field entry alone on a loaded template: nothing is calculated.
    explicit FillSession(form::TNY& form)
        : form_(&form),
          ownPages_(std::make_unique<form::DynamicPages>(form)),
          ownEntry_(std::make_unique<form::FieldEntry>(form, *ownPages_, &interaction_)),
          pages_(ownPages_.get()),
          entry_(ownEntry_.get()) {
        pages_->activatePage(*form.activePage());
    }
    // A new form of the template in the form session the main window uses: calculated after
    // each field exit and instance command, with the field-exit checks. `folder` is the program
    // and data folder.
    FillSession(const std::filesystem::path& templateFile, const std::filesystem::path& folder,
                const SystemContext& system, const std::vector<shell::CommonItemFill>& masterData,
                const std::optional<std::filesystem::path>& recoveryFolder) {
        shell::FormSessionSettings settings;
        settings.programFolder = folder;
        settings.dataDir = folder;
        settings.programVersion = shell::programVersion();
        settings.caption = "zenotool";
        settings.startTemplate = templateFile;
        settings.recoveryFolder = recoveryFolder;
        // "modified" is the comparison with the last load or save, not the option's "always".
        options_.AlwaysQuerySave = false;
        session_ = std::make_unique<shell::FormSession>(std::move(settings), options_, interaction_,
                                                        system);
        const bool opened = session_->newForm(templateFile, masterData);
        flushMessages();
        if (!opened) return;
        const shell::FormSession::ViewParts parts = session_->viewParts();
        form_ = &parts.form;
        pages_ = &parts.pages;
        entry_ = &parts.entry;
    }

    bool ready() const { return form_ != nullptr && form_->activePage() != nullptr; }

    void run(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);

        if (command == "focus") {
            if (!entry_->focus(field(rest))) std::cout << "refused focus " << rest << '\n';
        } else if (command == "click") {
            entry_->click(field(rest));
        } else if (command == "type") {
            for (const char32_t c : codePoints(rest)) entry_->keyPress(c);
        } else if (command == "key") {
            keys(rest);
        } else if (command == "copy") {
            entry_->copy();
        } else if (command == "cut") {
            entry_->cut();
        } else if (command == "paste") {
            entry_->paste();
        } else if (command == "leave") {
            entry_->leave();
        } else if (command == "set") {
            const std::size_t space = rest.find(' ');
            form::TDE& target = field(rest.substr(0, space));
            form::assignValue(
                *form_, target,
                space == std::string::npos ? std::string() : encode(rest.substr(space + 1)));
            pages_->commitField(target);
        } else if (command == "overwrite") {
            entry_->settings.OverwriteMode = rest == "on";
        } else if (command == "list") {
            list(rest);
        } else if (command == "disable" || command == "enable") {
            const std::size_t space = rest.find(' ');
            form::TPG& target = page(rest.substr(0, space));
            const std::string explanation =
                space == std::string::npos ? std::string() : encode(rest.substr(space + 1));
            if (!pages_->setDisabled(target, command == "disable", explanation))
                std::cout << "refused " << line << '\n';
        } else if (command == "new" || command == "delete" || command == "show" ||
                   command == "nav" || command == "page") {
            // The navigator's buttons and the page tabs take the focus to the form first.
            entry_->focusTabs();
            pageCommand(command, rest, line);
        } else if (command == "print") {
            print();
        } else if (command == "recalc") {
            // The menu's full recalculation ends field editing first.
            entry_->leave();
            if (!session_ || !session_->recalculate(false)) std::cout << "refused recalc\n";
        } else if (command == "undo" || command == "redo" || command == "save") {
            if (!session_ || !sessionCommand(command)) std::cout << "refused " << command << '\n';
        } else if (command == "recovery") {
            if (!session_) throw ScriptError{text::W("Nincs számítás: ") + encode(command)};
            session_->keepRecovery(true);
            const std::filesystem::path file = session_->recoveryFile();
            std::cout << "recovery " << (file.empty() ? "-" : file.filename().string())
                      << std::endl;  // at once: a watcher may kill the run
        } else if (command == "modified") {
            std::cout << "modified " << (session_ && session_->modified() ? 1 : 0) << '\n';
        } else {
            throw ScriptError{text::W("Ismeretlen parancs: ") + encode(command)};
        }
        flushMessages();
    }

    bool sessionCommand(const std::string& command) {
        if (command == "undo") return session_->undo();
        if (command == "redo") return session_->redo();
        entry_->leave();
        return session_->save();
    }

    void pageCommand(const std::string& command, const std::string& rest, const std::string& line) {
        if (command == "page") {
            if (const auto refusal = pages_->requestPage(page(rest))) {
                interaction_.information(text::W("Lapozás"), *refusal);
            }
        } else if (command == "new") {
            if (!pages_->createAfterCurrent()) std::cout << "refused new\n";
        } else if (command == "delete") {
            form::TPG* active = form_->activePage();
            const bool done = rest.empty() ? pages_->deleteCurrent()
                                           : pages_->deleteInstance(*active, index(rest));
            if (!done) std::cout << "refused " << line << '\n';
        } else if (command == "show") {
            if (!pages_->showInstance(*form_->activePage(), index(rest)))
                std::cout << "refused " << line << '\n';
        } else {
            navigate(rest);
        }
    }

    // Saves the form into `file` as the program does: the lock beside it, then the save.
    bool saveTo(const std::filesystem::path& file, const SystemContext& system,
                const std::string& version) {
        form::DataFileSession session(*form_, interaction_, system);
        session.settings.DataDir = file.parent_path();
        session.settings.ProgramVersion = version;
        session.settings.Caption = "zenotool";
        bool saved = session.lockDataFile(file);
        if (saved) {
            session.CurrentDataFile = file;
            saved = session.save();
        } else {
            interaction_.error(text::W("Az adatállomány nem lett elmentve: ") +
                               files::textFromPath(file));
        }
        flushMessages();
        return saved;
    }

    void print() const {
        for (const auto& p : form_->pages()) {
            std::cout << "page " << text::toUtf8(p->props().PID) << " instance "
                      << p->CurrentInstance + 1 << '/' << p->InstanceCount << " max "
                      << p->maxInstances() << (p->Disabled ? " disabled" : "")
                      << (p.get() == form_->activePage() ? " active" : "") << '\n';
            for (const form::TDE* f : p->TabFields) {
                std::cout << "field " << text::toUtf8(f->VID()) << " Value=\""
                          << text::toUtf8(f->Value) << "\" RawText=\"" << text::toUtf8(f->RawText)
                          << "\"" << (f == entry_->focused() ? " focused caret " : "");
                if (f == entry_->focused()) std::cout << f->Caret;
                std::cout << '\n';
            }
            if (!p->Dynamic()) continue;
            for (int i = 0; i < p->InstanceCount; ++i) {
                for (const form::TDE* f : p->TabFields) {
                    std::cout << "slot " << i + 1 << ' ' << text::toUtf8(f->VID()) << "=\""
                              << text::toUtf8(pages_->instanceValue(i, f->DID()).value_or(""))
                              << "\"\n";
                }
            }
        }
        const form::NavigatorState nav = pages_->navigator();
        if (nav.visible) {
            std::cout << "navigator " << nav.shownNumber << '/' << nav.instanceCount << '/'
                      << nav.maxInstances << " previous " << nav.previous << " next " << nav.next
                      << " new " << nav.create << " delete " << nav.remove << '\n';
        }
        std::cout << "tabs focused " << entry_->tabsFocused() << '\n';
        if (entry_->valueList()) {
            for (const std::string& l : entry_->valueList()->lines())
                std::cout << "list " << text::toUtf8(l) << '\n';
        }
    }

  private:
    static std::string encode(const std::string& utf8) {
        text::EncodeResult result = text::fromUtf8(utf8);
        return result.bytes;
    }

    // A whole word of digits (with a sign) that fits an int; nothing else is a number.
    static int number(const std::string& word) {
        int value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || end != word.data() + word.size() || word.empty())
            throw ScriptError{text::W("Nem szám: ") + encode(word)};
        return value;
    }

    // A 1-based position ("show 2") as an index; refused below 1.
    static int index(const std::string& word) {
        const int value = number(word);
        if (value < 1) throw ScriptError{text::W("Nincs ilyen sorszám: ") + encode(word)};
        return value - 1;
    }

    form::TDE& field(const std::string& name) const {
        form::TDE* found = nullptr;
        if (!name.empty() && name.front() == '#') {
            // A _DID is 16 bits: a larger number names no field (it must not wrap to one).
            const int id = number(name.substr(1));
            if (id >= 0 && id <= 0xFFFF) found = form_->fieldById(static_cast<std::uint16_t>(id));
        } else {
            found = form_->fieldByVid(encode(name));
        }
        if (found == nullptr) throw ScriptError{text::W("Nincs ilyen mező: ") + encode(name)};
        return *found;
    }

    form::TPG& page(const std::string& pid) const {
        form::TPG* found = form_->pageByPid(encode(pid));
        if (found == nullptr) throw ScriptError{text::W("Nincs ilyen lap: ") + encode(pid)};
        return *found;
    }

    void keys(const std::string& rest) {
        std::istringstream words(rest);
        std::string name;
        int count = 1;
        words >> name >> count;
        static const std::vector<std::pair<std::string, EntryKey>> table = {
            {"Tab", EntryKey::Tab},
            {"BackTab", EntryKey::BackTab},
            {"Enter", EntryKey::Enter},
            {"Home", EntryKey::Home},
            {"End", EntryKey::End},
            {"Left", EntryKey::Left},
            {"Right", EntryKey::Right},
            {"Up", EntryKey::Up},
            {"Down", EntryKey::Down},
            {"CtrlDown", EntryKey::CtrlDown},
            {"Backspace", EntryKey::Backspace},
            {"Delete", EntryKey::Delete},
            {"PgUp", EntryKey::PgUp},
            {"PgDn", EntryKey::PgDn},
        };
        for (int i = 0; i < count; ++i) {
            if (name == "Insert") {
                entry_->settings.OverwriteMode = !entry_->settings.OverwriteMode;
                continue;
            }
            const auto found = std::find_if(table.begin(), table.end(),
                                            [&](const auto& k) { return k.first == name; });
            if (found == table.end())
                throw ScriptError{text::W("Ismeretlen billentyű: ") + encode(name)};
            entry_->keyDown(found->second);
        }
    }

    void list(const std::string& rest) {
        if (rest == "open") {
            if (!entry_->openValueList()) std::cout << "refused list open\n";
        } else if (rest.rfind("choose ", 0) == 0) {
            if (!entry_->chooseValue(static_cast<std::size_t>(index(rest.substr(7)))))
                std::cout << "refused list " << rest << '\n';
        } else if (rest == "close keep" || rest == "close escape") {
            entry_->closeValueList(rest == "close keep");
        } else {
            throw ScriptError{text::W("Ismeretlen listaparancs: ") + encode(rest)};
        }
    }

    void navigate(const std::string& rest) {
        static const std::vector<std::pair<std::string, form::NavigatorButton>> table = {
            {"First", form::NavigatorButton::First},
            {"Previous10", form::NavigatorButton::Previous10},
            {"Previous", form::NavigatorButton::Previous},
            {"Next", form::NavigatorButton::Next},
            {"Next10", form::NavigatorButton::Next10},
            {"Last", form::NavigatorButton::Last},
        };
        const auto found = std::find_if(table.begin(), table.end(),
                                        [&](const auto& k) { return k.first == rest; });
        if (found == table.end()) throw ScriptError{text::W("Ismeretlen gomb: ") + encode(rest)};
        pages_->navigate(found->second);
    }

    void flushMessages() {
        const auto& records = interaction_.records();
        for (; shown_ < records.size(); ++shown_) {
            if (records[shown_].kind == "beep") {
                std::cout << "beep\n";
                continue;
            }
            std::string message = records[shown_].text;
            for (char& c : message) {
                if (c == '\n' || c == '\r') c = '|';
            }
            std::cout << "message " << text::toUtf8(records[shown_].caption) << " | "
                      << text::toUtf8(message) << '\n';
        }
    }

    RecordingInteraction interaction_;
    shell::UserOptions options_;
    std::unique_ptr<shell::FormSession> session_;
    form::TNY* form_ = nullptr;
    std::unique_ptr<form::DynamicPages> ownPages_;
    std::unique_ptr<form::FieldEntry> ownEntry_;
    form::DynamicPages* pages_ = nullptr;
    form::FieldEntry* entry_ = nullptr;
    std::size_t shown_ = 0;
};

}  // namespace

std::optional<LocalDateTime> parseClock(const std::string& text) {
    if (text.size() != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto date = num::parseDate(text.substr(0, 10));
    const auto h = num::parseInt(text.substr(11, 2));
    const auto m = num::parseInt(text.substr(14, 2));
    const auto s = num::parseInt(text.substr(17, 2));
    if (!date || !h || !m || !s || *h < 0 || *m < 0 || *s < 0 || *h > 23 || *m > 59 || *s > 59)
        return std::nullopt;
    return LocalDateTime{*date, {static_cast<int>(*h), static_cast<int>(*m), static_cast<int>(*s)}};
}

namespace {

struct FillOptions {
    std::filesystem::path templateFile;
    std::filesystem::path scriptFile;
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> recoveryFolder;
    std::optional<LocalDateTime> clock;
    std::string programVersion = shell::programVersion();
    bool calculate = true;  // when the template's algorithm file is beside it
    std::optional<std::string> taxpayer, adviser, site;  // Windows-1250
    std::filesystem::path registers = files::programFolder();
};

// The fill of the chosen register records; nullopt (after the message) when one is missing.
std::optional<std::vector<shell::CommonItemFill>> masterDataOf(const FillOptions& options) {
    if (!options.taxpayer) return std::vector<shell::CommonItemFill>{};
    shell::MasterData data(options.registers);
    for (const std::string& message : data.load().messages) printError(message);
    shell::MasterDataChoice choice;
    choice.generalMode = options.site.has_value();
    for (const shell::TTorzsAdat& t : data.taxpayers())
        if (text::equalsIgnoreCase(t.key(), *options.taxpayer)) choice.taxpayer = &t;
    for (const shell::TAdoTanacsado& a : data.advisers())
        if (options.adviser && text::equalsIgnoreCase(a.azonosito, *options.adviser))
            choice.adviser = &a;
    std::vector<shell::TTelephelyTorzsAdat> sites;
    if (choice.taxpayer != nullptr) sites = data.sitesOf(*choice.taxpayer);
    for (const shell::TTelephelyTorzsAdat& site : sites)
        if (options.site && site.SiteNumber == *options.site) choice.site = &site;
    if (choice.taxpayer == nullptr || (options.adviser && choice.adviser == nullptr) ||
        (options.site && choice.site == nullptr)) {
        printError(text::W("Nincs ilyen törzsadat: ") + *options.taxpayer);
        return std::nullopt;
    }
    return shell::masterDataFill(choice);
}

std::optional<FillOptions> parseFillOptions(const Args& args) {
    if (args.empty()) return std::nullopt;
    FillOptions options;
    options.templateFile = args[0];
    bool haveScript = false;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (option == "--no-calc") {
            options.calculate = false;
            --i;
            continue;
        }
        if (i + 1 == args.size()) return std::nullopt;
        const std::string& value = args[i + 1];
        if (option == "--keys") {
            options.scriptFile = value;
            haveScript = true;
        } else if (option == "-o") {
            if (value.empty()) return std::nullopt;  // no name is no place to save
            options.output = std::filesystem::path(value);
        } else if (option == "--recovery") {
            if (value.empty()) return std::nullopt;
            options.recoveryFolder = std::filesystem::path(value);
        } else if (option == "--clock") {
            options.clock = parseClock(value);
            if (!options.clock) return std::nullopt;
        } else if (option == "--program-version") {
            options.programVersion = text::fromUtf8(value).bytes;
        } else if (option == "--taxpayer") {
            options.taxpayer = text::fromUtf8(value).bytes;
        } else if (option == "--adviser") {
            options.adviser = text::fromUtf8(value).bytes;
        } else if (option == "--site") {
            options.site = value;
        } else if (option == "--folder") {
            options.registers = value;
        } else {
            return std::nullopt;
        }
    }
    if (!haveScript || (options.adviser && options.site) ||
        ((options.adviser || options.site) && !options.taxpayer))
        return std::nullopt;
    return options;
}

int fillVerb(const Args& args) {
    const std::optional<FillOptions> options = parseFillOptions(args);
    if (!options) {
        printError(
            text::W("Használat: zenotool fill <sablon.bev> --keys <parancsfájl> [-o <adat.dat>] "
                    "[--clock \"éééé.hh.nn óó:pp:mm\"] [--program-version <verzió>] "
                    "[--recovery <mappa>] [--no-calc] [--taxpayer <kulcs> [--adviser "
                    "<azonosító> | --site <szám>] [--folder <mappa>]]"));
        return 2;
    }
    const std::filesystem::path& templateFile = options->templateFile;
    const std::filesystem::path& scriptFile = options->scriptFile;
    const ReadValue<std::string> script = files::readFile(scriptFile, 16u * 1024 * 1024);
    if (!script.ok) {
        printError(text::W("A parancsfájl nem olvasható: ") + files::textFromPath(scriptFile) +
                   " (" + script.message + ")");
        return 1;
    }
    if (!readableInput(templateFile)) return 1;
    std::filesystem::path algorithmFile = templateFile;
    algorithmFile.replace_extension(".alg");
    std::error_code ec;
    const bool calculate = options->calculate && std::filesystem::exists(algorithmFile, ec);
    RealSystemContext real;
    FixedSystemContext fixed;
    if (options->clock) {
        fixed.local = *options->clock;
        fixed.user = real.userName();
        fixed.host = real.hostName();
    }
    const SystemContext& system = options->clock ? static_cast<const SystemContext&>(fixed) : real;

    const std::optional<std::vector<shell::CommonItemFill>> masterData = masterDataOf(*options);
    if (!masterData) return 1;
    if (options->taxpayer && !calculate) {
        printError(text::W("A törzsadatok kitöltéséhez a számítás kell (.alg a sablon mellett)."));
        return 1;
    }

    form::TNY form;
    form::TemplateReadResult read;
    std::unique_ptr<FillSession> filling;
    if (calculate) {
        const std::filesystem::path folder =
            options->output ? options->output->parent_path() : templateFile.parent_path();
        filling = std::make_unique<FillSession>(templateFile, folder.empty() ? "." : folder, system,
                                                *masterData, options->recoveryFolder);
    } else {
        read = form::loadTemplateFile(form, templateFile);
        if (read.isTemplate() && form.activePage() != nullptr)
            filling = std::make_unique<FillSession>(form);
    }
    if (!filling || !filling->ready()) {
        printError(templateRefusal(templateFile, read));
        return 1;
    }
    FillSession& session = *filling;
    std::istringstream lines(script.value);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        try {
            session.run(line);
        } catch (const ScriptError& e) {
            printError(files::textFromPath(scriptFile) + ":" + std::to_string(number) + ": " +
                       e.message);
            return 2;
        }
    }
    session.print();
    if (options->output && !session.saveTo(*options->output, system, options->programVersion))
        return 1;
    return std::cout.good() ? 0 : 1;
}

const RegisterVerb kFill{
    {"fill",
     "fill <sablon.bev> --keys <parancsfájl> [-o <adat.dat>] [--clock \"éééé.hh.nn óó:pp:mm\"] "
     "[--program-version <verzió>] [--recovery <mappa>] [--no-calc] [--taxpayer <kulcs> "
     "[--adviser <azonosító> | --site <szám>] [--folder <mappa>]]",
     fillVerb}};

}  // namespace
}  // namespace zeno::tool
