// TfrmMain: the main window's frame: caption, status bar, the three timers and the shut-down.
// Its decisions live in MainWindowLogic; this class holds the widgets.
#pragma once

#include <QMainWindow>

#include "shell/main_window_logic.h"

class QLabel;
class QTimer;

namespace zeno::shell {

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(StartupState& startup, ShellServices services, std::vector<std::string> args,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The creation steps; false when the program must end.
    bool create();
    MainWindowLogic& logic() { return logic_; }

    // Switches the calculated fields on or off: while off, a red label blinks.
    void setCalcOn(bool on);
    // The mailbox poll of the 30-second timer; the mailbox module connects to it.
    void setMailboxAvailable(bool available);
    // Shows or hides the blinking received-message icon.
    void setMessagesWaiting(bool waiting);

signals:
    void pollMailbox();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindowLogic logic_;
    bool shownOnce_ = false;
    QLabel* calcOffLabel_ = nullptr;
    QLabel* messageIcon_ = nullptr;
    std::vector<QLabel*> panels_;
    QTimer* timer1_ = nullptr;     // blinks the label while the calculated fields are off
    QTimer* torvTimer_ = nullptr;  // blinks the received-message icon
    QTimer* kukucs_ = nullptr;     // 30 s; every 11th tick polls the mailbox
    MailboxPollTicker ticker_;
};

}  // namespace zeno::shell
