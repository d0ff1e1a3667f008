// The main window's part of the mailbox: opening the mailbox when the window starts (the poll
// timer, the duplicate check and the first poll), every poll of the timer with the blinking
// message icon, the status panel's submission state, and the commands of the mailbox menus.
// The decisions are MailboxCommands'; this part only shows them on the window.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "shell/mailbox_commands.h"
#include "shell/main_window_commands.h"

namespace zeno::shell {

class FormSession;
class TfrmMain;
struct StartupState;
struct ShellServices;
struct Folders;

class MailboxWindowPart : public QObject {
  public:
    MailboxWindowPart(TfrmMain& window, FormSession& session, const StartupState& startup,
                      const ShellServices& services, const Folders& folders);
    ~MailboxWindowPart() override;

    // The form was reopened by a command of the mailbox (the window updates its views).
    std::function<void()> formReopened;

    // OpenMailbox at the window's start: the timer, the duplicate check and one poll.
    void start();
    // One poll; a form the poll moved is reopened in its new state.
    void poll();
    // "Státusz : " in status panel 3 and the submission state the enabling rules read.
    void showState();
    // Carries out a mailbox command; false for a command that is not the mailbox's.
    bool run(Command command);

  private:
    TfrmMain& window_;
    FormSession& session_;
    Interaction& ui_;
    MailboxCommands commands_;
    bool available_ = false;
};

}  // namespace zeno::shell
