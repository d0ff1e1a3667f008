// Text at the edge of the housekeeping windows: engine texts are Windows-1250, widgets take
// QString.
#pragma once

#include <QString>
#include <string>

#include "platform/text_codec.h"

namespace zeno::housekeeping::ui {

inline QString q(const std::string& cp1250) {
    return QString::fromStdString(text::toUtf8(cp1250));
}

inline std::string cp(const QString& shown) {
    return text::fromUtf8(shown.toStdString()).bytes;
}

}  // namespace zeno::housekeeping::ui
