/*
 * Checks the listing of saved forms built from an open-dialog model. It covers which rows the
 * chosen columns give and in what key order, their text and HTML renderings, and the pairing
 * restriction that brings sub-forms in after their main form. It also covers the column editor's
 * moves and enabling, and how the output file is named and saved. Listing tests refresh the model
 * over a folder of three data files and pass a RecordingInteraction, so the error and information
 * texts can be checked afterwards.
 */
#include "housekeeping/saved_forms_listing.h"

#include <gtest/gtest.h>

#include "form/fixtures/data_file/saved_data_file.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "shell/form_catalogue.h"
#include "shell/open_dialog_model.h"
#include "test_support.h"

namespace zeno::housekeeping {
namespace {

namespace fs = std::filesystem;
using form::test::writeDataFile;
using text::W;

// A fixed moment keeps the date footer predictable; both outputs print it zero-padded as
// "2026.12.14 09:05:07".
const LocalDateTime kNow{{2026, 12, 14}, {9, 5, 7}};

// b.dat and a.dat share the name "Kiss <Bt>" and differ only in form identifier, so their order
// shows the key's second part. The angle brackets and a.dat's remark "x&y" feed the HTML escaping
// checks. Members are built before the constructor body runs, so dir exists when the files are
// written.
struct Listing {
    Listing() {
        writeDataFile(dir.path(),
                      {"b.dat", "0608A", "12345678241", "Kiss <Bt>", "20250101", "20250131", ""});
        writeDataFile(dir.path(), {"a.dat", "T1", "11111111111", "Kiss <Bt>", "", "", "x&y"});
        writeDataFile(dir.path(), {"c.dat", "T1", "22222222222", "Ábel", "", "", ""});
        model.refresh(dir.path());
    }
    zeno::test::TempDir dir;
    shell::InstalledForms forms;
    shell::OpenDialogModel model{forms, false, ""};
    RecordingInteraction ui;
};

// Joins each row's first two values with "/" so a whole row order fits one comparison; every row
// must have at least two values.
std::vector<std::string> firstTwo(const std::vector<ListingRow>& rows) {
    std::vector<std::string> out;
    for (const ListingRow& row : rows) out.push_back(row.values[0] + "/" + row.values[1]);
    return out;
}

TEST(SavedFormsListing, ColumnChoiceArrangesAndKeysTheRows) {
    Listing l;
    ListColumns chosen{W("Név"), W("Nyomtatvány")};
    EXPECT_EQ(shownColumnCount(chosen), 2u);
    // Key: name, form identifier, then the base order from position 3 on (the tax number
    // plays no part): "Kiss <Bt>" of 0608A before T1; byte order puts "Á" (0xC1) last.
    EXPECT_EQ(firstTwo(listingRows(l.model, chosen, false, l.ui)),
              (std::vector<std::string>{W("Kiss <Bt>/0608A"), W("Kiss <Bt>/T1"), W("Ábel/T1")}));

    ListColumns none;
    EXPECT_TRUE(ensureListColumns(none));
    EXPECT_EQ(none, defaultListColumns());
    EXPECT_FALSE(ensureListColumns(chosen));
}

TEST(SavedFormsListing, TextAndHtmlOutput) {
    Listing l;
    const ListColumns chosen{W("Név"), W("Nyomtatvány"), W("Megjegyzés")};
    const std::vector<ListingRow> rows = listingRows(l.model, chosen, false, l.ui);
    // Each column is padded to its widest entry: the name column to 9, the length of "Kiss <Bt>".
    // "Nyomtatvány" (11) and "Megjegyzés" (10) are longer than any of their cells.
    EXPECT_EQ(listingTextLines(rows, chosen, kNow, false),
              (std::vector<std::string>{
                  W("Zeno 2006 - Nyomtatványok"), "", W("|Név      |Nyomtatvány|Megjegyzés|"),
                  "----------------------------------", W("|Kiss <Bt>|0608A      |          |"),
                  W("|Kiss <Bt>|T1         |x&y       |"), W("|Ábel     |T1         |          |"),
                  "", W("Listagenerálás dátuma: 2026.12.14 09:05:07")}));
    EXPECT_EQ(listingTextLines({}, chosen, kNow, true)[1], " ");

    const std::vector<std::string> html = listingHtmlLines(rows, chosen, kNow);
    const std::string cell =
        "<TD width=\"33%\"><P align=center><FONT face=\"Arial Narrow\" size=1>";
    // Three opening lines, five lines each for the header and the three rows, and three closing
    // lines give 3 + 20 + 3 = 26. Cells sit at offsets 1 to 3 of their block, so the header's are
    // html[4] to html[6], the first row's html[9] to html[11] and the second's html[14] to
    // html[16].
    ASSERT_EQ(html.size(), 3u + 4 * 5 + 3);
    EXPECT_EQ(html[0], W("<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=windows-1250\"><TITLE>Zeno 2006 - Nyomtatványok</TITLE>"));
    EXPECT_EQ(html[4], cell + W("<STRONG>Név</STRONG></P></FONT></TD>"));
    EXPECT_EQ(html[9], cell + "Kiss &lt;Bt&gt;</P></FONT></TD>");
    EXPECT_EQ(html[11], cell + "-</P></FONT></TD>");  // an empty remark
    EXPECT_EQ(html[16], cell + "x&amp;y</P></FONT></TD>");
    EXPECT_EQ(html[24], W("<P align=left>Listagenerálás dátuma: 2026.12.14 09:05:07</FONT>"));
    EXPECT_EQ(html.back(), "</BODY></HTML>");
}

TEST(SavedFormsListing, PairedMainFormsListTheirSubFormsWhateverTheFilters) {
    Listing l;
    writeDataFile(l.dir.path(), {"s1.dat", "0608M", "", "Zoltán", "", "", ""});
    writeDataFile(l.dir.path(), {"s2.dat", "0608M", "", "Aladár", "", "", ""});
    writeDataFile(l.dir.path(), {"d.dat", "0608A", "", "Nincs párja", "", "", ""});
    // The pairing file of b.dat lists its sub-forms one per CRLF line. "S2.DAT" still finds
    // s2.dat, and the absent missing.dat is passed over without an error.
    zeno::test::writeFile(l.dir / "b.sel", "S2.DAT\r\ns1.dat\r\nmissing.dat\r\n");
    l.model.refresh(l.dir.path());
    l.model.filter().enabled = true;
    l.model.filter().formId = "0608A";
    ASSERT_TRUE(pairingRestrictionAvailable(l.model));
    const ListColumns chosen = defaultListColumns();
    // Main form first, its sub-forms after it in their own key order.
    EXPECT_EQ(
        firstTwo(listingRows(l.model, chosen, true, l.ui)),
        (std::vector<std::string>{W("0608A/Kiss <Bt>"), W("0608M/Aladár"), W("0608M/Zoltán")}));
    // Unticked: the filter alone.
    EXPECT_EQ(listingRows(l.model, chosen, false, l.ui).size(), 2u);

    // A pairing file that cannot be read: the internal error, the row left out.
    fs::remove(l.dir / "b.sel");
    // A folder under the pairing file's name cannot be read, so b.dat is dropped too, and with
    // d.dat unpaired the ticked listing is empty.
    fs::create_directory(l.dir / "b.sel");
    EXPECT_TRUE(listingRows(l.model, chosen, true, l.ui).empty());
    EXPECT_EQ(l.ui.texts("error"), std::vector<std::string>{W("Belső hiba, AddSlaves")});

    l.model.filter().formId = "T1";
    EXPECT_FALSE(pairingRestrictionAvailable(l.model));
}

TEST(SavedFormsListing, ColumnEditorMovesAndEnabling) {
    ListColumnEditor editor(ListColumns{W("Név"), W("Nyomtatvány")});
    const auto& d = defaultListColumns();
    EXPECT_EQ(editor.right(), (std::vector<std::string>{W("Név"), W("Nyomtatvány")}));
    EXPECT_EQ(editor.left(), (std::vector<std::string>{d[2], d[3], d[4], d[5], d[6], d[7], d[8]}));

    // Enabling of "Fel"/"Le" by the right list's selection.
    struct Case {
        std::vector<std::size_t> selected;
        bool up, down;
    };
    // A single selection at the top may only go down and one at the bottom only up; both rows or
    // none enable neither.
    for (const Case& c : {Case{{0}, false, true}, Case{{1}, true, false},
                          Case{{0, 1}, false, false}, Case{{}, false, false}}) {
        EXPECT_EQ(editor.canMoveUp(c.selected), c.up) << c.selected.size();
        EXPECT_EQ(editor.canMoveDown(c.selected), c.down) << c.selected.size();
    }
    EXPECT_EQ(editor.moveDown(0), 1u);
    EXPECT_EQ(editor.right(), (std::vector<std::string>{W("Nyomtatvány"), W("Név")}));
    // Left indices are taken in list order whatever order they come in, so d[2] (index 0) lands
    // before d[5] (index 3).
    editor.moveRight({3, 0});  // in list order
    EXPECT_EQ(editor.right(), (std::vector<std::string>{W("Nyomtatvány"), W("Név"), d[2], d[5]}));

    editor.moveLeft({0, 1, 2, 3});
    EXPECT_FALSE(editor.canMoveLeft());
    EXPECT_FALSE(editor.canMoveUp({0}));
    RecordingInteraction ui;
    EXPECT_FALSE(editor.confirm(ui));
    EXPECT_EQ(ui.texts("information"),
              std::vector<std::string>{W("Legalább egy oszlopnak szerepelnie kell a listában!")});

    editor.reset();
    EXPECT_FALSE(editor.canMoveRight());
    EXPECT_EQ(editor.confirm(ui), defaultListColumns());
}

TEST(SavedFormsListing, SavingReplacesOnlyTheFilesOwnExtension) {
    zeno::test::TempDir dir;
    // A name with no extension gets ".html", and the dot in the folder name "lista.v2" is not
    // taken for one; an existing ".html" becomes ".txt".
    EXPECT_EQ(listingFileName(dir / "lista.v2/nyomtatvanyok", true),
              dir / "lista.v2/nyomtatvanyok.html");
    EXPECT_EQ(listingFileName(dir / "lista.v2/lista.html", false), dir / "lista.v2/lista.txt");
    RecordingInteraction ui;
    // A question comes only when the chosen name differs from the final one and the final file
    // exists.
    EXPECT_FALSE(replaceQuestion(dir / "l", dir / "l.txt"));  // nothing there yet
    ASSERT_TRUE(saveListing(dir / "l.txt", {W("Név"), "x"}, false, ui));
    EXPECT_FALSE(replaceQuestion(dir / "l.txt", dir / "l.txt"));  // the dialog asked already
    EXPECT_EQ(replaceQuestion(dir / "l", dir / "l.txt"),
              W("A(z) ") + (dir / "l.txt").string() + W(" file már létezik.\rKívánja felülírni?"));
    // The text file is UTF-8 with CRLF line ends; the HTML file keeps the W bytes, matching its
    // declared windows-1250 charset.
    EXPECT_EQ(zeno::test::readFile(dir / "l.txt"), "Név\r\nx\r\n");  // UTF-8 for people
    ASSERT_TRUE(saveListing(dir / "l.html", {W("Név")}, true, ui));
    EXPECT_EQ(zeno::test::readFile(dir / "l.html"), W("Név") + "\r\n");
    EXPECT_FALSE(saveListing(dir / "none/l.txt", {"x"}, false, ui));
    EXPECT_EQ(ui.texts("error").size(), 1u);
}

}  // namespace
}  // namespace zeno::housekeeping
