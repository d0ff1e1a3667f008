// bzip2 compression (libbz2). Every decompression has an output cap given by the caller: a
// stream that would unpack to more fails as too large, so a small hostile input can never make
// us allocate without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/read_result.h"

namespace zeno::bzip2 {

// One bzip2 stream of `data`; blockSize100k 1..9 (9, the usual, unless a format says otherwise).
std::string compress(std::string_view data, int blockSize100k = 9);

// Called after each block read with the bytes done and the file's size; false cancels.
using CompressProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct CompressFileResult : ReadResult {
    bool cancelled = false;
};

// Packs a file into one bzip2 stream at `to`, reading it a block at a time; the bytes equal
// `bzip2 -N -c` for the same block size. Written through a temporary file: a failure or a
// cancel leaves no file and `to` as it was.
CompressFileResult compressFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                const CompressProgress& progress = {}, int blockSize100k = 9);

// Unpacks one bzip2 stream, or several written one after the other. Fails (nullopt, with a
// Windows-1250 reason in `error` and the library's error code in `libraryCode`) on damaged or
// truncated input, on bytes after the last stream that are not a stream, and when the output
// would exceed maxOutput bytes (code BZ_OUTBUFF_FULL, -8).
std::optional<std::string> decompress(std::string_view compressed, std::size_t maxOutput,
                                      std::string* error = nullptr, int* libraryCode = nullptr);

// Unpacks a compressed file into `to`, reading 16,384 bytes at a time and writing through a
// temporary file: on any failure `to` is left as it was.
bool decompressFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::uint64_t maxOutput, std::string* error = nullptr,
                    int* libraryCode = nullptr);

}  // namespace zeno::bzip2
