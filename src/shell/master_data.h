// The taxpayer, site and tax-adviser registers (torzs.dtt, thely.dtt, atan.dtt in the program
// folder): the records, their byte-exact files (Windows-1250, CR LF, written whole through an
// atomic replace), the checks a record passes before it is stored, and the lock (torzs.lck)
// that keeps a second instance from writing at the same time. No Qt: the dialogs, the new-form
// fill and zenotool share this code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lock_file.h"
#include "platform/read_result.h"

namespace zeno {
class IniFile;
}

namespace zeno::shell {

// One postal address: the nine items of a seat, mailing or site address.
struct TCim {
    std::string irszam, varos, utca, kozt, hazszam, epulet, lepcsohaz, emelet, ajto;
};

// One taxpayer. Kind (`tipus`): 0 company, 1 sole trader, 2 private individual.
struct TTorzsAdat {
    int tipus = 0;
    int atipus = 0;  // submission kind: carried unchanged from the file
    std::string nev, vnev, knev;
    TCim cim;         // seat or permanent address
    TCim levelezesi;  // mailing address (irszam1 … ajto1)
    std::string adoszam, adoazonosito, ugyi, ugyitel, szamlaszam, bankneve;
    std::string homebank;  // bank program names, each followed by the byte 0xFF
    std::string vpid, regisztraciosSzam, engedelyszam, bejelentoadoazon;

    // The tax identifier for kind 2, otherwise the tax number.
    std::string key() const;
    // Whether a site's owner key names this taxpayer: its tax number or its tax identifier,
    // non-empty values only.
    bool owns(std::string_view ownerKey) const;
};

// One site of a taxpayer.
struct TTelephelyTorzsAdat {
    std::string OwnerKey;
    std::string SiteNumber;  // a positive integer as text, unique within the owner
    std::string azonosito;   // "telephely azonosito", at most 13 characters
    TCim cim;
};

struct TAdoTanacsado {
    std::string neve, azonosito, bizonyitvany;
};

// The fields by their file keys ("tipus", "atipus", "nev", … "bejelentoadoazon"), in the file's
// order, for tools that name them; setting an unknown key answers false.
std::vector<std::pair<std::string, std::string>> taxpayerFields(const TTorzsAdat& taxpayer);
bool setTaxpayerField(TTorzsAdat& taxpayer, std::string_view key, const std::string& value);
// The same for a site: "telephely azonosito" and the nine address keys.
bool setSiteField(TTelephelyTorzsAdat& site, std::string_view key, const std::string& value);

// The file names in the program folder.
inline constexpr const char* kTaxpayerFile = "torzs.dtt";
inline constexpr const char* kSiteFile = "thely.dtt";
inline constexpr const char* kAdviserFile = "atan.dtt";
inline constexpr const char* kRegisterLockFile = "torzs.lck";

// The files' bytes. Taxpayers and advisers in list order; sites sorted by owner key + "§" +
// site identifier, each section named owner key + "=" + its position among the owner's sites.
std::string taxpayerFileBytes(const std::vector<TTorzsAdat>& taxpayers);
std::string siteFileBytes(const std::vector<TTelephelyTorzsAdat>& sites);
std::string adviserFileBytes(const std::vector<TAdoTanacsado>& advisers);

// Records of parsed files, in file order (sites sorted); repeated keys keep every record.
std::vector<TTorzsAdat> taxpayersFrom(const IniFile& ini);
std::vector<TTelephelyTorzsAdat> sitesFrom(const IniFile& ini);
std::vector<TAdoTanacsado> advisersFrom(const IniFile& ini);

// Sorts sites by owner key + "§" + site identifier, byte by byte, keeping equal ones in order.
void sortSites(std::vector<TTelephelyTorzsAdat>& sites);

// A refused store: the message, the field to focus (the record's file key name, e.g. "vnev";
// for a site "telephely azonosito" with `site` its panel index), and whether it is a question
// ("Igen" returns to the field, "Nem" accepts the value and the checks go on).
struct ValidationIssue {
    enum Kind { Error, Question };
    std::string message;
    std::string field;
    Kind kind = Error;
    int site = -1;
};

struct TaxpayerCheck {
    bool generalMode = false;
    // The taxpayers already stored, and the edited one's index among them (none for a new one).
    const std::vector<TTorzsAdat>* others = nullptr;
    std::optional<std::size_t> editedIndex;
    // The tax-identifier question was answered "Nem": the value stands.
    bool taxIdentifierAccepted = false;
};

// The checks of "&Ok" in their order; nothing when the taxpayer can be stored. The record holds
// the values as stored (see normalised()).
std::optional<ValidationIssue> validateTaxpayer(const TTorzsAdat& taxpayer,
                                                const TaxpayerCheck& check);
// The site panels of one taxpayer, in panel order.
std::optional<ValidationIssue> validateSites(const std::vector<TTelephelyTorzsAdat>& panels);
// Name and identifier not empty, no other adviser with the identifier (new or modified).
std::optional<ValidationIssue> validateAdviser(const TAdoTanacsado& adviser,
                                               const std::vector<TAdoTanacsado>& advisers,
                                               std::optional<std::size_t> editedIndex);

// The record as stored: every text trimmed of blanks, `nev` of kinds 1 and 2 made of the two
// names, the number hidden for the kind emptied, the empty masks emptied.
TTorzsAdat normalised(TTorzsAdat taxpayer);
TAdoTanacsado normalised(TAdoTanacsado adviser);  // trimmed

// The three registers of one program folder, read when the main window is made and held for
// the run. A file changed on disk since it was read is read again by refresh(). A register file
// that exists but cannot be read is never written over: the first write moves it aside to
// "<name>.hibas" (never replacing one) and says so in `notice`.
class MasterData {
  public:
    explicit MasterData(std::filesystem::path folder);

