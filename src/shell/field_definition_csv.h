// "A mező definíciós file (CSV) létrehozása": the list of a form's fields for developers who fill
// the form from other programs: one CSV line per field with its code, identifier, kind, length,
// position and field code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/interaction.h"

namespace zeno::form {
class TNY;
}

namespace zeno::shell {

// The first line of the file.
inline constexpr const char* kFieldDefinitionHeader =
    "Nyomtatvany,Kod,Adoazon ,Adattipus,Max_hossz,Lap,Sor,Oszlop,Dinamikus,EAZON";

// The file's text (Windows-1250, every line ended by CR LF): the header line, then one line per
// field in tab order, "FormId,_DID,_VID,kind,length,_PID,_ROW,_COL,dynamic," and the field code.
//   kind:    "S" for the text kinds (dtAll to dtCode), "L" for dtLogical, "N" for the others;
//   length:  _ML, for a date plus the literal characters of its mask _F (those before a "!"
//            that are none of "#", "%", ",", "-", ".", "/");
//   dynamic: "T" on a dynamic page, else "F";
//   code:    the stored _CID with characters 3 to 6 as "0001" when it is longer than 10
//            characters, else nothing.
std::string fieldDefinitionCsv(const form::TNY& form);

// The save dialog: "CSV állomány mentése", "CSV file" (*.csv).
std::string fieldDefinitionDialogTitle();
std::vector<FileFilter> fieldDefinitionFilters();
// The chosen name with ".CSV" added when it has no extension.
std::filesystem::path withCsvExtension(const std::filesystem::path& chosen);

// The command: the save dialog (starting in `startFolder`), then the file written in one step,
// in UTF-8 (what spreadsheets on Linux read without asking).
// A failed write is shown as an error and leaves an older file whole. False when cancelled or
// not written.
bool saveFieldDefinitionFile(const form::TNY& form, Interaction& ui,
                             const std::filesystem::path& startFolder);

}  // namespace zeno::shell
