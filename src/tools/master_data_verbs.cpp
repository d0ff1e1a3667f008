// zenotool taxpayer list | show <key> | add <name=value>... | set <key> <name=value>... |
//                   delete <key> | validate <name=value>...
// zenotool site list <key> | add <key> <name=value>... | delete <key> <site number>
// zenotool adviser list | add <name=value>... | set <identifier> <name=value>... |
//                  delete <identifier>
// Options of all three: --folder <dir> (else the program folder) holds the registers; --general
// checks as general mode does (the further data); --answer nem answers the tax-identifier
// question "Nem" (the value stands; by default "Igen" returns to the field, a refusal).
//
// The registers are changed as the dialogs change them: the checks of "&Ok" first, the lock
// torzs.lck held while writing, thely.dtt written by every store and delete, torzs.dtt and
// atan.dtt written whole. Names are the files' keys ("tipus", "nev", "adoszam", "telephely
// azonosito", "neve", …), values UTF-8. A refusal prints the dialog's message and the field it
// focuses to stderr and exits with 1, the files untouched.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "shell/master_data.h"
#include "tools/verbs.h"

namespace zeno::tool {
namespace {

namespace fs = std::filesystem;
using shell::MasterData;

// Everything parsed from the command line, with words and values already converted from UTF-8 so
// every later comparison and stored value is in the registers' code page.
struct Options {
    // Without --folder the registers are read and written in the program folder.
    fs::path folder = files::programFolder();
    bool generalMode = false;
    // True only after "--answer nem"; any other value given to --answer sets it back to false, so
    // the last --answer on the line wins.
    bool acceptTaxIdentifier = false;
    // Arguments without '=': the command first, then keys, identifiers or the site number, in
    // order.
    std::vector<std::string> words;                           // Windows-1250
    // Name and value split at the first '=', so "nev=a=b" gives name "nev" and value "a=b".
    std::vector<std::pair<std::string, std::string>> values;  // Windows-1250
};

// Every '\r' is turned into '\n' so that multi-line dialog messages print as separate lines on a
// terminal; "a\r\nb" comes out with an empty line between the parts.
void printError(const std::string& cp1250) {
    std::string utf8 = text::toUtf8(cp1250);
    for (char& c : utf8)
        if (c == '\r') c = '\n';
    std::cerr << utf8 << '\n';
}

void printLine(const std::string& cp1250) {
    std::cout << text::toUtf8(cp1250) << '\n';
}

// The arguments; nullopt (after printing why) for an unknown option or a character that
// Windows-1250 cannot hold.
std::optional<Options> parse(const Args& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option missing its value, such as a trailing "--folder", fails this test and falls
        // through to the unknown-option branch below. The folder path is used as given, without
        // the code-page conversion.
        if (args[i] == "--folder" && i + 1 < args.size()) {
            options.folder = fs::path(args[++i]);
        } else if (args[i] == "--general") {
            options.generalMode = true;
        } else if (args[i] == "--answer" && i + 1 < args.size()) {
            options.acceptTaxIdentifier = args[++i] == "nem";
        } else if (args[i].starts_with("--")) {
            printError(text::W("Ismeretlen kapcsoló: ") + text::fromUtf8(args[i]).bytes);
            return std::nullopt;
        } else {
            // A word or value whose characters do not all fit in Windows-1250 stops the whole run
            // before any register is touched.
            const text::EncodeResult encoded = text::fromUtf8(args[i]);
            if (!encoded.ok()) {
                printError(text::W("A mező nem tartalmazhat Windows-1250 kódlapon kívüli "
                                   "karaktert: ") +
                           encoded.bytes);
                return std::nullopt;
            }
            const std::size_t equals = encoded.bytes.find('=');
            if (equals == std::string::npos)
                options.words.push_back(encoded.bytes);
            else
                options.values.emplace_back(encoded.bytes.substr(0, equals),
                                            encoded.bytes.substr(equals + 1));
        }
    }
    return options;
}

// Prints the message and, when given, the focused field on its own line, then yields exit code 1
// for the caller to return.
int refuse(const std::string& message, const std::string& field = {}) {
    printError(message);
    if (!field.empty()) printError(text::W("mező: ") + field);
    return 1;
}

// The registers read, and for a change the lock taken first.
struct Registers {
    // Only the registers are read here; loading happens in openRegisters, after the lock when one
    // is needed.
    explicit Registers(const fs::path& folder) : data(folder) {}
    MasterData data;
    // Empty for read-only commands; for changes the lock taken in openRegisters is moved here so
    // it lives as long as this object.
    std::optional<LockFile> lock;
};

// Returns an exit code to stop with, or nullopt to go on. The lock is taken before load() so the
// data read is the data the later write replaces; a lock that cannot be taken ends the run with 1
// before anything is read.
std::optional<int> openRegisters(Registers& registers, bool forWriting) {
    if (forWriting) {
        const RealSystemContext system;
        shell::RegisterLock lock = shell::lockRegisters(
            registers.data.folder(), LockHolder{system.userName(), system.hostName(), ::getpid()});
        if (!lock.ok) return refuse(lock.message);
        registers.lock = std::move(lock.lock);
    }
    // Load messages are only reported; they do not stop the command.
    for (const std::string& message : registers.data.load().messages) printError(message);
    return std::nullopt;
}

// A notice is printed even when the write succeeded; the result is 0 on success, otherwise 1 after
// the message.
int written(const MasterData::WriteResult& result) {
    if (!result.notice.empty()) printError(result.notice);
    return result.ok ? 0 : refuse(result.message);
}

// The key is matched case-insensitively and the first match wins.
std::optional<std::size_t> taxpayerIndex(const MasterData& data, const std::string& key) {
    for (std::size_t i = 0; i < data.taxpayers().size(); ++i)
        if (text::equalsIgnoreCase(data.taxpayers()[i].key(), key)) return i;
    return std::nullopt;
}

std::optional<std::size_t> adviserIndex(const MasterData& data, const std::string& id) {
    for (std::size_t i = 0; i < data.advisers().size(); ++i)
        if (text::equalsIgnoreCase(data.advisers()[i].azonosito, id)) return i;
    return std::nullopt;
}

int unknownField(const std::string& name) {
    return refuse(text::W("Ismeretlen mező: ") + name);
}

// The text is printed as it stands, without the code-page conversion, and the usage error exits
// with 2.
int usage(const char* text) {
    std::cerr << "Használat: zenotool " << text << '\n';
    return 2;
}

int taxpayerVerb(const Args& args) {
    std::optional<Options> options = parse(args);
    if (!options) return 1;
    if (options->words.empty())
        return usage("taxpayer list|show|add|set|delete|validate [--folder <mappa>] ...");
    const std::string command = options->words[0];
    // Only these three commands lock the registers; list, show and validate read them without the
    // lock.
    const bool changes = command == "add" || command == "set" || command == "delete";
    Registers registers(options->folder);
    if (auto refused = openRegisters(registers, changes)) return *refused;
    MasterData& data = registers.data;

    std::optional<std::size_t> index;
    // The key is looked up for every command that needs one before dispatching, so a missing
    // taxpayer is refused with 1 even for show.
    if (command == "show" || command == "set" || command == "delete") {
        if (options->words.size() < 2) return usage("taxpayer show|set|delete <kulcs> ...");
        index = taxpayerIndex(data, options->words[1]);
        if (!index) return refuse(text::W("Nincs ilyen adózó: ") + options->words[1]);
    }
    if (command == "list") {
        for (std::size_t i = 0; i < data.taxpayers().size(); ++i)
            printLine(data.taxpayers()[i].key() + '\t' + data.taxpayers()[i].nev);
        return 0;
    }
    if (command == "show") {
        for (const auto& [key, value] : shell::taxpayerFields(data.taxpayers()[*index]))
            printLine(key + '=' + value);
        return 0;
    }
    if (command == "delete") {
        // The record is removed first and the register is saved only if that succeeded; a failed
        // delete returns its code without saving.
        if (const int failed = written(data.deleteTaxpayer(*index))) return failed;
        return written(data.saveTaxpayers());
    }
    if (command != "add" && command != "set" && command != "validate")
        return usage("taxpayer list|show|add|set|delete|validate");

    // For set the stored record is the starting point and only the named fields change; for add
    // and validate every field starts empty. validate never looks up a key, so it always checks
    // the values as a new taxpayer.
    shell::TTorzsAdat taxpayer = index ? data.taxpayers()[*index] : shell::TTorzsAdat{};
    for (const auto& [name, value] : options->values)
        if (!shell::setTaxpayerField(taxpayer, name, value)) return unknownField(name);
    // Normalisation runs before validation, so the checks see the values as they would be stored.
    taxpayer = shell::normalised(taxpayer);
    shell::TaxpayerCheck check;
    check.generalMode = options->generalMode;
    check.others = &data.taxpayers();
    check.editedIndex = index;
    check.taxIdentifierAccepted = options->acceptTaxIdentifier;
    if (const auto found = shell::validateTaxpayer(taxpayer, check))
        return refuse(found->message, found->field);
    if (command == "validate") {
        printLine("rendben");
        return 0;
    }
    std::vector<shell::TTelephelyTorzsAdat> sites;
    // For set the taxpayer's existing sites are passed on to the store; for add the list is empty.
    if (index) sites = data.sitesOf(data.taxpayers()[*index]);
    if (const int failed = written(data.storeTaxpayer(taxpayer, index, sites))) return failed;
    return written(data.saveTaxpayers());
}

int siteVerb(const Args& args) {
    std::optional<Options> options = parse(args);
    if (!options) return 1;
    if (options->words.size() < 2)
        return usage("site list|add|delete <kulcs> ... [--folder <mappa>]");
    const std::string command = options->words[0];
    Registers registers(options->folder);
    // Every command except list takes the lock, including ones that are refused later as unknown.
    if (auto refused = openRegisters(registers, command != "list")) return *refused;
    MasterData& data = registers.data;
    const std::optional<std::size_t> index = taxpayerIndex(data, options->words[1]);
    if (!index) return refuse(text::W("Nincs ilyen adózó: ") + options->words[1]);
    const shell::TTorzsAdat taxpayer = data.taxpayers()[*index];
    // A copy of the taxpayer's sites; the changes below are made to this copy and written as a
    // whole by storeTaxpayer.
    std::vector<shell::TTelephelyTorzsAdat> panels = data.sitesOf(taxpayer);

    if (command == "list") {
        for (const shell::TTelephelyTorzsAdat& site : panels)
            printLine(site.SiteNumber + '\t' + site.azonosito + '\t' + site.cim.irszam + ' ' +
                      site.cim.varos);
        return 0;
    }
    if (command == "add") {
        shell::TTelephelyTorzsAdat site;
        for (const auto& [name, value] : options->values)
            if (!shell::setSiteField(site, name, value)) return unknownField(name);
        panels.push_back(site);
    } else if (command == "delete" && options->words.size() == 3) {
        // Removes every site whose number matches; when none matches the list stays as it was and
        // is still validated and stored.
        std::erase_if(panels,
                      [&](const auto& site) { return site.SiteNumber == options->words[2]; });
    } else {
        return usage("site list|add|delete <kulcs> [<telephely száma>]");
    }
    // The whole list is checked after the change, not only the added site.
    if (const auto found = shell::validateSites(panels))
        return refuse(found->message, found->field);
    // Only storeTaxpayer is called here, with the unchanged taxpayer record and the new site list.
    return written(data.storeTaxpayer(taxpayer, index, panels));
}

int adviserVerb(const Args& args) {
    std::optional<Options> options = parse(args);
    if (!options) return 1;
    if (options->words.empty()) return usage("adviser list|add|set|delete [--folder <mappa>] ...");
    const std::string command = options->words[0];
    Registers registers(options->folder);
    // Every command except list takes the lock.
    if (auto refused = openRegisters(registers, command != "list")) return *refused;
    MasterData& data = registers.data;
    auto& advisers = data.advisers();

    if (command == "list") {
        for (const shell::TAdoTanacsado& adviser : advisers)
            printLine(adviser.azonosito + '\t' + adviser.neve + '\t' + adviser.bizonyitvany);
        return 0;
    }
    std::optional<std::size_t> index;
    if (command == "set" || command == "delete") {
        if (options->words.size() < 2) return usage("adviser set|delete <azonosító> ...");
        index = adviserIndex(data, options->words[1]);
        if (!index) return refuse(text::W("Nincs ilyen adótanácsadó: ") + options->words[1]);
    }
    // Deletion is made in the loaded list and saved with no validation step.
    if (command == "delete") {
        advisers.erase(advisers.begin() + static_cast<std::ptrdiff_t>(*index));
        return written(data.saveAdvisers());
    }
    if (command != "add" && command != "set") return usage("adviser list|add|set|delete");
    shell::TAdoTanacsado adviser = index ? advisers[*index] : shell::TAdoTanacsado{};
    for (const auto& [name, value] : options->values) {
        // Only these three names can be set; any other name refuses the whole command before
        // anything is changed.
        std::string* field = name == "neve"           ? &adviser.neve
                             : name == "azonosito"    ? &adviser.azonosito
                             : name == "bizonyitvany" ? &adviser.bizonyitvany
                                                      : nullptr;
        if (field == nullptr) return unknownField(name);
        *field = value;
    }
    adviser = shell::normalised(adviser);
    // The index is passed along with the list, so the edited adviser is known to the check. For
    // set the identifier itself may change.
    if (const auto found = shell::validateAdviser(adviser, advisers, index))
        return refuse(found->message, found->field);
    if (index)
        advisers[*index] = adviser;
    else
        advisers.push_back(adviser);
    return written(data.saveAdvisers());
}

// Each of these pairs a verb's name and its usage line with its handler.
const RegisterVerb kTaxpayer{{"taxpayer",
                              "taxpayer list|show|add|set|delete|validate [--folder <mappa>] ...",
                              taxpayerVerb}};
const RegisterVerb kSite{{"site", "site list|add|delete <kulcs> ... [--folder <mappa>]", siteVerb}};
const RegisterVerb kAdviser{
    {"adviser", "adviser list|add|set|delete [--folder <mappa>] ...", adviserVerb}};

}  // namespace
}  // namespace zeno::tool
