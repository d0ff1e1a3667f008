// What the new-form dialog ("Kérem válasszon nyomtatványt !") decides: the forms it offers,
// when OK is enabled, the labels of its lists and the template the chosen name opens.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/interaction.h"
#include "shell/form_catalogue.h"

namespace zeno::shell {

// The dialog's choice, handed to whoever opens the form.
struct NewFormRequest {
    std::string formId;  // Windows-1250, the catalogue's spelling
    std::filesystem::path templatePath;
    std::optional<std::size_t> taxpayer;  // index into the taxpayer list
    std::optional<std::size_t> adviser;   // index into the adviser list (authority mode)
    std::optional<std::size_t> site;      // index into the site list (general mode)
};

class NewFormChoice {
  public:
    NewFormChoice(const InstalledForms& catalogue, bool generalMode);

    static std::string caption();  // "Kérem válasszon nyomtatványt !"
    // "Adótanácsadó :", or in general mode "Telephely :".
    std::string secondListLabel() const;
    bool generalMode() const { return generalMode_; }

    // The form names (catalogue list 1); the first is preselected.
    const std::vector<std::string>& forms() const { return catalogue_.formIds; }
    // The form's name beside its identifier in the list; empty when its package names none.
    std::string formName(const std::string& formId) const { return catalogue_.nameOf(formId); }
    std::string firstForm() const;

    // While typing: the text is a whole catalogue name.
    bool okWhileTyping(const std::string& typed) const;
    // When the list drops down or closes: some name begins with the text (lower case).
    bool okOnDropDown(const std::string& typed) const;

    // OK: the template of the typed name, or the warning "A keresett nyomtatvány nem
    // található!" and nullopt.
    std::optional<NewFormRequest> choose(const std::string& typed, Interaction& ui) const;

  private:
    std::optional<std::string> catalogueName(const std::string& typed) const;

    const InstalledForms& catalogue_;
    bool generalMode_;
};

}  // namespace zeno::shell
