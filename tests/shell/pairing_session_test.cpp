// The form session's part in pairing: opening a paired main form loads its pairing, sums the
// sub-forms into globsum and locks the key fields with one warning; "&OK" writes, replaces or
// removes the pairing file; a missing sub-form makes the main form read-only; the XML export
// restores the main form with its unsaved values and writes nothing when it fails.
#include <gtest/gtest.h>

#include <map>

#include "demo_program.h"
#include "form/data_file.h"
#include "form/data_types.h"
#include "form/dynamic_pages.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "pairing_program.h"
#include "platform/interaction.h"
#include "shell/form_session.h"
#include "shell/user_options.h"
#include "submission/form_data_xml.h"
#include "submission/form_data_xml_reader.h"
#include "submission/pairing.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using text::W;

class PairingSession : public test::PairingProgram {
  protected:
    void SetUp() override {
        PairingProgram::SetUp();
        writeData("a.dat", "0608A", {{7560, "Minta Kft"}, {7559, "12345678212"}});
        writeSub("m1.dat", "Kiss Anna", "8123456789", "100000");
        writeSub("m2.dat", "Nagy Bela", "8123456790", "2500");
        // The three sub-forms' gross values, 100000, 2500 and 7, add up to 102507 when all are
        // paired.
        writeSub("m3.dat", "Kovacs Eva", "8123456791", "7");
    }

    // Reads from the session's view of the form, so unsaved edits and pairing totals are visible.
    std::string value(std::uint16_t did) {
        form::TNY& form = session().viewParts().form;
        return form.fieldValue(*form.fieldById(did));
    }
    bool locked(std::uint16_t did) { return session().viewParts().form.fieldById(did)->props().RO; }
    // Each row gets the file name and the identifier from field 9296 of the file's static values;
    // the identifier stays empty if the file has none, and the last two members are left empty.
    std::vector<submission::Candidate> rows(std::initializer_list<const char*> names) {
        std::vector<submission::Candidate> result;
        for (const char* name : names) {
            const std::string image = zeno::test::readFile(data / name);
            const form::DataValues values = form::readDataValues(image);
            std::string id;
            for (const auto& [did, text] : values.statics)
                if (did == 9296) id = text;
            result.push_back({name, id, "", ""});
        }
        return result;
    }
};

TEST_F(PairingSession, ConfirmingSumsLocksAndOpeningWarnsOnce) {
    ASSERT_TRUE(openMain());
    EXPECT_EQ(value(9016), "");
    ASSERT_TRUE(session().confirmPairing(rows({"m1.dat", "m2.dat", "m3.dat"})));
    // Confirming writes a.sel beside a.dat, with the names one per line, CR LF, in the order
    // given.
    EXPECT_EQ(zeno::test::readFile(data / "a.sel"), "m1.dat\r\nm2.dat\r\nm3.dat\r\n");
    // subFormTotal adds field 9310 over the paired sub-forms: 100000 + 2500 + 7 = 102507.
    EXPECT_EQ(session().subFormTotal("9310"), "102507");
    // The main form's total is the sum of its three sub-forms, through globsum.
    EXPECT_EQ(value(9016), "102507");
    EXPECT_TRUE(locked(7559));
    // Confirming locks without an information message; the warning comes only when a paired form
    // is opened.
    EXPECT_TRUE(ui.texts("information").empty());

    session().closeForm();
    ui.clear();
    // Reopening loads a.sel, restores the total and locks the fields again, this time with exactly
    // one information message.
    ASSERT_TRUE(openMain());
    EXPECT_TRUE(session().editable());
    EXPECT_EQ(session().pairingList().size(), 3u);
    EXPECT_EQ(value(9016), "102507");
    EXPECT_TRUE(locked(7572));
    EXPECT_EQ(ui.texts("information").size(), 1u);

    // The check sees the fields unlocked and leaves them locked.
    session().runCheck();
    EXPECT_TRUE(locked(7572));
    EXPECT_EQ(ui.texts("information").size(), 1u);
}

TEST_F(PairingSession, NothingCheckedRemovesThePairingAndTheTotals) {
    ASSERT_TRUE(openMain());
    // The value without pairing is kept so the removal below can be checked against it.
    const std::string unpaired = value(9016);
    ASSERT_TRUE(session().confirmPairing(rows({"m1.dat"})));
    ASSERT_TRUE(fs::exists(data / "a.sel"));
    EXPECT_EQ(value(9016), "100000");
    // An empty list deletes a.sel, sets the total to 0, restores 9016 and unlocks the key fields.
    ASSERT_TRUE(session().confirmPairing({}));
    EXPECT_FALSE(fs::exists(data / "a.sel"));
    EXPECT_EQ(session().subFormTotal("9310"), "0");
    EXPECT_EQ(value(9016), unpaired);
    EXPECT_FALSE(locked(7559));
}

