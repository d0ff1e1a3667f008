// The Windows font names of templates and the Liberation fonts that stand in for them: Arial →
// Liberation Sans, Times New Roman → Liberation Serif, Courier and Courier New → Liberation Mono.
#pragma once

#include <QString>

#include <string_view>

namespace zeno::form::paint {

// The family for a template's font name (Windows-1250), compared ignoring case; a name of none
// of those families ("Arial CE", "Tahoma" ...) takes Liberation Sans, the metric twin of Arial.
QString liberationFamily(std::string_view windowsName);

}  // namespace zeno::form::paint
