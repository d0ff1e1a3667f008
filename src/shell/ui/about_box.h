// The about box ("Névjegy", "ZENO Névjegy"): the program's name and version, the help-desk link,
// the open form's data file, the program path, the system and its memory, the hash of the file
// the program was started with, and the blinking product word. A click on the picture saves the
// lines into "zenoinfo.txt" in the program folder.
#pragma once

#include <QDialog>

#include <filesystem>
#include <string>

#include "platform/interaction.h"
#include "shell/main_window_tools.h"
#include "shell/startup.h"

class QLabel;
class QTimer;

namespace zeno::shell {

class FormSession;

// Where the about box takes its facts from.
struct AboutSources {
    const StartupState& startup;
    const CommandLine& commandLine;
    FormSession* session = nullptr;  // the window's form session; null before it is made
};

// The facts of the running program: versions, the open form's file, the start file's hash,
// the program path, the system and its memory.
AboutInfo gatherAboutInfo(const AboutSources& sources);
// The page of "Hibabejelentés" and the about box's link (Windows-1250): in authority mode the
// help-desk setting, in general mode the open form package's UgyfelszolgalatURL; empty: none.
std::string helpDeskAddressOf(const AboutSources& sources);

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    // `helpDesk` (Windows-1250) is shown as a link when it is not empty; `aboutFile` is where a
    // click on the picture saves the lines.
    TAboutBox(AboutInfo info, std::string helpDesk, std::filesystem::path aboutFile,
              Interaction& ui, QWidget* parent = nullptr);

    QLabel* picture() const { return picture_; }
    QLabel* helpDeskLink() const { return link_; }
    QLabel* productWord() const { return product_; }

    // The product word's blink interval.
    static constexpr int kBlinkMs = 2000;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    AboutInfo info_;
    std::string helpDesk_;
    std::filesystem::path aboutFile_;
    Interaction& ui_;
    QLabel* picture_ = nullptr;
    QLabel* link_ = nullptr;
    QLabel* product_ = nullptr;
    QTimer* blink_ = nullptr;
};

// Gathers the facts and shows the box until "&Ok".
void showAboutBox(const AboutSources& sources, Interaction& ui, QWidget* parent);

}  // namespace zeno::shell