TEST_F(PairingSession, ADuplicateIdentifierWritesNothing) {
    // m4 repeats m1's identifier.
    writeSub("m4.dat", "Masik Anna", "8123456789", "1");
    ASSERT_TRUE(openMain());
    ASSERT_TRUE(session().confirmPairing(rows({"m2.dat"})));
    const std::string before = zeno::test::readFile(data / "a.sel");
    // A repeated identifier fails the confirmation with one error naming it; a.sel and the total
    // stay at the earlier pairing with m2 alone.
    EXPECT_FALSE(session().confirmPairing(rows({"m1.dat", "m4.dat"})));
    EXPECT_EQ(ui.texts("error"), std::vector<std::string>{
                                     W("A következő adóazonosító többször szerepel: 8123456789")});
    EXPECT_EQ(zeno::test::readFile(data / "a.sel"), before);
    EXPECT_EQ(session().subFormTotal("9310"), "2500");
}

TEST_F(PairingSession, AMissingSubFormMakesTheMainFormReadOnly) {
    // The second entry of a.sel names a file that is not in the data folder.
    zeno::test::writeFile(data / "a.sel", "m1.dat\r\n../x.dat\r\n");
    ASSERT_TRUE(openMain());
    EXPECT_FALSE(session().editable());
    EXPECT_EQ(ui.texts("error").size(), 1u);
    // The total is 0 rather than m1's 100000, so one missing sub-form drops the whole sum, and
    // a.sel is left untouched.
    EXPECT_EQ(session().subFormTotal("9310"), "0");
    EXPECT_EQ(zeno::test::readFile(data / "a.sel"), "m1.dat\r\n../x.dat\r\n");
}

TEST_F(PairingSession, ExportKeepsAnUnsavedEditAndWritesNothingOnFailure) {
    ASSERT_TRUE(openMain());
    ASSERT_TRUE(session().confirmPairing(rows({"m1.dat", "m2.dat"})));
    // The edit is not saved before the export.
    ASSERT_TRUE(session().setFieldValue("potlek", "55"));
    const std::string ns = "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01";

    const submission::GenerationResult ok = session().exportFormDataXml(data / "out.xml", ns);
    ASSERT_TRUE(ok.ok) << text::toUtf8(ok.message);
    // Three blocks: the main form and its two paired sub-forms.
    EXPECT_EQ(ok.blocks, 3);
    EXPECT_EQ(session().formId(), "0608A");
    EXPECT_EQ(value(9018), "55");
    // After the export the session is back on the main form with its unsaved edit and its lock.
    EXPECT_TRUE(locked(7559));
    const std::string xml = zeno::test::readFile(data / "out.xml");
    EXPECT_NE(xml.find("<mezo eazon=\"0A0001C043A\">55</mezo>"), std::string::npos);
    EXPECT_NE(xml.find("<nev>Nagy Bela</nev>"), std::string::npos);

    // A damaged sub-form stops the run: nothing written, the form as it was.
    const std::string m2 = zeno::test::readFile(data / "m2.dat");
    // Cutting the last three bytes damages the file.
    zeno::test::writeFile(data / "m2.dat", m2.substr(0, m2.size() - 3));
    const submission::GenerationResult bad = session().exportFormDataXml(data / "bad.xml", ns);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.message.find(W(" megsérült !!!")), std::string::npos);
    // A failed run creates no output file and leaves the session on the main form with its edit.
    EXPECT_FALSE(fs::exists(data / "bad.xml"));
    EXPECT_EQ(value(9018), "55");
    EXPECT_EQ(session().formId(), "0608A");
}

}  // namespace
}  // namespace zeno::shell

namespace zeno::shell {
namespace {

// Export and read back through the session on the demo form with a dynamic page.
class FormDataXmlRoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        // installDemoProgram returns the template's path, which each session opens with newForm.
        bev = test::installDemoProgram(folder.path(), system);
        settings = test::demoSessionSettings(folder.path());
    }
    std::unique_ptr<FormSession> newSession() {
        return std::make_unique<FormSession>(settings, options, ui, system);
    }
    static std::map<std::string, std::string> values(FormSession& session) {
        std::map<std::string, std::string> all;
        form::TNY& form = session.viewParts().form;
        for (const form::TDE* f : form.AllFields()) {
            const form::TPG* page = f->page();
            // A dynamic page gives one entry per instance, keyed VID#index, with a missing
            // instance value read as empty; a fixed page gives only index 0, taken from the form.
            for (int i = 0; i < (page->Dynamic() ? page->InstanceCount : 1); ++i) {
                all[f->VID() + "#" + std::to_string(i)] =
                    page->Dynamic()
                        ? session.viewParts().pages.instanceValue(i, f->DID()).value_or("")
                        : form.fieldValue(*f);
            }
        }
        return all;
    }

