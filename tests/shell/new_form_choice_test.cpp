/*
 * Tests NewFormChoice over a three-form catalogue: when OK may be enabled while typing or on the
 * drop-down, how choose resolves typed text to a form id and template path or else warns through
 * the interaction, and the label that depends on the second constructor flag.
 */
#include "shell/new_form_choice.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace zeno::shell {
namespace {

using text::W;

// Each path entry is the form id, a '$', then the template path; choose returns the part after the
// '$'.
InstalledForms forms() {
    InstalledForms f;
    f.formIds = {"0601", "0601A", "06SZJA"};
    f.paths = {"0601$/bev/0601.bev", "0601A$/bev/0601a.bev", "06SZJA$/bev/06szja.bev"};
    return f;
}

TEST(NewFormChoice, OkFollowsTheTypedText) {
    const InstalledForms catalogue = forms();
    const NewFormChoice choice(catalogue, false);
    EXPECT_EQ(choice.firstForm(), "0601");
    struct Case {
        const char* typed;
        bool whileTyping;
        bool onDropDown;
    };
    // Typing needs a whole id, matched without regard to case, so 06szja finds 06SZJA. The
    // drop-down also accepts a prefix or empty text. An unknown id, or one longer than any
    // installed id, fails both.
    const Case cases[] = {
        {"0601", true, true}, {"06szja", true, true}, {"06S", false, true},
        {"", false, true},    {"0602", false, false}, {"0601AB", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(choice.okWhileTyping(c.typed), c.whileTyping);
        EXPECT_EQ(choice.okOnDropDown(c.typed), c.onDropDown);
    }
}

TEST(NewFormChoice, ChoosingFindsTheTemplateOrWarns) {
    const InstalledForms catalogue = forms();
    const NewFormChoice choice(catalogue, false);
    RecordingInteraction ui;
    // Lower-case text still resolves to 0601A, and a successful choice records nothing on the
    // interaction.
    const std::optional<NewFormRequest> chosen = choice.choose("0601a", ui);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->formId, "0601A");
    EXPECT_EQ(chosen->templatePath, std::filesystem::path("/bev/0601a.bev"));
    EXPECT_TRUE(ui.records().empty());

    // A prefix that enabled OK on the drop-down is still no form.
    EXPECT_FALSE(choice.choose("06S", ui));
    // The failed choice returns nullopt and records exactly one warning.
    EXPECT_EQ(ui.texts("warning"),
              std::vector<std::string>{W("A keresett nyomtatvány nem található!")});
}

TEST(NewFormChoice, LabelsByMode) {
    const InstalledForms catalogue = forms();
    EXPECT_EQ(NewFormChoice::caption(), W("Kérem válasszon nyomtatványt !"));
    EXPECT_EQ(NewFormChoice(catalogue, false).secondListLabel(), W("Adótanácsadó :"));
    EXPECT_EQ(NewFormChoice(catalogue, true).secondListLabel(), "Telephely :");
}

}  // namespace
}  // namespace zeno::shell
