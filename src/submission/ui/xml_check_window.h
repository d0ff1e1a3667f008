// The check window of the XML file check ("XML file formai és tartalmi ellenőrzése"): progress
// over the file's bytes, the three counters, the remaining time and the hint; while a large file
// is validated, the progress-only view "XML formai ellenőrzése XSD szerint". Closing it asks
// "Megszakítja a betöltést?" and a yes cancels the run. It stays on top and cannot be minimised.
#pragma once

#include <QDialog>

#include <chrono>
#include <cstdint>

#include "submission/xml_check.h"

class QLabel;
class QProgressBar;

namespace zeno::submission::ui {

class XmlCheckWindow : public QDialog, public XmlCheckProgress {
  public:
    explicit XmlCheckWindow(QWidget* parent = nullptr);

    void start(std::uintmax_t bytes) override;
    void validating(bool on) override;
    void advance(std::uintmax_t position, int processed, int erroneous, int good) override;
    bool cancelled() override;

    // "hh:mm:ss" of the estimate elapsed × (size − position) / position.
    static QString remainingText(std::chrono::milliseconds elapsed, std::uintmax_t position,
                                 std::uintmax_t size);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool askToCancel();

    QProgressBar* progress_;
    QLabel* processed_;
    QLabel* erroneous_;
    QLabel* good_;
    QLabel* remaining_;
    QLabel* hint_;
    std::uintmax_t size_ = 0;
    std::chrono::steady_clock::time_point started_;
    bool cancelled_ = false;
};

}  // namespace zeno::submission::ui
