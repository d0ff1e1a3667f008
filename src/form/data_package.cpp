/*
 * Writes and reads data packages. buildPackage appends the data image, the template bytes and the
 * two sizes; splitPackage reads the sizes back from the last 16 bytes and checks them before
 * cutting the bytes into two views. checkPackage and readPackage first read the whole file through
 * readWhole, and readPackageImage then loads the template part before the data part. The views in
 * PackageParts point into the bytes passed in, so those bytes must stay alive while the parts are
 * used.
 */
#include "form/data_package.h"

#include <cstdint>
#include <system_error>

#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::form {

namespace {

namespace fs = std::filesystem;

// A package holds two parts below 4 GiB each; the reader takes files up to 1 GiB.
constexpr std::size_t kMaxPackage = 1024u * 1024 * 1024;

// Lowest byte first: 0x0102 is written as 02 01 followed by six zero bytes.
void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The inverse of putU64: byte 7 is shifted in first, so byte 0 ends lowest. The caller passes at
// least 8 bytes, and nothing is checked here.
std::uint64_t getU64(std::string_view bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

PackageResult failure(std::string_view utf8) {
    return {false, text::W(utf8)};
}

PackageResult readWhole(const fs::path& file, std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return failure("A file nem található!");
    ReadValue<std::string> read = files::readFile(file, kMaxPackage);
    if (!read.ok) return failure("Hibás file formátuma!");
    bytes = std::move(read.value);
    return {true, {}};
}

}  // namespace

std::string buildPackage(std::string_view dataImage, std::string_view templateBytes) {
    std::string out;
    out.reserve(dataImage.size() + templateBytes.size() + kPackageTrailer);
    out += dataImage;
    out += templateBytes;
    putU64(out, dataImage.size());
    putU64(out, templateBytes.size());
    return out;
}

PackageResult splitPackage(std::string_view bytes, PackageParts& parts) {
    if (bytes.size() < kPackageTrailer) return failure("Helytelen file formátum!");
    const std::uint64_t dataSize = getU64(bytes.substr(bytes.size() - 16, 8));
    const std::uint64_t templateSize = getU64(bytes.substr(bytes.size() - 8, 8));
    // Both sizes must fit in 32 bits, which also keeps the sum from overflowing. For example, a
    // 10-byte image and a 20-byte template make a 46-byte package.
    if ((dataSize >> 32) != 0 || (templateSize >> 32) != 0 ||
        dataSize + templateSize + kPackageTrailer != bytes.size()) {
        return failure("Helytelen file formátum!");
    }
    parts.data = bytes.substr(0, static_cast<std::size_t>(dataSize));
    parts.templateBytes =
        bytes.substr(static_cast<std::size_t>(dataSize), static_cast<std::size_t>(templateSize));
    return {true, {}};
}

PackageResult checkPackage(const fs::path& file) {
    std::string bytes;
    if (PackageResult read = readWhole(file, bytes); !read.ok) return read;
    PackageParts parts;
    return splitPackage(bytes, parts);
}

PackageResult readPackageImage(TNY& form, std::string_view bytes, DataFileExtras* extras) {
    PackageParts parts;
    if (PackageResult split = splitPackage(bytes, parts); !split.ok) return split;
    // A template without pages counts as a failed load, and Editable is cleared before the data
    // part is loaded.
    bool loaded = loadTemplate(form, parts.templateBytes).ok && !form.pages().empty();
    if (loaded) {
        form.Editable = false;
        loaded = loadDataImage(form, parts.data, extras).ok;
    }
    if (!loaded) {
        form.Clear();
        return failure("A file-on belül az adatok megsérültek!");
    }
    return {true, {}};
}

PackageResult readPackage(TNY& form, const fs::path& file, DataFileExtras* extras) {
    std::string bytes;
    if (PackageResult read = readWhole(file, bytes); !read.ok) return read;
    return readPackageImage(form, bytes, extras);
}

}  // namespace zeno::form
