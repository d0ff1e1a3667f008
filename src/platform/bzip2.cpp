/*
 * Wraps libbz2 to compress and decompress whole buffers and files. Decoder and Encoder each own
 * one bz_stream. Each is fed input piece by piece and passes every chunk of output to a sink
 * callback. The buffer functions append the chunks to a string. The file functions read a
 * descriptor in blocks and write through an AtomicFile, committed only after all input was
 * processed without error. Decompression caps the total output and accepts several streams in a
 * row. Failures come back as a Windows-1250 text plus the library's code.
 */
#include "platform/bzip2.h"

#include <bzlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::bzip2 {

namespace {

// The output buffer of each feed call, on the stack.
constexpr std::size_t kOutputChunk = 64 * 1024;
// decompressFile's read block, on the stack.
constexpr std::size_t kFileBlock = 16384;
// compressFile's read block, a 1 MiB string on the heap.
constexpr std::size_t kCompressBlock = std::size_t{1} << 20;
// libbz2 counts input and output in unsigned int: feed it at most this much at a time.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

using Sink = std::function<bool(std::string_view)>;

// Unpacks bzip2 streams fed to it piece by piece, counting the output against the cap.
class Decoder {
  public:
    // The cap counts the output of all streams together, not per stream.
    explicit Decoder(std::uint64_t cap) : cap_(cap) {}
    // Releases the library state when a stream is still open, as after an error return from feed.
    ~Decoder() { endStream(); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // BZ_OK to go on, else the library's error code (BZ_OUTBUFF_FULL over the cap,
    // BZ_IO_ERROR when the sink refused the output).
    int feed(std::string_view input, const Sink& sink) {
        // The sink gets views into this buffer, valid only during its call, so it must copy what
        // it keeps.
        char out[kOutputChunk];
        while (!input.empty()) {
            // A fresh stream begins at the start and after each finished stream, which is how
            // several streams in a row are decoded.
            if (!active_) {
                stream_ = bz_stream{};
                if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) return BZ_MEM_ERROR;
                active_ = true;
            }
            // Example: a 3 GiB input goes to the library as three 1 GiB pieces, because avail_in
            // is unsigned.
            const std::size_t offered = std::min(input.size(), kMaxPiece);
            stream_.next_in = const_cast<char*>(input.data());
            stream_.avail_in = static_cast<unsigned>(offered);
            int rc = BZ_OK;
            do {
                stream_.next_out = out;
                stream_.avail_out = sizeof out;
                rc = BZ2_bzDecompress(&stream_);
                // Any other code is returned as it is. The stream stays open until finish or the
                // destructor.
                if (rc != BZ_OK && rc != BZ_STREAM_END) return rc;
                const std::size_t produced = sizeof out - stream_.avail_out;
                // total_ never exceeds cap_, so the subtraction cannot wrap. Example: cap 100,
                // total 90, produced 20 gives 20 > 10, and nothing of that chunk reaches the sink.
                if (produced > cap_ - total_) return BZ_OUTBUFF_FULL;
                total_ += produced;
                if (produced > 0 && !sink(std::string_view(out, produced))) return BZ_IO_ERROR;
            } while (rc != BZ_STREAM_END && (stream_.avail_in > 0 || stream_.avail_out == 0));
            // Only consumed bytes are dropped. After a stream end, the bytes left over start the
            // next stream.
            input.remove_prefix(offered - stream_.avail_in);
            if (rc == BZ_STREAM_END) {
                // What follows must be another whole stream.
                endStream();
                ++streams_;
            }
        }
        return BZ_OK;
    }

    // At the end of the input: BZ_OK when it ended with a whole stream.
    int finish() const { return active_ || streams_ == 0 ? BZ_UNEXPECTED_EOF : BZ_OK; }

  private:
    void endStream() {
        if (active_) BZ2_bzDecompressEnd(&stream_);
        active_ = false;
    }

    bz_stream stream_{};
    bool active_ = false;
    // The number of finished streams; finish needs at least one.
    int streams_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t cap_;
};

std::string failureText(int code, std::uint64_t cap) {
    if (code == BZ_OUTBUFF_FULL) {
        return text::W("A kibontott adat nagyobb a megengedettnél (") + std::to_string(cap) +
               text::W(" bájt)");
    }
    return text::W("Sérült bzip2 adat (hibakód ") + std::to_string(code) + ")";
}

// Always returns false, so callers can return its result directly. Either out pointer may be null.
bool fail(int code, std::string text, std::string* error, int* libraryCode) {
    if (error != nullptr) *error = std::move(text);
    if (libraryCode != nullptr) *libraryCode = code;
    return false;
}

// Packs bytes fed to it piece by piece into one bzip2 stream: the pieces' sizes do not change
// the output, so a file streamed through it equals the one-shot compression and `bzip2 -N`.
class Encoder {
  public:
    // Block sizes outside 1..9 throw invalid_argument, and a lack of memory throws bad_alloc.
    explicit Encoder(int blockSize100k) {
        const int rc = BZ2_bzCompressInit(&stream_, blockSize100k, 0, 0);
        if (rc == BZ_MEM_ERROR) throw std::bad_alloc();
        if (rc != BZ_OK) throw std::invalid_argument("bzip2: block size must be 1..9");
    }
    ~Encoder() { BZ2_bzCompressEnd(&stream_); }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // False when the sink refused the output.
    bool feed(std::string_view data, bool last, const Sink& sink) {
        char out[kOutputChunk];
        for (;;) {
            const std::size_t piece = std::min(data.size(), kMaxPiece);
            // BZ_FINISH is used only for the final piece of a call marked last; all earlier pieces
            // use BZ_RUN. A zero-byte last call, as compressFile makes at end of file, still
            // finishes the stream.
            const bool end = last && piece == data.size();
            stream_.next_in = const_cast<char*>(data.data());
            stream_.avail_in = static_cast<unsigned>(piece);
            int rc = BZ_OK;
            do {
                stream_.next_out = out;
                stream_.avail_out = sizeof out;
                rc = BZ2_bzCompress(&stream_, end ? BZ_FINISH : BZ_RUN);
                // A negative code is a library error and is thrown, since feed's false is kept for
                // a refusing sink.
                if (rc < 0) throw std::runtime_error("bzip2: compression failed");
                const std::size_t produced = sizeof out - stream_.avail_out;
                if (produced > 0 && !sink(std::string_view(out, produced))) return false;
            } while (end ? rc != BZ_STREAM_END : stream_.avail_in > 0);
            data.remove_prefix(piece);
            if (data.empty()) return true;
        }
    }

