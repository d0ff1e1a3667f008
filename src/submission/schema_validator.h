// The schema check of a form-data XML file on libxml2: the file is streamed through the reader
// with the schema attached (network access off, no entity substitution, no external DTD, no
// size lifting), and every error, fatal error and warning is collected as the check window
// lists it, with libxml2's code, text, line and column. "Valid XML file." is the verdict only
// when libxml2 reports the document valid and nothing was collected. The schema is read from
// its installed file with its target namespace replaced by the configured one, so every
// namespace setting validates with the same schema.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/read_result.h"

namespace zeno::submission {

// The verdict text of a valid file.
inline constexpr const char* kValidXmlFile = "Valid XML file.";

struct ValidationResult : ReadResult {
    bool valid = false;
    bool cancelled = false;
    // The check window's validation list: the messages, or "Valid XML file." alone.
    std::vector<std::string> messages;
};

class SchemaValidator {
  public:
    SchemaValidator();
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator&) = delete;
    SchemaValidator& operator=(const SchemaValidator&) = delete;

    // Reads the schema; an empty `targetNamespace` keeps the file's own. The message tells why
    // it cannot be used.
    ReadResult loadSchema(const std::filesystem::path& schemaFile,
                          const std::string& targetNamespace = {});

    // Called at the start of an element on every 1000th line from line 2000 on (the check
    // window's "<line> sor"); answering false cancels the check.
    std::function<bool(long line)> onProgress;

    // Validates the file against the loaded schema. `ok` is false only when the check could not
    // run (no schema, the file cannot be opened); an invalid file is ok with valid false.
    ValidationResult validate(const std::filesystem::path& xmlFile);

  private:
    struct Schema;
    std::unique_ptr<Schema> schema_;
};

// The schema file of each kind of form-data XML in the program folder.
std::filesystem::path schemaFileOf(const std::filesystem::path& programFolder, bool generalMode);

}  // namespace zeno::submission
