/*
 * Turns a recovery image into bytes and back, finds the images left in the per-user recovery
 * folder, and writes and removes the image of one open form. recoveryBytes writes the header lines
 * in a fixed order, and parse reads them back in that same order through HeaderReader, which
 * throws Damaged on any mismatch; readRecoveryImage turns that into a failure message.
 * listRecoveryImages reads every ".zrec" file and asks whether the lock beside it is held, and
 * recoveryOffers keeps only the whole images whose owner has ended. RecoveryWriter takes a free
 * name and its lock on the first write and keeps both until remove.
 */
#include "shell/recovery_image.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"

namespace zeno::shell {

namespace {

namespace fs = std::filesystem;

// Compared against the whole first line, so any other text there makes the file damaged.
constexpr std::string_view kMagic = "ZENO-HELYREALLITAS 1";
// A recovery image is a data file and its header: the data-file reader's own cap holds.
constexpr std::size_t kMaxRecoveryBytes = 256u * 1024 * 1024;

// Eight lowercase hex digits, zero-padded on the left: 0x1A gives "1a", then six zeros in front
// make "0000001a".
std::string hex32(std::uint32_t value) {
    char buffer[9] = {};
    const auto [end, ec] = std::to_chars(buffer, buffer + 8, value, 16);
    return std::string(8 - static_cast<std::size_t>(end - buffer), '0') + std::string(buffer, end);
}

// Accepts only the whole text as a number: an empty text, a sign, trailing characters or a value
// beyond 64 bits give nullopt.
std::optional<std::uint64_t> number(std::string_view text, int base) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The lock sits beside the image under the same stem, e.g. "AB12-4242-1.zrec" has the lock
// "AB12-4242-1.lck".
fs::path lockPathOfImage(const fs::path& file) {
    fs::path lock = file;
    lock.replace_extension(".lck");
    return lock;
}

// Thrown anywhere inside parse and caught only in readRecoveryImage.
struct Damaged {};

// The form identifier as a part of a file name: letters and digits of ASCII only.
std::string plainName(const std::string& formId) {
    // Bytes of 0x80 and above are dropped before isalnum, so Windows-1250 letters never reach the
    // file name; "AB-12" gives "AB12", and a name with nothing left becomes "form".
    std::string name;
    for (const char c : formId) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && std::isalnum(u)) name += c;
    }
    return name.empty() ? std::string("form") : name;
}

// The header's lines in their order, "key=value" each; the image follows the empty line.
class HeaderReader {
  public:
    explicit HeaderReader(std::string_view bytes) : rest_(bytes) {}
    // Consumes one CR LF terminated line; a header that ends without CR LF is damaged.
    std::string_view line() {
        const std::size_t end = rest_.find("\r\n");
        if (end == std::string_view::npos) throw Damaged{};
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 2);
        return line;
    }
    std::string_view value(std::string_view key) {
        const std::string_view l = line();
        // The line must start with the key followed directly by '='; a line that is only the key,
        // or is shorter than it, is refused.
        if (l.size() <= key.size() || l.substr(0, key.size()) != key || l[key.size()] != '=')
            throw Damaged{};
        return l.substr(key.size() + 1);
    }
    std::uint64_t number(std::string_view key, int base) {
        const auto read = shell::number(value(key), base);
        if (!read) throw Damaged{};
        return *read;
    }
    std::string_view rest() const { return rest_; }

  private:
    std::string_view rest_;
};

// Reads the fields in exactly the order recoveryBytes writes them, so adding or moving a header
// line means changing both functions together.
RecoveryImage parse(std::string_view bytes) {
    HeaderReader header(bytes);
    if (header.line() != kMagic) throw Damaged{};
    RecoveryImage image;
    image.formId = std::string(header.value("FormId"));
    image.templateFile = fs::path(std::string(header.value("Template")));
    image.templateCrc = static_cast<std::uint32_t>(header.number("TemplateCrc", 16));
    const std::string_view dataFile = header.line();
    // DataFile is checked by its prefix here rather than through value().
    if (dataFile.substr(0, 9) != "DataFile=") throw Damaged{};
    image.dataFile = fs::path(std::string(dataFile.substr(9)));
    image.time = std::string(header.value("Time"));
    const std::string_view version = header.line();
    if (version.substr(0, 15) != "ProgramVersion=") throw Damaged{};
    image.programVersion = std::string(version.substr(15));
    const std::uint64_t size = header.number("ImageSize", 10);
    const std::uint64_t crc = header.number("ImageCrc", 16);
    // The empty line ends the header; everything after it is the image.
    if (!header.line().empty()) throw Damaged{};
    // The stored length and CRC must both match the rest of the file, so a cut file or extra bytes
    // are refused. A stored CRC above 32 bits never matches.
    if (header.rest().size() != size || checksum::crc32(header.rest()) != crc) throw Damaged{};
    image.image = std::string(header.rest());
    return image;
}

}  // namespace

