// The form-information XML: the identity, the pages' instances with their visible values in
// field order, the whole note, and the template image that reads back.
#include "submission/form_info_xml.h"

#include <gtest/gtest.h>

#include "form/template_writer.h"
#include "submission_fixture.h"
#include "xmldoc/xml_document.h"

namespace zeno::submission {
namespace {

// Field values come from a fixed-value form, a dynamic page with two instances and a 300-character
// note.
TEST(FormInfoXml, HoldsIdentityPagesAndTheTemplate) {
    auto form = test::bundledForm("Z0101", {});
    form::assignValue(*form, *form->fieldByVid("nev"), "Teszt Elek");
    form::TPG* page = form->pageByPid("04");
    form::DynamicPages pages(*form);
    ASSERT_TRUE(pages.ensureInstances(*page, 2));
    pages.setInstanceValue(1, 402, "masodik");
    std::string note(300, 'n');
    // The fields are the note, the data file name, the version and the current date and time. The
    // note is read back whole, unlike the 200-character cut of the form-data XML. The same time is
    // reused below to rebuild the template image.
    FormInfo info{note, "z.dat", "2.45.0", {{2026, 1, 2}, {3, 4, 5}}};
    zeno::test::TempDir dir;
    ASSERT_TRUE(WriteFormInfoXml(*form, info, dir / "info.xml"));
    const std::string text = zeno::test::readFile(dir / "info.xml");
    // This file declares windows-1250, not the ISO-8859-2 of the envelope.
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n")) << text;

    xml::TXmlDocument document;
    ASSERT_TRUE(xml::loadXmlFile(document, dir / "info.xml").ok);
    const xml::TXmlNode& root = *document.Root();
    EXPECT_EQ(root.Name(), "nyomtatvany");
    const xml::TXmlNode& header = *root.NodeByName("nyomtatvany_informacio");
    EXPECT_EQ(header.ReadString("nyomtatvany_azonosito"), "Z0101");
    EXPECT_EQ(header.ReadString("nev"), "Teszt Elek");
    EXPECT_EQ(header.ReadString("megjegyzes"), note);
    EXPECT_EQ(header.ReadString("datfile_neve"), "z.dat");
    // One `lap` per instance of every page with visible fields; the second instance of page 04
    // holds its value.
    int pageFour = 0;
    bool found = false;
    // Page 04 must appear once per instance. lapszam counts from 1, so instance index 1 is "2",
    // and belso_azonosito carries the field id 402.
    for (int i = 0; i < root.NodeCount(); ++i) {
        const xml::TXmlNode& lap = *root.NodeByIndex(i);
        if (lap.Name() != "lap" || lap.ReadString("lapazonosito") != "04") continue;
        ++pageFour;
        for (int k = 0; k < lap.NodeCount(); ++k) {
            const xml::TXmlNode& mezo = *lap.NodeByIndex(k);
            if (mezo.Name() == "mezo" && mezo.ReadString("ertek") == "masodik") {
                found =
                    lap.ReadString("lapszam") == "2" && mezo.ReadString("belso_azonosito") == "402";
            }
        }
    }
    EXPECT_EQ(pageFour, 2);
    EXPECT_TRUE(found);
    // merete is the byte size of the template image. The adat content must decode to exactly what
    // writeTemplate produces for the same form and time.
    const xml::TXmlNode& file = *root.NodeByName("Bev_File");
    const int size = file.ReadInteger("merete", -1);
    const std::string image = form::writeTemplate(*form, info.now);
    ASSERT_EQ(size, static_cast<int>(image.size()));
    std::string decoded(static_cast<std::size_t>(size), '\0');
    file.NodeByName("adat")->BufferRead(decoded.data(), size);
    EXPECT_EQ(decoded, image);
}

}  // namespace
}  // namespace zeno::submission
