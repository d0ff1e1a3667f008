// The scanner under the XML check: a line reader over the file with a bound on each line, and
// the UTF-8 to Windows-1250 conversion of one instance. Lines end at LF with an optional CR
// before it; a line longer than kXmlCheckLineLimit is refused, never grown without end. Shared
// by the check and its fuzz entry point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeno::submission {

class XmlLineReader {
  public:
    explicit XmlLineReader(const std::filesystem::path& file);
    ~XmlLineReader();
    XmlLineReader(const XmlLineReader&) = delete;
    XmlLineReader& operator=(const XmlLineReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    enum class Read { Line, End, TooLong };
    // The next line without its line end.
    Read next(std::string& line);
    // The bytes read so far, line ends included.
    std::uintmax_t position() const { return position_; }
    // The number of the line last read (from 1).
    long lineNumber() const { return lineNumber_; }
    // Nothing is left after the last line read.
    bool atEnd();

  private:
    bool fill();

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    std::uintmax_t position_ = 0;
    long lineNumber_ = 0;
};

// The instance's UTF-8 text in Windows-1250: "õ", "û", "Õ", "Û" become "ő", "ű", "Ő", "Ű" (the
// letters old Hungarian code pages put in their place); any other character Windows-1250 lacks
// is refused, naming the element it stands in. None with the severe message in `error`.
std::optional<std::string> instanceToCp1250(std::string_view utf8, std::string& error);

// The file's first `nyomtatvany` instance as a document of its own in Windows-1250 (the
// declaration line and the instance's lines); none when the file has no complete first instance
// within the bounds or its text cannot be converted.
std::optional<std::string> firstInstanceOf(const std::filesystem::path& file);

}  // namespace zeno::submission
