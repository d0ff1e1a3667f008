// Reading a template (.bev) into the form: the header, then either body (the bzip2-compressed
// text body of NAME=value lines, or the binary record body), then the indexing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "form/form_model.h"
#include "platform/read_result.h"

namespace zeno::form {

// The largest text body a template may unpack to.
inline constexpr std::size_t kMaxTemplateBody = 64u * 1024 * 1024;

// `ok`: the template was read (the form holds it). `beganWithN`: it began with the marker "N",
// which the callers take as "this is a template"; one without it is read all the same.
struct TemplateReadResult : ReadResult {
    bool beganWithN = false;

    // Read, and marked as a template.
    bool isTemplate() const { return ok && beganWithN; }
};

// Clears the form (unless it is empty) and reads the template into it, with Loading set. An
// empty template is read as an empty form: ok, without "N", no message. A damaged one (cut
// short, a text body that does not unpack, beyond the loader's limits) leaves the form empty and
// is not ok, with the message: "error %d" with the bzip2 library's code for a body that does not
// unpack.
TemplateReadResult loadTemplate(TNY& form, std::string_view bytes);

// Reads the file whole and loads it; once read, TemplatePath becomes the path without its
// extension. OnLoadFromFile is raised in any case. A missing file loads nothing and is not ok,
// with no message: the caller says what a missing form means to it.
TemplateReadResult loadTemplateFile(TNY& form, const std::filesystem::path& file);

}  // namespace zeno::form