    struct LoadResult : ReadResult {
        std::vector<std::string> messages;  // one per unreadable file, as the user is shown
    };
    LoadResult load();
    // Reads again what changed on disk since it was read; the messages of unreadable files.
    LoadResult refresh();

    std::vector<TTorzsAdat>& taxpayers() { return taxpayers_; }
    const std::vector<TTorzsAdat>& taxpayers() const { return taxpayers_; }
    std::vector<TTelephelyTorzsAdat>& sites() { return sites_; }
    const std::vector<TTelephelyTorzsAdat>& sites() const { return sites_; }
    std::vector<TAdoTanacsado>& advisers() { return advisers_; }
    const std::vector<TAdoTanacsado>& advisers() const { return advisers_; }

    // The sites of a taxpayer, sorted.
    std::vector<TTelephelyTorzsAdat> sitesOf(const TTorzsAdat& taxpayer) const;
    // Whether the taxpayer a data file names (its tax number "12345678-1-12" or its tax
    // identifier) is recorded with the electronic submission kind (atipus 2).
    bool electronicTaxpayer(std::string_view key) const;

    struct WriteResult : ReadResult {
        std::string notice;  // a damaged file moved aside before the write
    };
    WriteResult saveTaxpayers();
    WriteResult saveSites();
    WriteResult saveAdvisers();

    // Stores a checked taxpayer with its site panels: the sites of the old key move to the new
    // one, the panels replace the taxpayer's sites, thely.dtt is written; then the taxpayer is
    // added (nullopt) or replaces the edited one. torzs.dtt is not written here.
    WriteResult storeTaxpayer(const TTorzsAdat& taxpayer, std::optional<std::size_t> editedIndex,
                              std::vector<TTelephelyTorzsAdat> panels);
    // Removes the taxpayer and its sites; thely.dtt is written at once.
    WriteResult deleteTaxpayer(std::size_t index);

    const std::filesystem::path& folder() const { return folder_; }

  private:
    struct FileState {
        std::filesystem::path path;
        bool damaged = false;  // exists, could not be read: move aside before writing
        std::optional<std::filesystem::file_time_type> stamp;
        std::uintmax_t size = 0;
    };
    LoadResult read(bool all);
    bool readFile(FileState& state, IniFile& ini, std::vector<std::string>& messages);
    WriteResult write(FileState& state, const std::string& bytes);
    static bool changed(const FileState& state);

    std::filesystem::path folder_;
    FileState taxpayerFile_, siteFile_, adviserFile_;
    std::vector<TTorzsAdat> taxpayers_;
    std::vector<TTelephelyTorzsAdat> sites_;
    std::vector<TAdoTanacsado> advisers_;
};

// The lock held while a register dialog is open or a register is written. A refusal carries
// "A törzsadatok nem módosíthatók, mert " + user + " használja !!!".
struct RegisterLock : ReadResult {
    std::optional<LockFile> lock;
};
RegisterLock lockRegisters(const std::filesystem::path& folder, const LockHolder& holder);

}  // namespace zeno::shell
