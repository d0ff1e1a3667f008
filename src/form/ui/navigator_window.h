// TFDPNavi: the small navy window inside the form that shows and changes the instance of the
// active dynamic page. Its buttons, the instance box and the labels follow the engine's
// NavigatorState; the decisions are DynamicPages'. It can be dragged with the left mouse button
// anywhere on its surface and never leaves its parent's area.
#pragma once

#include <QFrame>

#include <functional>

#include "form/dynamic_pages.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;

namespace zeno {
class Interaction;
}

namespace zeno::form::ui {

class NavigatorWindow : public QFrame {
  public:
    NavigatorWindow(TNY& form, DynamicPages& pages, Interaction& interaction, QWidget* parent);

    // Shows the state: hidden unless it is visible; placed 30 pixels from the parent's right
    // edge and 30 below its top when it appears.
    void refresh();

    QToolButton* button(NavigatorButton which) const;
    QPushButton* createButton() const { return create_; }
    QPushButton* deleteButton() const { return remove_; }
    QLineEdit* instanceBox() const { return number_; }

    // After every change of the shown instance or the instance count.
    std::function<void()> OnChanged;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void after(bool changed);

    TNY& form_;
    DynamicPages& pages_;
    Interaction& interaction_;
    QToolButton* buttons_[6] = {};
    QLineEdit* number_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* max_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPoint grab_;
    bool settingText_ = false;
};

}  // namespace zeno::form::ui
