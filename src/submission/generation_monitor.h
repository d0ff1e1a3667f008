// What the "XML file generálás" window shows and decides while a form-data XML is written: the
// progress bar's range and position, the "Feldolgozva :" and "Jó :" counts ("<n> db" from the
// second block on), and closing during the run: the question "Megszakítja a betöltést?", whose
// yes sets the cancel flag so that the writer stops at its next block and writes nothing. The
// window stays until the run has ended.
#pragma once

#include <string>

#include "submission/form_data_xml.h"

namespace zeno {
class Interaction;
}

namespace zeno::submission {

class GenerationMonitor : public GenerationProgress {
  public:
    explicit GenerationMonitor(Interaction& ui) : ui_(ui) {}

    void start(int maximum) override;
    void advance(int written) override;
    bool cancelled() override { return cancelled_; }
    // The run has ended: the window may close without a question.
    void finish() { running_ = false; }

    int maximum() const { return maximum_; }
    int position() const { return position_; }
    // The text after "Feldolgozva :" and "Jó :": empty before the second block.
    const std::string& countText() const { return count_; }

    // The user closes the window: during a run the question, and false (the run ends first).
    bool closeRequested();

  private:
    Interaction& ui_;
    bool running_ = false;
    bool cancelled_ = false;
    int maximum_ = 0;
    int position_ = 0;
    std::string count_;
};

}  // namespace zeno::submission