  private:
    bz_stream stream_{};
};

}  // namespace

std::string compress(std::string_view data, int blockSize100k) {
    std::string result;
    Encoder encoder(blockSize100k);
    // The sink never refuses, so feed's result is not needed.
    encoder.feed(data, true, [&result](std::string_view piece) {
        result.append(piece);
        return true;
    });
    return result;
}

CompressFileResult compressFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                const CompressProgress& progress, int blockSize100k) {
    CompressFileResult result;
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.message = text::W("A fájl nem olvasható: ") + files::textFromPath(from) + " (" +
                         files::osErrorText(errno) + ")";
        return result;
    }
    // Closes the descriptor on every return path.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::error_code ignored;
    // On error file_size returns the all-ones value. This only affects the total passed to
    // progress.
    const std::uint64_t total = std::filesystem::file_size(from, ignored);
    // On failure, create has already put its message into result.message.
    std::optional<files::AtomicFile> out = files::AtomicFile::create(to, &result.message);
    if (!out) return result;
    // A refused write leaves its text in result.message and makes feed return false.
    const Sink sink = [&](std::string_view piece) { return out->write(piece, &result.message); };
    Encoder encoder(blockSize100k);
    std::string block(kCompressBlock, '\0');
    std::uint64_t done = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.message = text::W("A fájl nem olvasható: ") + files::textFromPath(from) + " (" +
                             files::osErrorText(errno) + ")";
            return result;
        }
        done += static_cast<std::uint64_t>(n);
        // A zero-byte read marks the end of file and is fed as the last piece, which finishes the
        // stream.
        if (!encoder.feed(std::string_view(block.data(), static_cast<std::size_t>(n)), n == 0,
                          sink))
            return result;
        if (n == 0) break;
        // Called after each non-empty block, with the bytes read so far. A false answer stops
        // before commit.
        if (progress && !progress(done, total)) {
            result.cancelled = true;
            return result;
        }
    }
    result.ok = out->commit(true, &result.message);
    return result;
}

std::optional<std::string> decompress(std::string_view compressed, std::size_t maxOutput,
                                      std::string* error, int* libraryCode) {
    std::string result;
    Decoder decoder(maxOutput);
    int rc = decoder.feed(compressed, [&result](std::string_view piece) {
        result.append(piece);
        return true;
    });
    // finish runs only after a clean feed, and it catches input that is empty or ends inside a
    // stream.
    if (rc == BZ_OK) rc = decoder.finish();
    if (rc != BZ_OK) {
        fail(rc, failureText(rc, maxOutput), error, libraryCode);
        return std::nullopt;
    }
    return result;
}

bool decompressFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::uint64_t maxOutput, std::string* error, int* libraryCode) {
    int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(BZ_IO_ERROR,
                    text::W("A fájl nem olvasható: ") + files::textFromPath(from) + " (" +
                        files::osErrorText(errno) + ")",
                    error, libraryCode);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // Collects AtomicFile's messages, so a sink refusal can be reported with the write error's own
    // text.
    std::string writeError;
    std::optional<files::AtomicFile> out = files::AtomicFile::create(to, &writeError);
    if (!out) return fail(BZ_IO_ERROR, writeError, error, libraryCode);
    Sink sink = [&](std::string_view piece) { return out->write(piece, &writeError); };

    Decoder decoder(maxOutput);
    char block[kFileBlock];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            return fail(BZ_IO_ERROR,
                        text::W("A fájl nem olvasható: ") + files::textFromPath(from) + " (" +
                            files::osErrorText(errno) + ")",
                        error, libraryCode);
        }
        // End of file. Any trailing partial stream is caught by finish below.
        if (n == 0) break;
        int rc = decoder.feed(std::string_view(block, static_cast<std::size_t>(n)), sink);
        // BZ_IO_ERROR from feed means the sink refused, so the write error's text is reported
        // instead of a data error.
        if (rc == BZ_IO_ERROR) return fail(rc, writeError, error, libraryCode);
        if (rc != BZ_OK) return fail(rc, failureText(rc, maxOutput), error, libraryCode);
    }
    if (int rc = decoder.finish(); rc != BZ_OK) {
        return fail(rc, failureText(rc, maxOutput), error, libraryCode);
    }
    // Commits only after every block was decoded and the last stream was complete.
    if (!out->commit(true, &writeError)) return fail(BZ_IO_ERROR, writeError, error, libraryCode);
    return true;
}

}  // namespace zeno::bzip2
