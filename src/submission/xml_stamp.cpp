#include "submission/xml_stamp.h"

#include <unistd.h>

#include <optional>

#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "submission/form_families.h"
#include "submission/xml_check.h"
#include "submission/xml_check_scan.h"

namespace zeno::submission {
namespace {

using text::W;

// Bytes buffered before they are handed to the file: 1 MiB.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;
// A SHA-1 digest as hexadecimal digits.
constexpr std::size_t kDigestDigits = 40;

// The rewritten file: what is hashed and what is written differ only in the hash slot.
class StampWriter {
  public:
    explicit StampWriter(files::AtomicFile& file) : file_(file) {}

    bool line(std::string_view text) {
        pending_.append(text);
        pending_ += "\r\n";
        // Hashes only the text just appended plus its CR LF, which is the tail of pending_;
        // earlier buffered bytes were hashed by earlier calls.
        digest_.update(std::string_view(pending_).substr(pending_.size() - text.size() - 2));
        // Flushes only once the buffer reaches kFlushSize; below that, the short circuit returns
        // true.
        return pending_.size() < kFlushSize || flush();
    }
    // The hash line: the placeholder hashed, a slot of 40 characters written.
    bool hashLine() {
        const std::string hashed = "    <hash>" + std::string(kStampPlaceholder) + "</hash>\r\n";
        digest_.update(hashed);
        pending_ += "    <hash>";
        // The absolute file offset of the digits: bytes already flushed plus bytes pending before
        // them. For example, 100 bytes flushed and 30 pending after "    <hash>" gives 130.
        slot_ = written_ + pending_.size();
        pending_ += std::string(kDigestDigits, '0') + "</hash>\r\n";
        return true;
    }
    bool flush() {
        // written_ counts every byte handed to the file, so the offsets taken by hashLine stay
        // absolute.
        written_ += pending_.size();
        const bool ok = file_.write(pending_, &error);
        pending_.clear();
        return ok;
    }
    // Fills the slot with the digest; the file is complete afterwards.
    std::optional<std::string> finish() {
        // The zeros must be in the file before pwrite can overwrite them, so everything pending
        // goes out first.
        if (!flush()) return std::nullopt;
        std::string hex = text::toUpper(checksum::toHex(digest_.finish()));
        // pwrite writes at the absolute offset of the slot, without moving the descriptor's
        // position.
        if (::pwrite(file_.descriptor(), hex.data(), hex.size(), static_cast<off_t>(slot_)) !=
            static_cast<ssize_t>(hex.size())) {
            error = W("Nem sikerült írni a zanzát.");
            return std::nullopt;
        }
        return hex;
    }
    std::string error;

  private:
    files::AtomicFile& file_;
    checksum::Sha1 digest_;
    std::string pending_;
    std::size_t written_ = 0;
    std::size_t slot_ = 0;
};

}  // namespace

int stampErrorCount(const XmlCheckResult& check, bool generalMode) {
    // General-organisation mode takes precedence over the family test; the family test in turn
    // takes precedence over the plain error-line count.
    if (generalMode) return check.lastInstanceLines;
    if (familyOf(check.mainFormId) != nullptr) return check.erroneous;
    return check.errorLines;
}

ReadValue<std::string> StampXmlFile(const std::filesystem::path& file, int errorCount,
                                    const std::string& programVersion) {
    using Result = ReadValue<std::string>;
    XmlLineReader reader(file);
    if (!reader.isOpen())
        return Result::failure(W("A(z) ") + files::textFromPath(file) + W(" file nem található !"));
    std::string error;
    std::optional<files::AtomicFile> target = files::AtomicFile::create(file, &error);
    if (!target) return Result::failure(error);
    StampWriter out(*target);
    const Result malformed = Result::failure(W("XML file formai hiba!"));
    std::string line;
    const auto next = [&] { return reader.next(line) == XmlLineReader::Read::Line; };
    for (int i = 0; i < 2; ++i) {
        if (!next()) return malformed;
        if (!out.line(line)) return Result::failure(out.error);
    }
    if (!next()) return malformed;
    const bool oldBlock = line.find("<zeno>") != std::string::npos;
    if (oldBlock) {
        while (line.find("</zeno>") == std::string::npos) {
            if (!next()) return malformed;
        }
    }
    bool ok = out.line("  <zeno>") &&
              out.line("    <hibakszama>" + num::formatInt(errorCount) + "</hibakszama>") &&
              out.hashLine() &&
              out.line("    <programverzio>" + programVersion + "</programverzio>") &&
              out.line("  </zeno>") && (oldBlock || out.line(line));
    // Copies the remaining lines up to End. A too-long line returns malformed before the commit,
    // so the original is not replaced.
    for (XmlLineReader::Read read; ok && (read = reader.next(line)) != XmlLineReader::Read::End;) {
        if (read == XmlLineReader::Read::TooLong) return malformed;
        ok = out.line(line);
    }
    if (!ok) return Result::failure(out.error);
    std::optional<std::string> digest = out.finish();
    if (!digest) return Result::failure(out.error);
    // Until this commit the original file is not replaced; every earlier return leaves it as it
    // was.
    if (!target->commit(true, &error)) return Result::failure(error);
    return Result::success(*digest);
}

}  // namespace zeno::submission
