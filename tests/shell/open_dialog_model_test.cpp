/*
 * Drives OpenDialogModel and DataFileHeaderCache over a temporary folder of saved data files. It
 * covers rows and column texts built from each file's header, filtering and sorting, the
 * start-template and organisation views, marks kept per file across refreshes, header rereads for
 * changed files only, column widths stored in UserOptions, and the open decision, which needs an
 * installed template and a free lock. Each test builds a fresh Folder, so files written in one
 * test never reach another.
 */
#include "shell/open_dialog_model.h"

#include <gtest/gtest.h>

#include <thread>

#include "form/data_file_lock.h"
#include "form/fixtures/data_file/saved_data_file.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace zeno::shell {
namespace {

namespace fs = std::filesystem;
using namespace form::test;
using text::W;

// Each id gets an organisation entry id=TORV and a path entry id$/bev/id.bev, so the template path
// that decide returns is /bev/<id>.bev.
InstalledForms catalogue(std::vector<std::string> ids) {
    InstalledForms forms;
    for (const std::string& id : ids) {
        forms.formIds.push_back(id);
        forms.organisations.push_back(id + "=TORV");
        forms.paths.push_back(id + "$/bev/" + id + ".bev");
    }
    return forms;
}

// Fields in order: file, form id, tax number, name, period start and end as yyyymmdd, comment. The
// empty tax number and dates exercise empty cells, and T9 appears in no catalogue below.
const Saved kFiles[] = {
    {"b.dat", "T1", "12345678241", "Kiss Ágnes", "20060101", "20061231", "első"},
    {"a.dat", "T2", "1234567890", "Nagy Béla", "20050101", "20051231", ""},
    {"c.dat", "T1", "", "Ábel Kft", "", "", "első"},
    {"d.dat", "T9", "11111111111", "Other", "20060101", "20061231", ""},  // not installed
};

struct Folder {
    // Besides the four readable files, broken.dat has the .dat extension but no loadable header,
    // and other.txt has another extension. Several counts below rely on both files being there.
    Folder() {
        for (const Saved& s : kFiles) writeDataFile(dir.path(), s);
        zeno::test::writeFile(dir / "broken.dat", "D2 not loadable");
        zeno::test::writeFile(dir / "other.txt", "x");
    }
    zeno::test::TempDir dir;
};

// Reads cell c of every row in the current visible order. Without a version column the file name
// is at index 9.
std::vector<std::string> column(const std::vector<OpenRow>& rows, std::size_t c) {
    std::vector<std::string> out;
    for (const OpenRow& r : rows) out.push_back(r.cells[c]);
    return out;
}

TEST(OpenDialogModel, RowsAndColumnTextsFromTheHeaders) {
    Folder folder;
    const InstalledForms forms = catalogue({"T1", "T2"});
    OpenDialogModel model(forms, false, "");
    model.refresh(folder.dir.path());
    EXPECT_EQ(model.columnTitles(),
              (std::vector<std::string>{"Nyomt.", W("Adószám"), W("Név"), W("Dátumtól"),
                                        W("Dátumig"), W("Információ"), W("Adóazonosító jel"),
                                        "Elmentve", W("Megjegyzés"), "File"}));
    // Sorted by file name; the unreadable file and the other extension are not listed; a form
    // that is not installed is listed (its open is refused).
    const std::vector<OpenRow> rows = model.visibleRows();
    // Four rows, not six: broken.dat and other.txt drop out.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(column(rows, 10 - 1), (std::vector<std::string>{"a.dat", "b.dat", "c.dat", "d.dat"}));
    EXPECT_EQ(rows[0].cells[1], "1234567890");     // ten characters as stored
    EXPECT_EQ(rows[1].cells[1], "12345678-2-41");  // eleven: 8-1-2
    // Dates are shown as yyyy.mm.dd from the stored yyyymmdd, and an empty date stays empty.
    EXPECT_EQ(rows[1].cells[3], "2006.01.01");
    EXPECT_EQ(rows[1].cells[4], "2006.12.31");
    EXPECT_EQ(rows[1].cells[7], "2006.03.14");
    EXPECT_EQ(rows[1].cells[8], W("első"));
    EXPECT_EQ(rows[2].cells[3], "");
}

TEST(OpenDialogModel, StartTemplateShowsOnlyItsFormWithVersion) {
    Folder folder;
    InstalledForms forms = catalogue({"T1"});
    // The lower-case filter still matches T1. It adds a version column at index 9, which moves the
    // file name to index 10, and leaves only the two T1 files, b and c.
    forms.startTemplateFilter = "t1";
    OpenDialogModel model(forms, false, "");
    model.refresh(folder.dir.path());
    EXPECT_EQ(model.columnTitles().size(), 11u);
    EXPECT_EQ(model.columnTitles()[9], "Verz.");
    const std::vector<OpenRow> rows = model.visibleRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells[9], " 18");  // version 1.2 of the demo form: 2 + 16 x 1
}

