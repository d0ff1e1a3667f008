/*
 * Checks an XML file the user picked by first copying it into the work folder and running the
 * session's check on that copy. The outcome is then reported through the Interaction, which
 * decides whether the file may be submitted. The settings come from zeno.ini's form namespace and
 * the mode's schema file. runXmlFileCheck fills `copy`, then `check` and `checked` once the copy
 * exists, and sets `submittable` only on a clean pass or after two confirmations.
 */
#include "shell/xml_check_command.h"

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/zeno_ini.h"
#include "submission/form_data_xml.h"
#include "submission/schema_validator.h"

namespace zeno::shell {
namespace {

using text::W;
namespace fs = std::filesystem;

// Paths are compared after weakly_canonical, so spellings differing by "." or ".." segments match.
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ignored;
    return fs::weakly_canonical(a, ignored) == fs::weakly_canonical(b, ignored);
}

// Copies `from` over `to` (a read-only target made writable and removed first); the copy is
// writable. No partial copy stays on failure.
bool copyInto(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // A read-only target is made writable and then removed. Errors here are ignored, and copy_file
    // decides success.
    if (fs::exists(to, error)) {
        fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, error);
        fs::remove(to, error);
    }
    // On failure any partial target is removed.
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) {
        fs::remove(to, error);
        return false;
    }
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, error);
    return true;
}

bool askYes(Interaction& ui, const std::string& question) {
    return ui.question(question) == Answer::Yes;
}

}  // namespace

std::string formDataNamespace(const fs::path& programFolder, bool generalMode) {
    const IniFile ini = IniFile::load(programFolder / "zeno.ini").value;
    return ZenoIni::read(ini).formNamespace(generalMode);
}

submission::XmlCheckSettings xmlCheckSettings(const fs::path& programFolder, bool generalMode) {
    submission::XmlCheckSettings settings;
    settings.generalMode = generalMode;
    settings.formNamespace = formDataNamespace(programFolder, generalMode);
    settings.schemaFile = submission::schemaFileOf(programFolder, generalMode);
    return settings;
}

fs::path xmlCheckCopyName(const fs::path& chosen) {
    std::string name = chosen.stem().string();
    // Replaces each ő, Ő, ű and Ű in the stem with ö, Ö, ü and Ü. The extension is always ".xml",
    // so "Kőszeg.XML" becomes "Köszeg.xml".
    for (const auto& [from, to] :
         {std::pair{"ő", "ö"}, std::pair{"Ő", "Ö"}, std::pair{"ű", "ü"}, std::pair{"Ű", "Ü"}}) {
        for (std::size_t at; (at = name.find(from)) != std::string::npos;)
            name.replace(at, std::string_view(from).size(), to);
    }
    return fs::path(name + ".xml");
}

XmlCheckCommandResult runXmlFileCheck(FormSession& session, Interaction& ui,
                                      const fs::path& workFolder, const fs::path& chosen,
                                      const submission::XmlCheckSettings& settings,
                                      submission::XmlCheckProgress* progress, bool forSubmission) {
    XmlCheckCommandResult result;
    // A file already inside the work folder is refused, with wording for submission or for a
    // check; `checked` stays false.
    if (sameFolder(chosen.parent_path(), workFolder)) {
        ui.warning(W("A(z) ") + files::textFromPath(workFolder) + W(" az Zeno munkakönyvtára,\r") +
                   (forSubmission ? W("innen nem adható föl az XML file!")
                                  : W("innen nem indítható XML ellenőrzés!")));
        return result;
    }
    result.copy = workFolder / xmlCheckCopyName(chosen);
    ui.showWait(W("Az XML file másolása folyamatban"));
    // The wait indicator covers only the copy.
    const bool copied = copyInto(chosen, result.copy);
    ui.hideWait();
    if (!copied) {
        ui.error(W("XML file másolási hiba"));
        return result;
    }
    result.check = session.checkXmlFile(result.copy, settings, progress);
    // `checked` is set even when the check could not run; `ok` below tells whether it did.
    result.checked = true;
    const submission::XmlCheckResult& check = result.check;
    const std::string report = files::textFromPath(check.report);
    if (!check.ok) {
        ui.error(check.message);
        return result;
    }
    // After a cancelled check the copy is deleted and the errors found so far may be opened.
    if (check.cancelled) {
        ui.warning(W("A nyomtatványt NEM lehet feladni, mert Ön megszakította az ellenőrzést!"));
        std::error_code ignored;
        fs::remove(result.copy, ignored);
        if (askYes(ui, W("Megtekinti az eddigi hibákat?"))) ui.shellOpen(report);
        return result;
    }
    if (check.passed) {
        ui.information(W("Figyelem!"), W("   Az XML file hibátlan!   "));
        result.submittable = true;
        return result;
    }
    // A severe error is never submittable, whatever the user answers.
    if (check.severe) {
        if (askYes(ui, W("Az XML file-ban súlyos hiba van!\rMegtekinti a hibát?")))
            ui.shellOpen(report);
        ui.warning(W("A nyomtatványt NEM lehet feladni, mert az XML file hibás!"));
        return result;
    }
    const std::string count = num::formatInt(check.erroneous);
    const std::string question =
        check.erroneous > 0
            ? W("Az XML file-ban ") + count + W(" nyomtatvány hibás volt!\rMegtekinti a hibákat ?")
            : W("Az XML file-ban hiba van!\rMegtekinti a hibát?");
    if (askYes(ui, question)) ui.shellOpen(report);
    // Both answers must be yes, and the second question is asked only after a yes to the first.
    result.submittable =
        askYes(ui, W("A program szerint ") + count +
                       W(" nyomtatvány hibás, ennek ellenére küldhetővé teszi?")) &&
        askYes(ui, W("Jól meggondolta ?"));
    return result;
}

}  // namespace zeno::shell