    zeno::test::TempDir folder;
    fs::path bev;
    RecordingInteraction ui;
    FixedSystemContext system;
    UserOptions options;
    FormSessionSettings settings;
};

TEST_F(FormDataXmlRoundTrip, ExportThenReadGivesTheSameValuesAndCreatesInstances) {
    auto source = newSession();
    ASSERT_TRUE(source->newForm(bev));
    // The name holds & and < so the export must escape them and the read must restore them.
    ASSERT_TRUE(source->setFieldValue("nev", W("Teszt Elek & <Társa>")));
    ASSERT_TRUE(source->setFieldValue("adoszam", "12345676112"));
    form::TPG& page = *source->viewParts().form.pageByPid("04");
    ASSERT_TRUE(source->viewParts().pages.ensureInstances(page, 5));
    // The page takes part while it is enabled (the page rules disable it on an empty form).
    source->viewParts().pages.setDisabled(page, false, "");
    // Instances 4 and 2 are set, while 0, 1 and 3 stay empty, so the empty instances must
    // round-trip too.
    source->viewParts().pages.setInstanceValue(4, 402, W("ötödik"));
    source->viewParts().pages.setInstanceValue(2, 402, "harmadik");
    source->setComment(W("megjegyzés"));
    const submission::GenerationResult written = source->exportFormDataXml(
        folder / "z.xml", "http://www.zeno-nyomtatvany.hu/zeno/nyomtatvanyok/2005/01");
    ASSERT_TRUE(written.ok) << text::toUtf8(written.message);
    EXPECT_NE(zeno::test::readFile(folder / "z.xml").find("<mezo eazon=\"0A0005F002A\">"),
              std::string::npos);

    auto target = newSession();
    ASSERT_TRUE(target->newForm(bev));
    const form::TPG& read = *target->viewParts().form.pageByPid("04");
    // The target starts with fewer instances than the source; reading the XML must create the
    // missing ones.
    EXPECT_LT(read.InstanceCount, 3);
    const submission::FormDataXmlRead back = target->readFormDataXml(folder / "z.xml");
    ASSERT_TRUE(back.ok) << text::toUtf8(back.message);
    EXPECT_EQ(back.mismatches, "");
    EXPECT_EQ(read.InstanceCount, 5);
    EXPECT_EQ(target->comment(), W("megjegyzés"));
    // The two maps are compared entry by entry, so every field and instance must match, including
    // the empty ones.
    EXPECT_EQ(values(*target), values(*source));
}

TEST_F(FormDataXmlRoundTrip, RefusesCodesTheFormCannotHold) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<nyomtatvanyok><nyomtatvany>"
        "<nyomtatvanyinformacio><nyomtatvanyazonosito>Z0101</nyomtatvanyazonosito>"
        "</nyomtatvanyinformacio><mezok>";
    const std::string tail = "</mezok></nyomtatvany></nyomtatvanyok>";
    struct Case {
        std::string body;
        std::string message;  // UTF-8
    };
    // Each body holds one field the form must refuse, and the message must contain the given text.
    // In the CDATA case the text names the content type rather than the code.
    const Case cases[] = {
        // A fixed page knows its first instance only.
        {"<mezo eazon=\"0A0002A001A\">x</mezo>", "0A0002A001A"},
        {"<mezo eazon=\"0A0000F002A\">x</mezo>", "0A0000F002A"},
        {"<mezo eazon=\"0A0001Z999A\">x</mezo>", "0A0001Z999A"},
        {"<mezo eazon=\"0A0001F002A\"><![CDATA[x]]></mezo>", "nem egyszerű szöveg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        zeno::test::writeFile(folder / "bad.xml", head + c.body + tail);
        // A fresh session per case, so a refused read cannot affect the next case.
        auto session = newSession();
        ASSERT_TRUE(session->newForm(bev));
        const submission::FormDataXmlRead read = session->readFormDataXml(folder / "bad.xml");
        EXPECT_FALSE(read.ok);
        // c.message is UTF-8, and W converts it to the encoding of read.message before the search.
        EXPECT_NE(read.message.find(W(c.message)), std::string::npos) << text::toUtf8(read.message);
    }
}

}  // namespace
}  // namespace zeno::shell