std::string recoveryBytes(const RecoveryImage& image) {
    std::string out;
    // The extra 512 bytes leave room for the header lines, so that most images need a single
    // allocation.
    out.reserve(image.image.size() + 512);
    const auto line = [&out](std::string_view key, std::string_view value) {
        out.append(key).append("=").append(value).append("\r\n");
    };
    out.append(kMagic).append("\r\n");
    line("FormId", image.formId);
    line("Template", image.templateFile.string());
    line("TemplateCrc", hex32(image.templateCrc));
    line("DataFile", image.dataFile.string());
    line("Time", image.time);
    line("ProgramVersion", image.programVersion);
    line("ImageSize", std::to_string(image.image.size()));
    line("ImageCrc", hex32(checksum::crc32(image.image)));
    out.append("\r\n").append(image.image);
    return out;
}

ReadValue<RecoveryImage> readRecoveryImage(const fs::path& file) {
    // Read with the same size cap as a data file, so a larger file fails here before it is parsed.
    const ReadValue<std::string> bytes = files::readFile(file, kMaxRecoveryBytes);
    if (!bytes.ok) return ReadValue<RecoveryImage>::failure(bytes.message);
    try {
        return ReadValue<RecoveryImage>::success(parse(bytes.value));
    } catch (const Damaged&) {
        // Every header or checksum mismatch gives this one message with the file's path.
        return ReadValue<RecoveryImage>::failure(text::W("A helyreállítási állomány sérült: ") +
                                                 files::textFromPath(file));
    }
}

fs::path recoveryFolder(const SystemContext& system) {
    const std::string state = system.environment("XDG_STATE_HOME");
    // An empty or unset XDG_STATE_HOME falls back to HOME/.local/state.
    const fs::path base =
        !state.empty() ? fs::path(state) : fs::path(system.environment("HOME")) / ".local/state";
    return base / "zeno" / "recovery";
}

std::optional<std::uint32_t> templateCrc(const fs::path& templateFile) {
    const ReadValue<std::string> bytes = files::readFile(templateFile);
    if (!bytes.ok) return std::nullopt;
    return checksum::crc32(bytes.value);
}

std::string recoveryRefusal(const RecoveryImage& image) {
    const std::string form = image.formId;
    const std::optional<std::uint32_t> crc = templateCrc(image.templateFile);
    // A template that cannot be read is treated the same as a missing one.
    if (!crc) {
        return text::W("A(z) ") + form + text::W(" nyomtatvány sablonja nem található (") +
               files::textFromPath(image.templateFile) +
               text::W(
                   "), ezért a helyreállítás nem lehetséges. A helyreállítási állomány "
                   "megmarad.");
    }
    if (*crc != image.templateCrc) {
        return text::W("A(z) ") + form +
               text::W(" nyomtatvány sablonja megváltozott a helyreállítási állomány írása óta (") +
               files::textFromPath(image.templateFile) +
               text::W(
                   "), ezért a helyreállítás nem lehetséges. A helyreállítási állomány "
                   "megmarad.");
    }
    // An empty text means the image may be loaded.
    return {};
}

std::vector<RecoveryEntry> listRecoveryImages(const fs::path& folder) {
    std::vector<RecoveryEntry> entries;
    std::error_code ec;
    // The error_code stops the loop at the first error, so a missing or unreadable folder yields
    // no entries instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.extension() != kRecoveryExtension || !it->is_regular_file(ec)) continue;
        RecoveryEntry entry;
        entry.file = file;
        entry.read = readRecoveryImage(file);
        // An image whose lock is held is still listed, but recoveryOffers skips it.
        entry.ownerAlive = LockFile::holderOf(lockPathOfImage(file)).has_value();
        entries.push_back(std::move(entry));
    }
    // Sorted by path, because directory order is not fixed and the images are offered in this
    // order.
    std::sort(entries.begin(), entries.end(),
              [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.file < b.file; });
    return entries;
}

