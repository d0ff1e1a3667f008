/*
 * Finds, offers and copies the previous edition's form templates. previousTemplateFolder reads the
 * previous installation path from the registry and adds the template subfolder. offeredForms walks
 * the edition's fixed form list, keeps the forms whose template lies there, and reads versions
 * from the template headers in both folders. transferForms loops over the chosen forms, asks
 * before replacing a newer current version, and calls transferOne. transferOne stages all of a
 * form's files under temporary names, renames them into place, deletes the stale calculation cache
 * and checks the package gate. transferMessage condenses the result into one closing text.
 */
#include "housekeeping/year_transfer.h"

#include <system_error>

#include "form/template_header.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "shell/form_gate.h"
#include "shell/package_description.h"

namespace zeno::housekeeping {

namespace {

namespace fs = std::filesystem;

// The high byte is the major number and the low byte the minor one: 515 gives 515/256 = 2 and
// 515%256 = 3, so "2.3".
std::string versionText(std::uint16_t version) {
    return num::formatInt(version / 256) + "." + num::formatInt(version % 256);
}

// Gives nullopt when the header cannot be read or does not describe a template.
std::optional<std::uint16_t> templateVersion(const fs::path& file) {
    const form::TemplateHeaderRead header = form::readTemplateHeaderFile(file);
    if (!header.isTemplate()) return std::nullopt;
    return header.value.FormVersion;
}

std::string failureLine(const fs::path& file, const std::string& reason) {
    return files::textFromPath(file) + ": " + reason;
}

// A file copied beside its target under a temporary name, to be renamed into place.
struct Staged {
    // Lies in the current folder and is named "." + file name + a fixed suffix, so each file of
    // one form gets its own temporary.
    fs::path temporary;
    fs::path target;
};

// Errors are ignored: this runs after a failure has already been recorded, and a temporary that is
// already gone needs no action.
void removeStaged(const std::vector<Staged>& staged) {
    std::error_code ec;
    for (const Staged& s : staged) fs::remove(s.temporary, ec);
}

// Copies the form's files, then renames them into place; answers the failures (empty: done).
std::vector<std::string> transferOne(const TransferRequest& request, const std::string& formId) {
    std::vector<std::string> failures;
    std::vector<Staged> staged;
    // Copy phase: every existing companion file is copied before any target is touched, so a
    // failure here leaves the current files as they were.
    for (const char* extension : kTransferredExtensions) {
        const std::string name = formId + extension;
        const std::optional<fs::path> source =
            files::findCaseInsensitive(request.previousFolder, name);
        // A companion file missing from the previous folder is skipped and is not a failure. A
        // form that has only its template still transfers.
        if (!source) continue;
        // An existing target is found without regard to case, so its spelling is reused. The
        // rename then replaces it instead of adding a second name that differs only in case.
        const fs::path target = files::findCaseInsensitive(request.currentFolder, name)
                                    .value_or(request.currentFolder / files::pathFromText(name));
        std::error_code ec;
        // symlink_status does not follow links, so a link or a folder at the target is refused
        // rather than replaced. If the status call fails, exists is false and the target counts as
        // absent.
        const fs::file_status status = fs::symlink_status(target, ec);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            failures.push_back(failureLine(target, text::W("nem szabályos állomány áll a helyén")));
            continue;
        }
        // The temporary lies in the target's folder, so the later rename stays within one folder.
        const fs::path temporary =
            request.currentFolder / files::pathFromText("." + name + ".atmasolas");
        std::string error;
        // A copy failure is reported against the source. The loop goes on, so every failing file
        // of the form is listed.
        if (!files::copyFileKeepTime(*source, temporary, true, &error)) {
            failures.push_back(failureLine(*source, error));
            continue;
        }
        staged.push_back({temporary, target});
    }
    // After any copy failure all staged temporaries are removed and nothing is renamed.
    if (!failures.empty()) {
        removeStaged(staged);
        return failures;
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        std::error_code ec;
        fs::rename(staged[i].temporary, staged[i].target, ec);
        // On a rename failure, the temporaries from this one onward are removed. Files renamed
        // before it stay in their new place.
        if (ec) {
            failures.push_back(failureLine(staged[i].target, ec.message()));
            removeStaged({staged.begin() + static_cast<std::ptrdiff_t>(i), staged.end()});
            return failures;
        }
    }
    // The calculation cache of the replaced template is stale.
    if (const std::optional<fs::path> cache =
            files::findCaseInsensitive(request.currentFolder, formId + ".chc")) {
        std::error_code ec;
        // Removal errors are ignored, and a missing cache is simply not found.
        fs::remove(*cache, ec);
    }

    // The template is looked up again without regard to case, because the rename kept an existing
    // target's spelling.
    const fs::path templatePath =
        files::findCaseInsensitive(request.currentFolder, formId + ".bev")
            .value_or(request.currentFolder / files::pathFromText(formId + ".bev"));
    const form::TemplateHeaderRead header = form::readTemplateHeaderFile(templatePath);
    // gate.legacyFormIds points at this local, which outlives the checkPackage call below.
    const shell::LegacyFormIds legacy =
        shell::LegacyFormIds::load(request.programFolder / shell::kLegacyFormIdsFile);
    const shell::CompanionDescription description =
        shell::readCompanionDescription(templatePath, false);
    shell::PackageGateRequest gate;
    gate.templatePath = templatePath;
    gate.formId = header.value.FormId;
    gate.programFolder = request.programFolder;
    gate.legacyFormIds = &legacy;
    // The form counts as failed, with its files left in place, when the header is not a template,
    // the package description cannot be read, or the gate refuses the package.
    if (!header.isTemplate() || !description.ok ||
        shell::checkPackage(gate, description.ifFound()).PackageRefused) {
        failures.push_back(failureLine(
            templatePath, text::W("az átmásolt nyomtatványcsomagot a program nem fogadja el")));
    }
    return failures;
}

}  // namespace

