/*
 * Maps a template font name to a Liberation family by lowercasing it and matching its start, with
 * anything unmatched falling back to Sans.
 */
#include "form/paint/font_mapping.h"

#include "platform/text_codec.h"

namespace zeno::form::paint {

QString liberationFamily(std::string_view windowsName) {
    const std::string name = text::toLower(windowsName);
    if (name.starts_with("times")) return QStringLiteral("Liberation Serif");
    if (name.starts_with("courier")) return QStringLiteral("Liberation Mono");
    return QStringLiteral("Liberation Sans");
}

}  // namespace zeno::form::paint
