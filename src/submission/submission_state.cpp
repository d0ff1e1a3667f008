/*
 * Maps a data file's extension to its submission state by its index in form::kStateExtensions,
 * whose order matches the enum values, and builds the status panel text and the editable switch
 * for a state.
 */
#include "submission/submission_state.h"

#include <array>

#include "form/data_file_name.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace zeno::submission {

SubmissionState SubmissionStateOf(const std::filesystem::path& dataFile) {
    const std::string extension = files::textFromPath(dataFile.extension());
    // The first extension that matches with case ignored gives the state. For example, ".ELK"
    // gives Sent.
    for (std::size_t state = 0; state < form::kStateExtensions.size(); ++state) {
        if (text::equalsIgnoreCase(extension, form::kStateExtensions[state]))
            return static_cast<SubmissionState>(state);
    }
    return SubmissionState::Editable;
}

const char* extensionOf(SubmissionState state) {
    return form::kStateExtensions[static_cast<std::size_t>(state)];
}

SubmissionStateView SetSubmissionState(SubmissionState state) {
    // Listed in enum order, so the state's value indexes its text.
    static const std::array<const char*, 5> kTexts = {"Módosítható", "Küldésre megjelölt",
                                                      "Elküldött", "Fogadott", "Hibás"};
    return {text::W("Státusz : ") + text::W(kTexts[static_cast<std::size_t>(state)]),
            state == SubmissionState::Editable};
}

}  // namespace zeno::submission
