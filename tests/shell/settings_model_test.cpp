// The settings dialog's decisions: the rows per mode and TestMode and their closed-up places,
// the opening state, the mask emptied at once when unticked, and what "&Ok" takes.
#include "shell/settings_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zeno::shell {
namespace {

using R = SettingsRow;

std::vector<R> shownRows(const SettingsModel& model) {
    std::vector<R> rows;
    for (const auto& placed : model.rows()) rows.push_back(placed.row);
    return rows;
}

TEST(SettingsModel, RowsPerModeCloseUp) {
    const UserOptions options;
    const struct {
        const char* name;
        bool general, test;
        bool homebanking, update;
    } cases[] = {{"authority", false, false, false, false},
                 {"authority, test mode", false, true, true, false},
                 {"general", true, false, false, true},
                 {"general, test mode", true, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsModel model(options, true, c.general, c.test);
        const std::vector<R> rows = shownRows(model);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), R::Homebanking), c.homebanking ? 1 : 0);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), R::Update), c.update ? 1 : 0);
        EXPECT_EQ(rows.front(), R::OnExit);
        EXPECT_EQ(rows.back(), R::Signature);
        // No gap where a row is hidden: every row sits one step below the one before.
        const auto placed = model.rows();
        for (std::size_t i = 1; i < placed.size(); ++i)
            EXPECT_EQ(placed[i].top - placed[i - 1].top, placed[1].top - placed[0].top);
        EXPECT_GT(model.buttonsTop(), placed.back().top);
    }
    EXPECT_LT(SettingsModel(options, true, false, false).height(),
              SettingsModel(options, true, true, true).height());
}

TEST(SettingsModel, OpeningStateAndTheMask) {
    UserOptions options;
    options.FileMaszk = "13";
    options.digitalis_alairas = true;
    options.digitalis_alairas_kvt = "";
    SettingsModel authority(options, false, false, false);
    EXPECT_TRUE(authority.values.FileMask);
    EXPECT_TRUE(authority.maskButtonEnabled());
    EXPECT_FALSE(authority.values.Signature);  // ticked, but no folder
    EXPECT_FALSE(authority.values.CalcOn);
    EXPECT_FALSE(authority.proxyEnabled());

    // Unticking empties the mask at once ("&Mégsem" does not bring it back); ticking again only
    // enables "Beállítás".
    authority.setFileMask(false, options);
    EXPECT_EQ(options.FileMaszk, "");
    EXPECT_FALSE(authority.maskButtonEnabled());
    authority.setFileMask(true, options);
    EXPECT_EQ(options.FileMaszk, "");
    EXPECT_TRUE(authority.maskButtonEnabled());

    // General mode: unticked, disabled, the mask untouched.
    options.FileMaszk = "123";
    SettingsModel general(options, true, true, false);
    EXPECT_FALSE(general.values.FileMask);
    EXPECT_FALSE(general.fileMaskEnabled());
    general.setFileMask(false, options);
    EXPECT_EQ(options.FileMaszk, "123");
}

TEST(SettingsModel, OkTakesTheTicks) {
    UserOptions options;
    options.update = false;
    SettingsModel model(options, false, false, false);
    model.values.CalcOn = true;
    model.values.Owerwrite = !options.Owerwrite;
    model.values.Update = true;
    model.values.Signature = true;
    model.values.signatureFolder = "/tmp/sig";
    const SettingsModel::Applied applied = model.apply(options);
    EXPECT_TRUE(applied.calcOn);
    EXPECT_TRUE(applied.calcSwitchedOn);
    EXPECT_EQ(options.Owerwrite, model.values.Owerwrite);
    EXPECT_FALSE(options.update);  // only general mode takes it
    EXPECT_TRUE(options.digitalis_alairas);
    EXPECT_EQ(options.digitalis_alairas_kvt, "/tmp/sig");

    SettingsModel again(options, true, true, false);
    again.values.Update = true;
    EXPECT_FALSE(again.apply(options).calcSwitchedOn);
    EXPECT_TRUE(options.update);
}

}  // namespace
}  // namespace zeno::shell
