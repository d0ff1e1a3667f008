// The footer of every printed page: the status text (what the print says about the form's
// check state or origin), the left text naming the program version, template version and
// status, the right text with the print time from the injectable clock; and the footer's
// painting, shrinking from 13 pt until both texts fit the sheet.
#pragma once

#include <QSize>

#include <string>

#include "platform/system_context.h"

namespace zeno::form::paint {
class Canvas;
}

namespace zeno::print {

// Where the form being printed comes from, for its status text.
struct FooterSource {
    bool xmlEditing = false;      // an XML file is open for editing
    bool sentOrXmlFile = false;   // a sent submission, or an XML file from the command line
    bool commandLineRun = false;  // a command-line run shows the form
    std::string silentCheck;      // the silent check's verdict otherwise (Windows-1250)
};

// "Szerkesztésre megnyitott XML", "KR-nek átadott nyomtatvány", "Megtekintésre megnyitva" or
// the silent check's verdict.
std::string footerStatus(const FooterSource& source);

struct FooterNames {
    std::string programVersion;  // ProgramVersion
    int templateMajor = 0;
    int templateMinor = 0;
    bool generalMode = false;
    std::string organisation;          // RNev, the organisation's short name in general mode
    bool unknownOrganisation = false;  // PackageUnverified in ViewMode
};

// FooterLeft: "e-torv_P_(<version>)_<major>.<minor>" with "_<status>" unless the status is
// "Ellenőrzött"; "e-<RNev>" in general mode and "Ismeretlen_szervezet" for an unverified
// package's viewing replace "e-torv".
std::string footerLeft(const FooterNames& names, const std::string& status);
// FooterRight: "Nyomtatva : " + the time "yyyy.mm.dd hh.mm.ss".
std::string footerRight(const LocalDateTime& time);

// Paints the footer onto a target of `size` pixels at `dpi`: Arial bold from 13 pt down until
// left + five spaces + right fits the width less 4/30 of it; black on white, the left text from
// 2/30 of the width, the right text ending 2/30 before the right edge; the row's top is 1.6
// times the height of "W" above the bottom, and only the texts' own boxes are painted white.
// Answers the font size used (0 when both texts are empty: nothing is painted).
int paintFooter(form::paint::Canvas& canvas, QSize size, int dpi, const std::string& left,
                const std::string& right);

}  // namespace zeno::print