std::vector<RecoveryEntry> recoveryOffers(const fs::path& folder,
                                          const std::optional<fs::path>& dataFile) {
    std::vector<RecoveryEntry> offers;
    for (RecoveryEntry& entry : listRecoveryImages(folder)) {
        // Damaged images and images whose owner still runs are never offered.
        if (!entry.read.ok || entry.ownerAlive) continue;
        if (dataFile) {
            std::error_code ec;
            const fs::path& own = entry.read.value.dataFile;
            // fs::equivalent compares the actual files, so two different spellings of one path
            // match; if either file is missing it sets ec and returns false, and the image is
            // skipped.
            if (own.empty() || !fs::equivalent(own, *dataFile, ec)) continue;
        }
        offers.push_back(std::move(entry));
    }
    return offers;
}

MessageBoxContent recoveryQuestion(const RecoveryImage& image) {
    const std::string dataFile = image.dataFile.empty()
                                     ? text::W("nincs (a nyomtatványt még nem mentették)")
                                     : files::textFromPath(image.dataFile);
    MessageBoxContent content = messageBox(
        text::W("Kérdés"),
        text::W("A(z) ") + image.formId +
            text::W(" nyomtatvány el nem mentett adatai helyreállíthatók.\rAdatállomány: ") +
            dataFile + text::W("\rIdőpont: ") + image.time +
            text::W("\rKívánja helyreállítani az adatokat?"),
        MessageIcon::Confirmation, {MessageButton::Yes, MessageButton::No, MessageButton::Cancel});
    // These texts replace the labels of Yes, No and Cancel in that order, and recoveryChoice maps
    // them back.
    content.buttonTexts = {text::W("Helyreállítás"), text::W("Elvetés"), text::W("Később")};
    return content;
}

RecoveryChoice recoveryChoice(MessageButton pressed) {
    if (pressed == MessageButton::Yes) return RecoveryChoice::Restore;
    if (pressed == MessageButton::No) return RecoveryChoice::Discard;
    // Any button other than Yes or No, or a box closed some other way, counts as Later.
    return RecoveryChoice::Later;
}

bool removeRecoveryImage(const fs::path& file) {
    const fs::path lockPath = lockPathOfImage(file);
    // Taking the lock proves its owner has ended and keeps a new owner out while it goes.
    LockHolder me{"", "", static_cast<long>(::getpid())};
    // acquire fails while a live process holds the lock, and the image then stays.
    std::optional<LockFile> lock = LockFile::acquire(lockPath, me);
    if (!lock) return false;
    std::error_code ec;
    fs::remove(file, ec);
    // Removing a file that is already gone sets no error, so it also counts as removed.
    const bool removed = !ec;
    lock->release();  // deletes the lock file
    return removed;
}

bool RecoveryWriter::write(const RecoveryImage& image, std::string* error) {
    std::error_code ec;
    // The name and the lock are chosen only on the first write; later writes go straight to the
    // same file_.
    if (!lock_) {
        // The images hold the taxpayer's data: the folder is the user's alone.
        fs::create_directories(folder_, ec);
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
        const LockHolder me{system_.userName(), system_.hostName(), static_cast<long>(::getpid())};
        // A free name: neither an image nor a lock of that name (an image left behind by an
        // ended process of the same number stays for its own recovery).
        for (int n = 1; n < 1000 && !lock_; ++n) {
            const fs::path candidate =
                folder_ / (plainName(image.formId) + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(n) + kRecoveryExtension);
            // A name is skipped while either the image or its lock exists, so an image left behind
            // by an ended process with the same id is never overwritten.
            if (fs::exists(candidate, ec) || fs::exists(lockPathOfImage(candidate), ec)) continue;
            lock_ = LockFile::acquire(lockPathOfImage(candidate), me, nullptr, error);
            if (lock_) file_ = candidate;
        }
        if (!lock_) {
            // An error set by a failed acquire is kept; the generic text is used only when nothing
            // more specific was reported.
            if (error != nullptr && error->empty())
                *error = text::W("Nincs szabad név a helyreállítási mappában: ") +
                         files::textFromPath(folder_);
            return false;
        }
    }
    // Written atomically, so a failed write leaves the previous image whole.
    return files::writeFileAtomic(file_, recoveryBytes(image), error);
}

void RecoveryWriter::remove() {
    // Does nothing before the first successful write.
    if (!lock_) return;
    std::error_code ec;
    fs::remove(file_, ec);
    lock_->release();
    lock_.reset();
    // Clearing the name makes the next write pick a fresh name and a new lock.
    file_.clear();
}

}  // namespace zeno::shell
