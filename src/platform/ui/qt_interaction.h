// The user interaction with Qt dialogs: message boxes, the notice and choice windows, the wait
// box, progress, file and folder choosers and shell-open through the desktop. What a dialog
// shows and what its answer means comes from platform/interaction_rules.h; this class only
// builds the widgets.
#pragma once

#include <QPointer>

#include <memory>

#include "platform/interaction.h"

class QLabel;
class QProgressDialog;
class QWidget;

namespace zeno {

namespace dialog {
class ProgressRange;
struct MessageBoxLayout;
}  // namespace dialog

class QtInteraction : public Interaction {
  public:
    // Dialogs are centred on `parent` (the main window) when it is given.
    explicit QtInteraction(QWidget* parent = nullptr);
    ~QtInteraction() override;
    QtInteraction(const QtInteraction&) = delete;
    QtInteraction& operator=(const QtInteraction&) = delete;

    void setParentWindow(QWidget* parent);

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    Answer question(const std::string& text, Buttons buttons) override;
    void information(const std::string& caption, const std::string& text) override;
    bool notice(const Notice& notice) override;
    std::optional<std::size_t> choose(const Choice& choice) override;

    void showWait(const std::string& text) override;
    void hideWait() override;
    void beginProgress(const std::string& caption, std::size_t total) override;
    bool stepProgress(std::size_t done) override;
    void endProgress() override;
    void setProgressCaption(const std::string& caption) override;
    void breathe() override;

    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    std::optional<std::string> chooseOpenFile(const std::string& title,
                                              const std::string& startFolder,
                                              const std::vector<FileFilter>& filters) override;
    std::optional<std::string> chooseSaveFile(const std::string& title,
                                              const std::string& startPath,
                                              const std::vector<FileFilter>& filters) override;

    // Web addresses go to the desktop's handler, local paths open as files
    // (QDesktopServices); the target is UTF-8. Never through a shell.
    bool shellOpen(const std::string& target) override;
    void beep() override;

  private:
    Answer showMessage(const dialog::MessageBoxLayout& layout);

    // Widgets are held by QPointer: a parent window that closes deletes them with itself.
    QPointer<QWidget> parent_;
    QPointer<QWidget> waitBox_;
    QPointer<QLabel> waitText_;
    bool waitCursor_ = false;
    QPointer<QProgressDialog> progress_;
    std::unique_ptr<dialog::ProgressRange> progressRange_;
};

}  // namespace zeno
