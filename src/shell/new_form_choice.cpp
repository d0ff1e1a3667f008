/*
 * Answers the new-form dialog's questions from the installed-form catalogue: which names it
 * offers, when OK is enabled, and which template OK opens. The catalogue is held by reference, so
 * it must outlive the choice. Names are matched without regard to case. The request carries the
 * catalogue's spelling of the name, not the typed one.
 */
#include "shell/new_form_choice.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace zeno::shell {

NewFormChoice::NewFormChoice(const InstalledForms& catalogue, bool generalMode)
    : catalogue_(catalogue), generalMode_(generalMode) {}

std::string NewFormChoice::caption() {
    return text::W("Kérem válasszon nyomtatványt !");
}

std::string NewFormChoice::secondListLabel() const {
    // "Telephely :" is passed without text::W because it has no accented letters.
    return generalMode_ ? "Telephely :" : text::W("Adótanácsadó :");
}

std::string NewFormChoice::firstForm() const {
    return forms().empty() ? std::string() : forms().front();
}

std::optional<std::string> NewFormChoice::catalogueName(const std::string& typed) const {
    // The list is sorted without regard to case, and so is the search in it.
    const auto found = std::find_if(
        forms().begin(), forms().end(),
        [&typed](const std::string& name) { return text::equalsIgnoreCase(name, typed); });
    if (found == forms().end()) return std::nullopt;
    // The stored spelling is returned, so typing "abc" where the list holds "ABC" yields "ABC".
    return *found;
}

bool NewFormChoice::okWhileTyping(const std::string& typed) const {
    return catalogueName(typed).has_value();
}

bool NewFormChoice::okOnDropDown(const std::string& typed) const {
    // This is looser than okWhileTyping: any prefix will do, and an empty text passes whenever the
    // list has a name.
    const std::string prefix = text::toLower(typed);
    return std::any_of(forms().begin(), forms().end(), [&prefix](const std::string& name) {
        return text::toLower(name).starts_with(prefix);
    });
}

std::optional<NewFormRequest> NewFormChoice::choose(const std::string& typed,
                                                    Interaction& ui) const {
    const std::optional<std::string> name = catalogueName(typed);
    // A listed name without a template path gets the same warning as an unknown name. The
    // taxpayer, adviser and site indexes are left unset here.
    const std::optional<std::filesystem::path> path =
        name ? catalogue_.templatePath(*name) : std::nullopt;
    if (!path) {
        ui.warning(text::W("A keresett nyomtatvány nem található!"));
        return std::nullopt;
    }
    NewFormRequest request;
    request.formId = *name;
    request.templatePath = *path;
    return request;
}

}  // namespace zeno::shell
