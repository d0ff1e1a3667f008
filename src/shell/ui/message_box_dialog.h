// The message dialog (MessageBox) and the wait window (WaitBox) as widgets: they place what
// shell/message_box.h describes. ShellInteraction routes the program's messages through them.
#pragma once

#include <QDialog>
#include <QPointer>

#include "platform/ui/qt_interaction.h"
#include "shell/message_box.h"

class QLabel;

namespace zeno::shell {

class TMessageBox : public QDialog {
    Q_OBJECT
  public:
    TMessageBox(const MessageBoxContent& content, QWidget* parent = nullptr);
    // The pressed button; the dismiss button when the box was closed otherwise.
    MessageButton result() const { return result_; }
    const MessageBoxGeometry& geometry() const { return geometry_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    MessageBoxGeometry geometry_;
    MessageButton result_;
};

// Shows the box modally; the dialog forces itself to the foreground, restoring a minimised
// main window first.
MessageButton showMessageBox(const MessageBoxContent& content, QWidget* parent = nullptr);

class TWaitBox : public QWidget {
    Q_OBJECT
  public:
    explicit TWaitBox(const WaitBoxContent& content, QWidget* parent = nullptr);
};

// Shows a wait box with the hourglass cursor while it lives.
class WaitBoxScope {
  public:
    WaitBoxScope(const WaitBoxContent& content, QWidget* parent);
    ~WaitBoxScope();
    WaitBoxScope(const WaitBoxScope&) = delete;
    WaitBoxScope& operator=(const WaitBoxScope&) = delete;

  private:
    QPointer<TWaitBox> box_;
};

// The program's Interaction: the message uses go through TMessageBox; the rest is
// QtInteraction's.
class ShellInteraction : public QtInteraction {
  public:
    using QtInteraction::QtInteraction;
    void setParentWindow(QWidget* parent);

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    Answer question(const std::string& text, Buttons buttons) override;
    void information(const std::string& caption, const std::string& text) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace zeno::shell
