// ReadResult: the one answer shape of every reader of a file or an image (templates, data files,
// algorithm files, ini files, registers, packages, XML, import files). `ok` says whether the
// input was taken; `message` says why not, as the user is shown it (Windows-1250), and is empty
// on success. A reader that learns more than "taken or not" (a marker it saw, a count, the value
// it read) derives from ReadResult and names each fact as a field of its own, so the bool keeps
// one meaning. Parsers may throw inside; the reader's public function catches once and answers
// with a ReadResult, so no exception leaves a reader.
#pragma once

#include <string>
#include <utility>

namespace zeno {

struct ReadResult {
    bool ok = false;
    std::string message;  // Windows-1250; empty on success

    static ReadResult success() { return ReadResult{true, {}}; }
    static ReadResult failure(std::string why) { return ReadResult{false, std::move(why)}; }
};

// A reader that hands back what it read: `value` is meaningful only when ok.
template <class T>
struct ReadValue : ReadResult {
    T value{};

    static ReadValue success(T read) {
        ReadValue result;
        result.ok = true;
        result.value = std::move(read);
        return result;
    }
    static ReadValue failure(std::string why) {
        ReadValue result;
        result.message = std::move(why);
        return result;
    }
};

}  // namespace zeno