TEST(OpenDialogModel, GeneralModeHidesOtherOrganisations) {
    Folder folder;
    InstalledForms forms = catalogue({"T1", "T2"});
    // Only forms whose prefixed entry carries the given organisation are kept. T2 belongs to
    // another organisation and drops out, while T9, which has no entry at all, stays.
    forms.prefixed = {"T1=ORG", "T2=MASIK"};
    OpenDialogModel model(forms, true, "ORG");
    model.refresh(folder.dir.path());
    EXPECT_EQ(column(model.visibleRows(), 0), (std::vector<std::string>{"T1", "T1", "T9"}));
}

TEST(OpenDialogModel, SortingByColumnAndReversing) {
    Folder folder;
    const InstalledForms forms = catalogue({"T1", "T2"});
    OpenDialogModel model(forms, false, "");
    model.refresh(folder.dir.path());
    model.sortBy(2);  // name, byte by byte: "Other" < "Kiss"? no: 'K' < 'N' < 'O' < 0xC1 ('Á')
    EXPECT_EQ(column(model.visibleRows(), 2),
              (std::vector<std::string>{W("Kiss Ágnes"), W("Nagy Béla"), "Other", W("Ábel Kft")}));
    // A second sort on the same column reverses the whole order exactly.
    model.sortBy(2);
    EXPECT_EQ(column(model.visibleRows(), 2),
              (std::vector<std::string>{W("Ábel Kft"), "Other", W("Nagy Béla"), W("Kiss Ágnes")}));
    EXPECT_TRUE(model.sortDescending());
    // Another column sorts ascending again; equal values keep their order.
    model.sortBy(0);
    EXPECT_FALSE(model.sortDescending());
    // After the descending name sort the T1 rows stood c before b, and the stable sort by form
    // keeps them in that order.
    EXPECT_EQ(column(model.visibleRows(), 0), (std::vector<std::string>{"T1", "T1", "T2", "T9"}));
    // The order survives a refresh.
    model.refresh(folder.dir.path());
    EXPECT_EQ(column(model.visibleRows(), 0), (std::vector<std::string>{"T1", "T1", "T2", "T9"}));
}

TEST(OpenDialogModel, FilterListsAndMatching) {
    Folder folder;
    const InstalledForms forms = catalogue({"T1", "T2"});
    OpenDialogModel model(forms, false, "");
    model.refresh(folder.dir.path());
    // Values come sorted and without duplicates. Period joins start and end with a dash, and files
    // with empty dates or an empty comment add no value.
    EXPECT_EQ(model.filterValues(OpenFilter::FormId), (std::vector<std::string>{"T1", "T2", "T9"}));
    EXPECT_EQ(model.filterValues(OpenFilter::Period),
              (std::vector<std::string>{"2005.01.01-2005.12.31", "2006.01.01-2006.12.31"}));
    EXPECT_EQ(model.filterValues(OpenFilter::Comment), (std::vector<std::string>{W("első")}));

    // Choices count only while the box is ticked; every chosen list must match exactly.
    model.filter().formId = "T1";
    EXPECT_EQ(model.visibleRows().size(), 4u);
    model.filter().enabled = true;
    EXPECT_EQ(column(model.visibleRows(), 9), (std::vector<std::string>{"b.dat", "c.dat"}));
    // Every chosen field must match: b.dat passes, while c.dat has no dates.
    model.filter().period = "2006.01.01-2006.12.31";
    EXPECT_EQ(column(model.visibleRows(), 9), (std::vector<std::string>{"b.dat"}));
    model.filter().name = "Kiss";  // a part of a name is no match
    EXPECT_TRUE(model.visibleRows().empty());
}

