// Helpers of the shell's widget tests: modal windows driven from their own event loop, saved
// data files written byte by byte, and an interaction whose shell-open succeeds.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "platform/interaction.h"

namespace zeno::shell::gui_test {

using zeno::gui_test::onModal;

// Clicks the button with this object name; a missing one fails the test and closes the window.
inline void clickNamed(QWidget* window, const char* name) {
    if (auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name))) {
        button->click();
        return;
    }
    ADD_FAILURE() << "no button " << name;
    window->close();
}

struct SavedHeader {
    std::string formId, taxNumber, name, from, to, saved, info, taxId, remark;  // Windows-1250
};

// A "D4" data file with this header and no values.
inline std::string dataFileBytes(const SavedHeader& h) {
    std::string out = "D4";
    out += '\x12';
    const auto text = [&out](const std::string& s) {
        out += static_cast<char>(s.size() & 0xFF);
        out += static_cast<char>(s.size() >> 8);
        out += s;
    };
    const std::string version = "2.45.0";
    text(version);
    out += std::string(19 - version.size(), '\0');
    out += '\x01';
    out += h.remark.empty() ? '\x00' : '\x01';
    out += '\x00';
    for (const std::string* s :
         {&h.formId, &h.taxNumber, &h.name, &h.from, &h.to, &h.saved, &h.info, &h.taxId}) {
        text(*s);
    }
    if (!h.remark.empty()) text(h.remark);
    out += std::string(4, '\0');  // no static values, no dynamic pages
    return out;
}

inline void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Records like RecordingInteraction, but the desktop opens what it is given (unless `opens` is
// cleared: a desktop without a browser).
class OpeningInteraction : public RecordingInteraction {
  public:
    bool shellOpen(const std::string& target) override {
        RecordingInteraction::shellOpen(target);
        return opens;
    }
    bool opens = true;
};

}  // namespace zeno::shell::gui_test
