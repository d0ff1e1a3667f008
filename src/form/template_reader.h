// Reading a template (.bev) into the form: the header, then either body (the bzip2-compressed
// text body of NAME=value lines, or the binary record body), then the indexing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "form/form_model.h"

namespace zeno::form {

// The largest text body a template may unpack to.
inline constexpr std::size_t kMaxTemplateBody = 64u * 1024 * 1024;

// Clears the form (unless it is empty) and reads the template into it, with Loading set.
// Answers whether the template began with "N"; one that does not is read all the same. An
// empty template leaves the form empty and answers false. A damaged one (cut short, a text body
// that does not unpack, beyond the loader's limits) leaves the form empty, answers false and
// puts the message into `error`: "error %d" with the bzip2 library's code for a body that does
// not unpack.
bool loadTemplate(TNY& form, std::string_view bytes, std::string* error = nullptr);

// Reads the file whole and loads it; TemplatePath becomes the path without its extension.
// OnLoadFromFile is raised in any case; a missing file loads nothing and answers false.
bool loadTemplateFile(TNY& form, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace zeno::form
