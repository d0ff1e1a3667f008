// The plain-text print ("Nyomtatás szövegként"): the chosen page instances as lines of text
// (the page's name and instance, then every field in tab order as "_VID= value", multi-line
// fields indented), wrapped to the sheet's width in Courier 10 pt and printed top to bottom.
// Positions are read in 1/600 inch and the line step is never less than the font's line
// spacing, so lines do not overlap at any printer resolution.
#pragma once

#include <string>
#include <vector>

#include "platform/read_result.h"
#include "print/page_selection.h"

namespace zeno::form {
class TNY;
class TDE;
}  // namespace zeno::form

namespace zeno::print {

class PrintDevice;

// A field's value as the text print shows it: formatted by its picture unless the picture
// begins with "%" (each "#" takes the next character of the raw text, "-", "." and "/" are
// copied; it ends where the raw text runs out), else the value.
std::string textPrintValue(const form::TDE& field);

// The unwrapped lines of the sheets (Windows-1250); dynamic pages are shown at each instance
// and put back as they were.
std::vector<std::string> textPrintLines(form::TNY& form, const std::vector<PrintSheet>& sheets);

// A line broken to `width` characters: after spaces, commas and hyphens; continuation lines are
// indented by two spaces; a word longer than a line stands on lines of its own, cut into
// line-long pieces.
std::vector<std::string> wrapLine(const std::string& line, int width);

// Prints the lines on A4 portrait sheets of the device, in one job.
ReadResult printTextLines(const std::vector<std::string>& lines, PrintDevice& device,
                          const std::string& title);

}  // namespace zeno::print
