// Form packages for the tests of opening a form: template headers, package descriptions and key
// files written into a temporary template folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "form/template_bytes.h"
#include "form/template_header.h"
#include "test_support.h"

namespace zeno::shell::test {

// The bytes of a template that holds only a header (what the catalogue and the gate read).
inline std::string templateHeaderBytes(std::string_view formId,
                                       std::uint16_t formVersion = 0x0100) {
    form::TNYRec record;
    record.CreatedAt = "2026.01.02.03:04:05";
    record.TemplateNumber = "-1";
    record.FormVersion = formVersion;
    record.Remark = "eZeno:1";
    record.FormId = std::string(formId);
    form::ByteWriter out;
    std::size_t checksumOffset = form::writeTemplateHeader(out, record, {});
    form::storeTemplateChecksum(out.bytes(), checksumOffset);
    return out.bytes();
}

// A .nyk text naming an organisation, CR LF line ends.
inline std::string nykWithPrefix(std::string_view prefix) {
    return "[Szervezet]\r\nPrefix=" + std::string(prefix) + "\r\n";
}

// Writes <folder>/<name>.bev holding `formId`, and the .nyk when `nyk` is given.
inline std::filesystem::path writePackage(const std::filesystem::path& folder,
                                          std::string_view name, std::string_view formId,
                                          const std::string* nyk = nullptr) {
    std::filesystem::path bev = folder / (std::string(name) + ".bev");
    zeno::test::writeFile(bev, templateHeaderBytes(formId));
    if (nyk) zeno::test::writeFile(folder / (std::string(name) + ".nyk"), *nyk);
    return bev;
}

}  // namespace zeno::shell::test