// The list the other windows share: folder, state extensions and name length are parameters,
// and marks belong to the files.
TEST(OpenDialogModel, ListingOfStatesNamesAndMarks) {
    Folder folder;
    // The copies give each state listing its own file (b as .kat, a as .fog) plus a .dat whose
    // longer name the length limit must leave out.
    fs::copy_file(folder.dir / "b.dat", folder.dir / "b.kat");
    fs::copy_file(folder.dir / "a.dat", folder.dir / "a.fog");
    fs::copy_file(folder.dir / "a.dat", folder.dir / "long-name-13.dat");
    const InstalledForms forms = catalogue({"T1", "T2"});
    OpenDialogModel model(forms, false, "");
    const auto files = [&] { return column(model.visibleRows(), 9); };
    const auto listing = [](fs::path dir, std::vector<std::string> extensions,
                            std::optional<std::size_t> longest = std::nullopt) {
        // The fourth listing field stays nullopt in every listing here.
        return DataFileListing{std::move(dir), std::move(extensions), longest, std::nullopt};
    };

    // MarkedForSending lists only the .kat copy, and Sent only the .fog copy.
    model.refresh(listing(folder.dir.path(), statusExtensions(StatusChoice::MarkedForSending)));
    EXPECT_EQ(files(), (std::vector<std::string>{"b.kat"}));
    model.refresh(listing(folder.dir.path(), statusExtensions(StatusChoice::Sent)));
    EXPECT_EQ(files(), (std::vector<std::string>{"a.fog"}));
    // A longest length of 12 leaves out long-name-13.dat, while the one-letter names pass.
    model.refresh(listing(folder.dir.path(), {".dat"}, 12));
    EXPECT_EQ(files(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat", "d.dat"}));

    // A mark hidden by a filter stays and is acted upon; the count covers the visible rows.
    model.toggleMark(folder.dir / "a.dat");
    model.toggleMark(folder.dir / "c.dat");
    model.filter().enabled = true;
    model.filter().formId = "T1";
    // The filter shows b and c; of the marked a and c, only c is visible, hence a count of 1.
    EXPECT_EQ(model.visibleMarkedCount(), 1u);
    // Marks the visible b and c. a stays marked though hidden, so markedFiles lists all three in
    // list order.
    model.markVisible(true);
    EXPECT_EQ(
        model.markedFiles(),
        (std::vector<fs::path>{folder.dir / "a.dat", folder.dir / "b.dat", folder.dir / "c.dat"}));
    // Only the visible rows are unmarked, so the hidden a keeps its mark.
    model.markVisible(false);
    EXPECT_EQ(model.markedFiles(), (std::vector<fs::path>{folder.dir / "a.dat"}));
    // Marks follow the list order and go with their file.
    model.toggleMark(folder.dir / "d.dat");
    // Two sorts on the file column give descending names, so d comes before a in markedFiles even
    // though both are hidden by the filter.
    model.sortBy(9);
    model.sortBy(9);
    EXPECT_EQ(model.markedFiles(),
              (std::vector<fs::path>{folder.dir / "d.dat", folder.dir / "a.dat"}));
    fs::remove(folder.dir / "d.dat");
    // This refresh drops the mark of the removed d.dat and keeps the mark on a.
    model.refresh(listing(folder.dir.path(), {".dat"}, 12));
    EXPECT_EQ(model.markedFiles(), (std::vector<fs::path>{folder.dir / "a.dat"}));
    EXPECT_TRUE(model.marked(folder.dir / "a.dat"));
    // Another folder starts unmarked.
    model.refresh(listing(folder.dir / "none", {".dat"}));
    EXPECT_TRUE(model.markedFiles().empty());
}

TEST(OpenDialogModel, HeadersAreReadAgainOnlyWhenChanged) {
    Folder folder;
    DataFileHeaderCache cache;
    cache.refresh(folder.dir.path(), {".dat"});
    EXPECT_EQ(cache.items().size(), 5u);  // the broken file too, without a header
    EXPECT_EQ(cache.headerReads(), 5u);
    cache.refresh(folder.dir.path(), {".dat"});
    // Nothing changed, so the second refresh reads no header.
    EXPECT_EQ(cache.headerReads(), 5u);

    fs::remove(folder.dir / "a.dat");
    writeDataFile(folder.dir.path(), {"c.dat", "T2", "", "Changed", "", "", ""});
    // Moving the time stamp 5 s ahead makes the rewritten c.dat differ from its cached entry. The
    // count rises by one, so only c is read again, and removing a.dat costs no read.
    fs::last_write_time(folder.dir / "c.dat",
                        fs::last_write_time(folder.dir / "c.dat") + std::chrono::seconds(5));
    cache.refresh(folder.dir.path(), {".dat"});
    ASSERT_EQ(cache.items().size(), 4u);  // b, broken, c, d
    EXPECT_EQ(cache.headerReads(), 6u);
    // Items are in file-name order, so c.dat stands at index 2, after b.dat and broken.dat.
    EXPECT_EQ(cache.items()[2].file.filename(), "c.dat");
    ASSERT_TRUE(cache.items()[2].header);
    EXPECT_EQ(cache.items()[2].header->FormId, "T2");

    // Files of another owner are left out when asked.
    cache.refresh(folder.dir.path(), {".dat"}, std::string("no-such-account-zeno"));
    EXPECT_TRUE(cache.items().empty());
}

// The names of the cached files with the name in each one's header ("-" for none).
std::vector<std::string> namesAndHeaders(const DataFileHeaderCache& cache) {
    std::vector<std::string> out;
    for (const TCacheItem& item : cache.items())
        out.push_back(item.file.filename().string() + ":" +
                      (item.header ? item.header->Name : "-"));
    return out;
}

TEST(OpenDialogModel, KeptHeadersStayWithTheirFiles) {
    // Files gone and added between kept ones: every kept header stays with its own file.
    Folder folder;
    DataFileHeaderCache cache;
    cache.refresh(folder.dir.path(), {".dat"});
    fs::remove(folder.dir / "b.dat");
    fs::remove(folder.dir / "d.dat");
    writeDataFile(folder.dir.path(), {"bb.dat", "T1", "", "New", "", "", ""});
    writeDataFile(folder.dir.path(), {"0.dat", "T1", "", "First", "", "", ""});
    cache.refresh(folder.dir.path(), {".dat"});
    // Five first reads plus one each for bb.dat and 0.dat. a, broken and c keep their headers
    // without being read again.
    EXPECT_EQ(cache.headerReads(), 7u);
    EXPECT_EQ(namesAndHeaders(cache),
              (std::vector<std::string>{"0.dat:First", W("a.dat:Nagy Béla"), "bb.dat:New",
                                        "broken.dat:-", W("c.dat:Ábel Kft")}));

    // The same names in another folder are that folder's files, even with the same time stamps.
    zeno::test::TempDir other;
    for (const char* name : {"0.dat", "a.dat"}) {
        writeDataFile(other.path(), {name, "T2", "", "Other folder", "", "", ""});
        // The copies get the first folder's time stamps, yet both are read again (7 + 2 = 9), so a
        // matching name and time in another folder does not reuse a header.
        fs::last_write_time(other / name, fs::last_write_time(folder.dir / name));
    }
    cache.refresh(other.path(), {".dat"});
    EXPECT_EQ(cache.headerReads(), 9u);
    EXPECT_EQ(namesAndHeaders(cache),
              (std::vector<std::string>{"0.dat:Other folder", "a.dat:Other folder"}));
    // The items carry the other folder's paths.
    EXPECT_EQ(cache.items()[1].file, other / "a.dat");
}

TEST(OpenDialogModel, ColumnWidthsKeptInTheOptions) {
    const InstalledForms forms = catalogue({"T1"});
    OpenDialogModel model(forms, false, "");
    UserOptions options;
    // With default options there are ten default widths, the last one, for the file column, being
    // 0.
    EXPECT_EQ(model.columnWidths(options),
              (std::vector<int>{53, 81, 201, 59, 58, 120, 90, 60, 130, 0}));
    std::vector<int> mine{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    model.saveColumnWidths(options, mine);
    // Saving also records the column count along with the widths.
    EXPECT_EQ(options.ColNum, 10);
    EXPECT_EQ(model.columnWidths(options), mine);
    // Saved widths of another column count are not used.
    InstalledForms started = catalogue({"T1"});
    started.startTemplateFilter = "t1";
    OpenDialogModel withVersion(started, false, "");
    // The stored count of 10 differs from this model's 11 columns, so the defaults are returned,
    // with 60 for the version column.
    EXPECT_EQ(withVersion.columnWidths(options),
              (std::vector<int>{53, 81, 201, 59, 58, 120, 90, 60, 130, 60, 0}));
}

TEST(OpenDialogModel, OpeningNeedsTheTemplateAndAFreeLock) {
    Folder folder;
    const InstalledForms forms = catalogue({"T1", "T2"});
    OpenDialogModel model(forms, false, "");
    model.refresh(folder.dir.path());
    const std::vector<OpenRow> rows = model.visibleRows();

    // rows[1] is b.dat, form T1: it is installed and unlocked, so the open is allowed with the
    // template path taken from the catalogue after the '$'.
    const OpenDecision free = model.decide(rows[1]);
    EXPECT_TRUE(free.allowed);
    EXPECT_EQ(free.templatePath, fs::path("/bev/T1.bev"));

    // rows[3] is d.dat, whose form T9 is absent from the catalogue, so the open is refused with a
    // message naming the form. The padding and the carriage return are compared exactly.
    const OpenDecision missing = model.decide(rows[3]);
    EXPECT_FALSE(missing.allowed);
    EXPECT_EQ(
        missing.message,
        W("                        A(z) T9 nincs telepítve !!!                 \r"
          "                            A mentés NEM betölthető !!!                          "));

    RecordingInteraction ui;
    form::DataFileLock lock;
    // A lock taken on a.dat's lock path under another user name makes decide refuse, with that
    // name in the message. After the release the same row opens again.
    ASSERT_TRUE(lock.lock(form::lockPathOf(rows[0].file), "kovacs", ui));
    const OpenDecision held = model.decide(rows[0]);
    EXPECT_FALSE(held.allowed);
    EXPECT_EQ(held.message, W("A nyomtatvány nem nyitható meg, mert kovacs használja !!!"));
    lock.release();
    EXPECT_TRUE(model.decide(rows[0]).allowed);
}

}  // namespace
}  // namespace zeno::shell
