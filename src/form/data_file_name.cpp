/*
 * Builds names for new data files. dataFileNamePrefix walks the mask digits to gather form values,
 * each followed by "_", then filters the result byte by byte to what a file name may hold.
 * timeCode packs the local date and time into the 32-bit file-date layout and appends the
 * milliseconds, both in base 36. newDataFileName joins prefix and code in the data folder and
 * tries again until no state extension of that base exists. Texts are Windows-1250 bytes
 * throughout, one byte per character.
 */
#include "form/data_file_name.h"

#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

#include "form/data_file.h"
#include "form/form_model.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::form {

namespace {

namespace fs = std::filesystem;

// A name on disk is at most 255 bytes; a Windows-1250 character takes at most 3 bytes of UTF-8,
// so 80 characters of prefix, 8 of time code and ".dat" always fit.
constexpr std::size_t kMaxPrefix = 80;
// The byte cap of the filtered taxpayer name, which is also its character cap in Windows-1250.
constexpr std::size_t kMaxNameLength = 20;
// With the 1 ms pause after each taken name, the search gives up only after at least about a
// second.
constexpr int kNameAttempts = 1000;

// Digits are put in front, so the most significant comes first; the do-while gives "0" for zero.
// Example: 37 gives "11" (37 % 36 = 1, then 1 % 36 = 1).
std::string base36(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value % 36]);
        value /= 36;
    } while (value != 0);
    return out;
}

// One byte of a name part as it may stand in a file name: "" drops it.
std::string nameByte(unsigned char byte) {
    static const std::string kToSpace = "*/:<>?\\\"|";
    if (kToSpace.find(static_cast<char>(byte)) != std::string::npos) return " ";
    // The codec answers U+FFFD for a byte Windows-1250 leaves undefined; such bytes and control
    // characters are dropped, not replaced.
    if (byte < 0x20 || byte == 0x7F || text::toUnicode(byte) == U'\uFFFD') return {};
    return std::string(1, static_cast<char>(byte));
}

}  // namespace

// The loop stops once 20 bytes are kept, so the cut counts kept characters, not input ones. The
// letter tables are one byte per letter, so a single char lookup finds a letter, and kTo[at] is
// the replacement at the same position in kFrom.
std::string filterTaxpayerName(std::string_view name) {
    static const std::string kKept = text::W("ÁÉÍÓÖÚÜáéíóöúü");
    static const std::string kFrom = text::W("ŐŰőű");
    static const std::string kTo = text::W("ÖÜöü");
    std::string out;
    for (const char c : name) {
        if (out.size() == kMaxNameLength) break;
        const bool plain =
            c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (plain || kKept.find(c) != std::string::npos) {
            out += c;
        } else if (const std::size_t at = kFrom.find(c); at != std::string::npos) {
            out += kTo[at];
        }
    }
    return out;
}

std::string dataFileNamePrefix(const TNY& form, std::string_view mask) {
    std::string prefix;
    // Adds a value and its "_" only when the value is not empty; digit '1' adds FormId without
    // this check.
    const auto part = [&prefix](const std::string& value) {
        if (!value.empty()) prefix += value + "_";
    };
    for (const char digit : mask) {
        switch (digit) {
            case '1':
                prefix += form.FormId + "_";
                break;
            case '2': {
                const std::string number = commonItemValue(form, "Adózó adószáma");
                part(number.empty() ? commonItemValue(form, "Adózó adóazonosító jele") : number);
                break;
            }
            case '3': {
                const std::string name = filterTaxpayerName(taxpayerName(form));
                // A name of spaces only is left out; a name with any other character keeps its
                // spaces.
                if (name.find_first_not_of(' ') != std::string::npos) prefix += name + "_";
                break;
            }
            case '4':
                part(commonItemValue(form, "Bevallási időszak kezdete"));
                break;
            case '5':
                part(commonItemValue(form, "Bevallási időszak vége"));
                break;
            default:
                break;
        }
    }
    std::string safe;
    // Filtering runs on the whole prefix once it is built, so form values and "_" separators pass
    // the same byte rules.
    for (const char c : prefix) safe += nameByte(static_cast<unsigned char>(c));
    // A leading "." would hide the file.
    safe.erase(0, safe.find_first_not_of('.'));
    // Cutting at 80 bytes may split the last part or drop its "_".
    return safe.substr(0, kMaxPrefix);
}

std::string timeCode(const LocalDateTime& when, int milliseconds) {
    // Year offset in 7 bits, month in 4, day in 5; the masks stop a field that is out of range
    // from spilling into the next one.
    const std::uint32_t date =
        static_cast<std::uint32_t>(((when.date.year - 1980) & 0x7F) << 9 |
                                   (when.date.month & 0x0F) << 5 | (when.date.day & 0x1F));
    // Hour 5 bits, minute 6, seconds halved into 5, so two times in the same two-second step pack
    // to the same value and differ only in the milliseconds.
    const std::uint32_t time =
        static_cast<std::uint32_t>((when.time.hour & 0x1F) << 11 | (when.time.minute & 0x3F) << 5 |
                                   ((when.time.second / 2) & 0x1F));
    // A packed value below 36^6 (2,176,782,336) gives six digits and a larger one gives seven; the
    // milliseconds give one digit below 36 and two above. With seven digits the cut to 8 drops the
    // last millisecond digit.
    const std::string code =
        base36(static_cast<std::uint64_t>(date) << 16 | time) +
        base36(static_cast<std::uint64_t>(milliseconds < 0 ? 0 : milliseconds));
    return code.substr(0, 8);
}

bool dataFileNameTaken(const fs::path& base) {
    // Every state extension is checked, not only ".dat", so a name used by a file in a later
    // submission state is not handed out again; a dangling link counts as taken.
    for (const char* extension : kStateExtensions) {
        std::error_code ec;
        fs::path candidate = base;
        candidate += extension;
        if (fs::exists(fs::symlink_status(candidate, ec))) return true;
    }
    return false;
}

std::optional<fs::path> newDataFileName(const TNY& form, std::string_view mask,
                                        const fs::path& dataDir, const SystemContext& system) {
    const std::string prefix = dataFileNamePrefix(form, mask);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // The clock is read on each attempt; now() gives only the milliseconds, localNow() the
        // date and time.
        const auto sinceEpoch = system.now().time_since_epoch();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
        // A clock that stands still (a fixed one in tests) still gives a new code each attempt.
        const int milliseconds = static_cast<int>((ms + attempt) % 1000);
        const fs::path base =
            dataDir / files::pathFromText(prefix + timeCode(system.localNow(), milliseconds));
        if (!dataFileNameTaken(base)) return base;
        // The pause lets a real clock move on before the next try.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

}  // namespace zeno::form