// Built once, on first use. The order of formIds is the order in which the forms are offered.
const PreviousEdition& PreviousEdition::standard() {
    static const PreviousEdition edition{
        "Software\\Zeno5",
        "SetupPath",
        "2005",
        {"0428",    "0429",    "0444U",   "05152",    "05215",   "0525",    "0526",    "0527",
         "0529E",   "0529PK",  "0529U",   "0543",     "0549",    "0565",    "0571",    "2004K_HP",
         "2004K30", "2004K32", "2004K33", "2004K36",  "2004K37", "2004K43", "2004K44", "2004K46",
         "2004K47", "2004K48", "2004K50", "2004K51",  "2004K52", "2004K53", "2004K54", "2004K55",
         "2004K56", "2004K57", "2004K58", "2004K59",  "2004K61", "2004K64", "2004K65", "2004K70",
         "2004K71", "2004K72", "2004K73", "M29_2004", "M63_2004"}};
    return edition;
}

std::optional<fs::path> previousTemplateFolder(const reg::Store& registry,
                                               const PreviousEdition& edition) {
    const std::optional<std::string> setupPath =
        registry.readString(reg::Root::CurrentUser, edition.registryKey, edition.valueName);
    // An empty value is treated like a missing one, so no folder is derived from it.
    if (!setupPath || setupPath->empty()) return std::nullopt;
    return files::join(files::pathFromText(*setupPath), "bev\\");
}

std::vector<OfferedForm> offeredForms(const PreviousEdition& edition,
                                      const fs::path& previousFolder,
                                      const fs::path& currentFolder) {
    std::vector<OfferedForm> offered;
    // The result follows edition.formIds. Forms without a template in the previous folder are left
    // out.
    for (const std::string& formId : edition.formIds) {
        const std::optional<fs::path> source =
            files::findCaseInsensitive(previousFolder, formId + ".bev");
        if (!source) continue;
        OfferedForm form;
        form.formId = formId;
        const std::optional<std::uint16_t> version = templateVersion(*source);
        // An unreadable header gives version 0 and the text "?". Any readable current template
        // above version 0 then counts as newer, and the user is asked.
        form.formVersion = version.value_or(0);
        form.version = version ? versionText(*version) : "?";
        if (const std::optional<fs::path> current =
                files::findCaseInsensitive(currentFolder, formId + ".bev"))
            form.currentVersion = templateVersion(*current);
        offered.push_back(std::move(form));
    }
    return offered;
}

TransferResult transferForms(const TransferRequest& request, Interaction* ui) {
    TransferResult result;
    // Progress has one step per requested form, and skipped forms step too.
    if (ui != nullptr) ui->beginProgress(text::W("Nyomtatványok áttöltése"), request.forms.size());
    for (std::size_t i = 0; i < request.forms.size(); ++i) {
        const OfferedForm& form = request.forms[i];
        // Example: previous 2.3 (515) and current 3.0 (768). 768 > 515, so the question names both
        // versions.
        if (form.currentIsNewer()) {
            const std::string question =
                text::W("A(z) ") + form.formId + text::W(" nyomtatvány jelenlegi változata (") +
                versionText(*form.currentVersion) + text::W(") újabb az áttöltendőnél (") +
                form.version + text::W(").\rLecseréli a régebbire?");
            // Without ui the newer current form is always kept. With ui, only an explicit Yes
            // replaces it.
            if (ui == nullptr || ui->question(question, Buttons::YesNoSafe) != Answer::Yes) {
                result.skipped.push_back(form.formId);
                if (ui != nullptr && !ui->stepProgress(i + 1)) {
                    result.cancelled = true;
                    break;
                }
                continue;
            }
        }
        // A form's failures are appended to the result and the form is not listed as transferred.
        // Cancel is checked only after a form finishes, so a form is never interrupted midway.
        std::vector<std::string> failures = transferOne(request, form.formId);
        if (failures.empty()) {
            result.transferred.push_back(form.formId);
        } else {
            result.failures.insert(result.failures.end(), failures.begin(), failures.end());
        }
        if (ui != nullptr && !ui->stepProgress(i + 1)) {
            result.cancelled = true;
            break;
        }
    }
    // Reached after a break too, so the progress is always closed once it was begun.
    if (ui != nullptr) ui->endProgress();
    return result;
}

TransferMessage transferMessage(const TransferResult& result) {
    // Skipped forms alone do not make the message an error.
    if (result.failures.empty() && !result.cancelled) {
        return {false, text::W("A bevallások áttöltése megtörtént.\rA frissítéshez indítsa újra "
                               "az Zeno-et!")};
    }
    std::string text = text::W("A nyomtatványok áttöltése nem sikerült teljesen.");
    if (result.cancelled) text += text::W("\rAz áttöltést megszakították.");
    // Each failure goes on its own "\r"-separated line, after the headline and the cancel note.
    for (const std::string& line : result.failures) text += "\r" + line;
    return {true, text};
}

}  // namespace zeno::housekeeping
