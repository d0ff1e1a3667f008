/*
 * Loads an XSD into libxml2, optionally rewriting its target namespace, and validates XML files by
 * streaming them through a text reader with the schema attached. During loading and validation,
 * EntityLoaderScope makes every external load fail. ErrorScope routes libxml2's structured errors
 * into a Collector and drops generic output; both scopes put back the previous global handlers
 * when they end. messageOf gives every collected error the same "kind: ($code) text at line,
 * column" shape. validate reports progress by element line and can be cancelled through
 * onProgress.
 */
#include "submission/schema_validator.h"

#include <fcntl.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <regex>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::submission {
namespace {

// One message in the check window's form.
std::string messageOf(const xmlError& error) {
    const char* kind = error.level == XML_ERR_WARNING ? "Ignorable warning"
                       : error.level == XML_ERR_FATAL ? "Fatal error"
                                                      : "Error";
    std::string text = error.message != nullptr ? error.message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) text = "unknown error";
    char head[64];
    // The code is shown as eight hex digits: code 5 becomes "($00000005)".
    std::snprintf(head, sizeof head, "%s: ($%.8x) ", kind, static_cast<unsigned>(error.code));
    char tail[64];
    // libxml2 keeps the column in int2.
    std::snprintf(tail, sizeof tail, " at line %d, column %d", error.line, error.int2);
    return head + text + tail;
}

struct Collector {
    std::vector<std::string> messages;
    // Set only while validate reads, so schema parse errors during loadSchema are never relocated.
    xmlTextReaderPtr reader = nullptr;  // while a file is read
};

void collect(void* context, xmlErrorPtr error) {
    if (error == nullptr) return;
    auto& collector = *static_cast<Collector*>(context);
    // The schema's errors name the line of their element only: the column is where the reader
    // stands in that element's tag.
    if (error->domain == XML_FROM_SCHEMASV && error->int2 == 0 && collector.reader != nullptr) {
        xmlError located = *error;
        located.int2 = xmlTextReaderGetParserColumnNumber(collector.reader);
        if (located.line == 0) located.line = xmlTextReaderGetParserLineNumber(collector.reader);
        collector.messages.push_back(messageOf(located));
        return;
    }
    collector.messages.push_back(messageOf(*error));
}

// No external entity, DTD or schema part is ever fetched while a file is checked.
xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr) {
    // Returning null makes every external entity, DTD or schema include fail to load.
    return nullptr;
}

class EntityLoaderScope {
  public:
    // The loader is process-global, so the previous one is saved here and restored by the
    // destructor.
    EntityLoaderScope() : previous_(xmlGetExternalEntityLoader()) {
        xmlSetExternalEntityLoader(refuseExternal);
    }
    ~EntityLoaderScope() { xmlSetExternalEntityLoader(previous_); }
    EntityLoaderScope(const EntityLoaderScope&) = delete;
    EntityLoaderScope& operator=(const EntityLoaderScope&) = delete;

  private:
    xmlExternalEntityLoader previous_;
};

// Errors libxml2 raises outside the reader's own channel (the input conversion of a byte the
// encoding does not have) are collected too, while the check runs.
class ErrorScope {
  public:
    // The previous global handlers and contexts are captured before they are replaced, so the
    // destructor can restore them exactly.
    explicit ErrorScope(Collector& collector)
        : previous_(xmlStructuredError),
          previousContext_(xmlStructuredErrorContext),
          previousGeneric_(xmlGenericError),
          previousGenericContext_(xmlGenericErrorContext) {
        xmlSetStructuredErrorFunc(&collector, collect);
        xmlSetGenericErrorFunc(nullptr, ignoreGeneric);
    }
    ~ErrorScope() {
        xmlSetStructuredErrorFunc(previousContext_, previous_);
        xmlSetGenericErrorFunc(previousGenericContext_, previousGeneric_);
    }
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

  private:
    // libxml2's own notes to stderr ("Unimplemented block") are not messages of the file.
    static void ignoreGeneric(void*, const char*, ...) {}

    xmlStructuredErrorFunc previous_;
    void* previousContext_;
    xmlGenericErrorFunc previousGeneric_;
    void* previousGenericContext_;
};

// read is retried when interrupted. It returns 0 at end of file, and -1 on any other error, which
// the reader treats as a failed read.
int readInput(void* context, char* buffer, int length) {
    const int fd = *static_cast<int*>(context);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(length));
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return -1;
    }
}

// Does not close the descriptor; validate closes it itself after freeing the reader.
int closeInput(void*) {
    return 0;
}

}  // namespace

struct SchemaValidator::Schema {
    xmlSchemaPtr schema = nullptr;
    ~Schema() {
        if (schema != nullptr) xmlSchemaFree(schema);
    }
};

SchemaValidator::SchemaValidator() = default;
SchemaValidator::~SchemaValidator() = default;

std::filesystem::path schemaFileOf(const std::filesystem::path& programFolder, bool generalMode) {
    return programFolder / (generalMode ? "nyomtatvanyok1.xsd" : "nyomtatvanyok.xsd");
}

