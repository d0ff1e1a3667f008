// The readable source of a template, for form authors and `zenotool pack`/`dump`: UTF-8 text
// with the header values, the common items and the text body with every property explicit.
//
//   ; comment lines begin with ";"
//   FormId=0608A
//   FormVersion=1.0                 major.minor
//   TemplateNumber=-1
//   Remark=eZeno:1
//   HeaderWord=0
//   NextDataId=120
//   CreatedAt=2025.01.02.03:04:05   shown by dump; pack stamps it when the source has it
//   CommonItem=Adózó adószáma;12    a known item's name and the _DID of its field, one per line
//   :P                              the text body: ":" and a kind letter starts an element,
//   PID=1                           NAME=value lines set its properties
//   ...
//
// Unlike the template reader, which skips what it does not know, the source reader refuses an
// unknown header key, kind letter or property name and a character Windows-1250 cannot hold,
// naming the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "form/form_model.h"
#include "platform/read_result.h"
#include "platform/system_context.h"

namespace zeno::form {

// What reading a source learns beside the form: its CreatedAt, when it has one in the header's
// form ("yyyy.mm.dd.hh:mm:ss"; another text there is read past).
struct TemplateSourceRead : ReadResult {
    std::optional<LocalDateTime> createdAt;
};

// Builds the form from a source; refused with a Windows-1250 message naming the line, the form
// left empty then.
TemplateSourceRead readTemplateSource(TNY& form, std::string_view utf8);

// The source of a loaded form.
std::string writeTemplateSource(TNY& form, std::string_view createdAt = {});

}  // namespace zeno::form
