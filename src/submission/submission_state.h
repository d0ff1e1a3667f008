// The submission state of a saved form, carried by its data file's extension (".dat" editable,
// ".kat" marked, ".elk" sent, ".fog" received, ".hib" rejected), and what the main window shows
// for it: the status panel's text and whether the form may be edited. The extension is compared
// without regard to case; any other extension is the editable state.
#pragma once

#include <filesystem>
#include <string>

namespace zeno::submission {

enum class SubmissionState { Editable = 0, Marked = 1, Sent = 2, Received = 3, Rejected = 4 };

SubmissionState SubmissionStateOf(const std::filesystem::path& dataFile);
// ".dat", ".kat", ".elk", ".fog", ".hib".
const char* extensionOf(SubmissionState state);

// What SetSubmissionState puts on the window: "Státusz : " and the state's text for status
// panel 3 (Windows-1250), and the form's Editable switch (on only in the editable state).
struct SubmissionStateView {
    std::string statusPanel;
    bool editable = true;
};
SubmissionStateView SetSubmissionState(SubmissionState state);

}  // namespace zeno::submission