ReadResult SchemaValidator::loadSchema(const std::filesystem::path& schemaFile,
                                       const std::string& targetNamespace) {
    schema_.reset();
    // The file is read with a 4 MiB limit, which also keeps the size within the int passed to the
    // parser.
    const ReadValue<std::string> read = files::readFile(schemaFile, 4 * 1024 * 1024);
    if (!read.ok) return ReadResult::failure(read.message);
    std::string source = read.value;
    if (!targetNamespace.empty()) {
        // The namespace is XML text: the configured one goes in escaped.
        std::string escaped;
        // The namespace is converted to UTF-8 and &, " and < are escaped. Example: a&b goes in as
        // a&amp;b.
        for (const char c : text::toUtf8(targetNamespace)) {
            if (c == '&')
                escaped += "&amp;";
            else if (c == '"')
                escaped += "&quot;";
            else if (c == '<')
                escaped += "&lt;";
            else
                escaped += c;
        }
        std::smatch found;
        // The value of the first targetNamespace attribute is taken, and every quoted occurrence
        // of it in the text is replaced, xmlns declarations included. Each search resumes after
        // the inserted text (escaped plus two quotes), so a new value that contains the old one
        // cannot be matched again.
        if (std::regex_search(source, found, std::regex("targetNamespace=\"([^\"]*)\""))) {
            const std::string old = "\"" + found[1].str() + "\"";
            for (std::size_t at = source.find(old); at != std::string::npos;
                 at = source.find(old, at + escaped.size() + 2)) {
                source.replace(at, old.size(), "\"" + escaped + "\"");
            }
        }
    }
    EntityLoaderScope noExternal;
    Collector errors;
    ErrorScope collecting(errors);
    xmlSchemaParserCtxtPtr parser =
        xmlSchemaNewMemParserCtxt(source.data(), static_cast<int>(source.size()));
    if (parser == nullptr) return ReadResult::failure("nem olvasható séma: " + schemaFile.string());
    xmlSchemaSetParserStructuredErrors(parser, collect, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The parsed schema does not depend on the parser context, so the context is freed before the
    // result is checked.
    xmlSchemaFreeParserCtxt(parser);
    if (schema == nullptr) {
        // Only the first collected message is reported.
        std::string message = files::textFromPath(schemaFile) + ": ";
        message += errors.messages.empty() ? "hibás séma" : errors.messages.front();
        return ReadResult::failure(message);
    }
    // schema_ was reset at the start, so after a failed load validate reports that no schema is
    // loaded.
    schema_ = std::make_unique<Schema>();
    schema_->schema = schema;
    return ReadResult::success();
}

ValidationResult SchemaValidator::validate(const std::filesystem::path& xmlFile) {
    ValidationResult result;
    if (!schema_) {
        result.message = "nincs betöltött séma";
        return result;
    }
    // Opened without blocking and only when it is a regular file (never a FIFO or a device).
    const int fd = ::open(xmlFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        // Reading zero bytes is used only for its error message; when it succeeds, the message is
        // the path's text.
        const ReadValue<std::string> why = files::readFileStart(xmlFile, 0);
        result.message = why.ok ? files::textFromPath(xmlFile) : why.message;
        return result;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int input = fd;

    EntityLoaderScope noExternal;
    Collector errors;
    ErrorScope collecting(errors);
    const std::string url = xmlFile.string();
    xmlTextReaderPtr reader =
        xmlReaderForIO(readInput, closeInput, &input, url.c_str(), nullptr, XML_PARSE_NONET);
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema_->schema);
    bool read = false;
    errors.reader = reader;
    if (reader != nullptr && context != nullptr) {
        xmlSchemaSetValidStructuredErrors(context, collect, &errors);
        // The schema is attached before the first read, so validation covers the whole document.
        if (xmlTextReaderSchemaValidateCtxt(reader, context, 0) == 0) {
            int status = 0;
            long shown = 0;
            while ((status = xmlTextReaderRead(reader)) == 1) {
                const int type = xmlTextReaderNodeType(reader);
                // Unexpanded references are reported as errors, so such a file can never come out
                // valid.
                if (type == XML_READER_TYPE_ENTITY_REFERENCE) {
                    // Never expanded, so the schema cannot see what it stands for.
                    xmlError error{};
                    error.level = XML_ERR_ERROR;
                    error.code = XML_SCHEMAV_INTERNAL;
                    const std::string text =
                        "Entity reference '&" +
                        std::string(reinterpret_cast<const char*>(xmlTextReaderConstName(reader))) +
                        ";' is not expanded";
                    error.message = const_cast<char*>(text.c_str());
                    error.line = xmlTextReaderGetParserLineNumber(reader);
                    error.int2 = xmlTextReaderGetParserColumnNumber(reader);
                    collect(&errors, &error);
                }
                if (!onProgress || type != XML_READER_TYPE_ELEMENT) continue;
                // The element's own line; the parser reads ahead of it.
                const long line = xmlGetLineNo(xmlTextReaderCurrentNode(reader));
                if (line >= 2000 && line / 1000 > shown / 1000) {
                    shown = line / 1000 * 1000;
                    if (!onProgress(shown)) {
                        result.cancelled = true;
                        break;
                    }
                }
            }
            // Status 0 means the end was reached; -1 is a read or parse failure, and then the file
            // is never valid.
            read = status == 0;
            result.valid = read && xmlTextReaderIsValid(reader) == 1;
        }
    }
    // Cleared before the reader is freed, so collect never uses a freed reader.
    errors.reader = nullptr;
    if (reader != nullptr) xmlFreeTextReader(reader);
    if (context != nullptr) xmlSchemaFreeValidCtxt(context);
    ::close(fd);
    result.ok = true;
    // A cancelled check is ok, with no messages and valid false.
    if (result.cancelled) return result;
    result.messages = std::move(errors.messages);
    // Any collected message, even a warning, makes the file invalid.
    if (result.valid && result.messages.empty()) {
        result.messages.push_back(kValidXmlFile);
    } else {
        result.valid = false;
        // A failure libxml2 reported without a message still shows as one.
        if (result.messages.empty())
            result.messages.push_back(
                "Error: ($00000000) the document is not valid at line 0, "
                "column 0");
    }
    return result;
}

}  // namespace zeno::submission
