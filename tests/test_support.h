// Small helpers shared by the test suites: a temporary folder, whole-file reads and writes, and
// the names of table rows.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace zeno::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeno-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

    // The names in the folder (to see that no temporary file was left behind).
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            result.insert(entry.path().filename().string());
        }
        return result;
    }

  private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Forks a child that runs `take` (taking a lock, say) and then waits to be killed, holding what it
// took. Answers the child's process id once `take` succeeded there; -1 when it failed (the child
// is then reaped) or the fork did.
inline pid_t holdInChild(const std::function<bool()>& take) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const char answer = take() ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    const bool read = child > 0 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    if (read && answer == 'y') return child;
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return -1;
}

// A GoogleTest name for a row of a table of cases: its number, then its text in words a filter
// can match. Letters and digits stay (Hungarian accented letters lose their accents), the
// operator characters become words ("plus", "minus", "times", "div", "lt", "gt", "eq", "not",
// "and", "or") and every other run of characters one "_"; at most 48 characters of text. The
// number keeps the names of a table unique.
inline std::string caseName(std::size_t number, std::string_view text) {
    static constexpr std::string_view kAccented[][2] = {
        {"\xC3\xA1", "a"}, {"\xC3\xA9", "e"}, {"\xC3\xAD", "i"}, {"\xC3\xB3", "o"},
        {"\xC3\xB6", "o"}, {"\xC5\x91", "o"}, {"\xC3\xBA", "u"}, {"\xC3\xBC", "u"},
        {"\xC5\xB1", "u"}, {"\xC3\x81", "A"}, {"\xC3\x89", "E"}, {"\xC3\x8D", "I"},
        {"\xC3\x93", "O"}, {"\xC3\x96", "O"}, {"\xC5\x90", "O"}, {"\xC3\x9A", "U"},
        {"\xC3\x9C", "U"}, {"\xC5\xB0", "U"}};
    static constexpr std::string_view kOperators = "+-*/<>=!&|";
    static constexpr std::string_view kOperatorWords[] = {"plus", "minus", "times", "div", "lt",
                                                          "gt",   "eq",    "not",   "and", "or"};
    std::string words;
    bool gap = false;
    bool afterWord = false;
    for (std::size_t i = 0; i < text.size() && words.size() < 48;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::string_view piece;
        std::size_t width = 1;
        bool isWord = false;
        if (c < 0x80 && std::isalnum(c)) {
            piece = text.substr(i, 1);
        } else if (const std::size_t op = kOperators.find(text[i]); op != std::string_view::npos) {
            piece = kOperatorWords[op];
            isWord = true;
        } else {
            for (const auto& [utf8, plain] : kAccented) {
                if (text.substr(i).starts_with(utf8)) {
                    piece = plain;
                    width = utf8.size();
                }
            }
        }
        i += width;
        if (piece.empty()) {
            gap = true;
            continue;
        }
        if (!words.empty() && (gap || isWord || afterWord)) words += '_';
        words += piece;
        gap = false;
        afterWord = isWord;
    }
    std::string name = (number < 10 ? "0" : "") + std::to_string(number);
    if (!words.empty()) name += "_" + words;
    return name;
}

}  // namespace zeno::test
