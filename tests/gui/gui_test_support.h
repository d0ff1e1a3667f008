// Helpers of the offscreen widget tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zeno::gui_test {

// Runs `action` on the next modal window, from inside that window's event loop, once it is up.
inline void onModal(std::function<void(QWidget*)> action, int attempts = 500) {
    QTimer::singleShot(10, [action = std::move(action), attempts]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            if (attempts > 0) {
                onModal(std::move(action), attempts - 1);
            } else {
                ADD_FAILURE() << "no modal window appeared";
            }
            return;
        }
        action(modal);
    });
}

}  // namespace zeno::gui_test
