// Building small forms in memory for the form-model tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "form/element_properties.h"
#include "form/form_model.h"
#include "form/template_header.h"
#include "platform/bzip2.h"
#include "platform/num_text.h"
#include "test_support.h"

namespace zeno::form::test {

using zeno::test::readFile;
using zeno::test::TempDir;
using zeno::test::writeFile;

// Sets properties by name the way a template does; fails the test on an unknown name.
inline void set(TElement& element, std::string_view name, std::string_view value) {
    ASSERT_TRUE(setProperty(element, name, value)) << name;
}

inline std::string get(const TElement& element, std::string_view name) {
    return getProperty(element, name).value_or("<unknown>");
}

// Builds a form as a loader does: Loading set while elements are added, then the indexing.
class FormBuilder {
  public:
    FormBuilder() { form.Loading = true; }

    TPG& page(std::string_view pid, int maxInstances = 1) {
        TPG& p = form.addPage();
        set(p, "_PID", pid);
        set(p, "_MPC", num::formatInt(maxInstances));
        return p;
    }

    TDE& field(TPG& p, int did, std::string_view vid, int order) {
        TDE& f = form.addField(p.BaseBlock());
        set(f, "_DID", num::formatInt(did));
        set(f, "_VID", vid);
        set(f, "_ORD", num::formatInt(order));
        form.idSet(ElementKind::Field).add(static_cast<std::uint16_t>(did));
        return f;
    }

    TNY& done() {
        form.indexAfterLoad();
        form.Loading = false;
        return form;
    }

    TNY form;
};

// Bytes from an annotated hex listing: two hex digits per byte, "text" for ASCII bytes, "#" to
// the end of the line is a comment.
inline std::string bytesFromListing(std::string_view listing) {
    std::string bytes;
    for (std::size_t i = 0; i < listing.size();) {
        const char c = listing[i];
        if (c == '#') {
            i = listing.find('\n', i);
            if (i == std::string_view::npos) break;
        } else if (c == '"') {
            const std::size_t end = listing.find('"', i + 1);
            bytes += listing.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            bytes += static_cast<char>(std::stoi(std::string(listing.substr(i, 2)), nullptr, 16));
            i += 2;
        } else {
            ++i;
        }
    }
    return bytes;
}

inline std::string fixture(std::string_view name) {
    return readFile(std::filesystem::path(ZENO_TEST_DATA_DIR) / "form" / "fixtures" / name);
}

// A header for the form "T0001" (version 1.0) with the given common-item list.
inline std::string header(std::span<const std::uint16_t> commonItems = {}) {
    TNYRec record;
    record.CreatedAt = "2024.01.02.03:04:05";
    record.TemplateNumber = "-1";
    record.FormVersion = 0x0100;
    record.Remark = "eZeno:1";
    record.FormId = "T0001";
    ByteWriter out;
    writeTemplateHeader(out, record, commonItems);
    return out.bytes();
}

// A template whose text body holds these lines.
inline std::string textTemplate(std::string_view lines) {
    return header() + bzip2::compress(lines);
}

}  // namespace zeno::form::test
