// The XML check's scanner and instance loader on any bytes: the line reader, the first two
// lines, the control block, the chunking, the UTF-8 conversion, the parse and the information
// block, with a form that has no template installed (so every instance that gets that far is
// refused by name). Whatever the bytes, the run ends with a verdict, and a file that passes has
// no severe line and no erroneous form.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "submission/pairing.h"
#include "submission/xml_check.h"

namespace {

class NoTemplates : public zeno::submission::XmlCheckDriver {
  public:
    bool openForm(const std::string&) override { return false; }
    void clearForm() override {}
    zeno::form::TNY& form() override { return form_; }
    zeno::form::DynamicPages& pages() override { return pages_; }
    zeno::submission::SubFormTotals& totals() override { return totals_; }
    void recalculate() override {}
    std::string silentCheck(std::vector<zeno::submission::XmlCheckItem>&) override { return {}; }

  private:
    zeno::form::TNY form_;
    zeno::form::DynamicPages pages_{form_};
    zeno::submission::SubFormTotals totals_;
};

const std::filesystem::path& scratch() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeno-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zeno::submission;
    const std::filesystem::path file = scratch() / "input.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (const bool general : {false, true}) {
        NoTemplates driver;
        XmlCheckSettings settings;
        settings.generalMode = general;
        settings.formNamespace = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";
        const XmlCheckResult result = CheckXmlFile(driver, settings, file);
        if (!result.ok) std::abort();
        if (result.passed && (result.severe || result.erroneous != 0)) std::abort();
        if (result.good + result.erroneous - result.duplicates > result.processed) std::abort();
    }
    return 0;
}
