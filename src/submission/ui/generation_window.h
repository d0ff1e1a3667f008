// TfrmGen0608XML, the window "XML file generálás" of a form-data XML run: a progress bar and the
// counts "Feldolgozva :" and "Jó :". It is the run's progress; closing it during the run asks
// "Megszakítja a betöltést?" through GenerationMonitor, and a yes stops the run at its next
// block with nothing written. The window keeps the user interface breathing between blocks.
#pragma once

#include <QDialog>
#include <functional>

#include "submission/generation_monitor.h"

class QLabel;
class QProgressBar;

namespace zeno {
class Interaction;
}

namespace zeno::submission::ui {

class TfrmGen0608XML : public QDialog, public GenerationProgress {
    Q_OBJECT
  public:
    explicit TfrmGen0608XML(Interaction& ui, QWidget* parent = nullptr);

    // Shows the window, runs `job` with the window as its progress, and closes the window when
    // the job has ended.
    GenerationResult run(const std::function<GenerationResult(GenerationProgress&)>& job);

    void start(int maximum) override;
    void advance(int written) override;
    bool cancelled() override { return monitor_.cancelled(); }

    void reject() override;

  private:
    GenerationMonitor monitor_;
    QProgressBar* bar_;
    QLabel* processed_;
    QLabel* good_;
};

}  // namespace zeno::submission::ui
