#include "shell/ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include "platform/text_codec.h"

namespace zeno::shell {
namespace {
QString q(const std::string& cp1250) { return QString::fromStdString(text::toUtf8(cp1250)); }
}  // namespace

TfrmMain::TfrmMain(StartupState& startup, ShellServices services, std::vector<std::string> args,
                   QWidget* parent)
    : QMainWindow(parent), logic_(startup, services, std::move(args)) {
    setWindowTitle("Zeno 2006");
    resize(1024, 768);

    auto* fileMenu = menuBar()->addMenu(q(text::W("&Fájl")));
    QAction* quit = fileMenu->addAction(q(text::W("&Kilépés")));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(this);
        statusBar()->addWidget(panel, i == 4 ? 1 : 0);
        panels_.push_back(panel);
    }
    messageIcon_ = new QLabel(statusBar());
    messageIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    messageIcon_->setScaledContents(true);
    messageIcon_->setGeometry(318, 2, 16, 16);
    messageIcon_->hide();

    calcOffLabel_ = new QLabel(q(text::W("Kikapcsolt a számított mezők kezelése !")), this);
    calcOffLabel_->setStyleSheet("color: red; font-weight: bold;");
    statusBar()->addPermanentWidget(calcOffLabel_);
    calcOffLabel_->hide();

    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, [this] { calcOffLabel_->setVisible(!calcOffLabel_->isVisible()); });

    torvTimer_ = new QTimer(this);
    torvTimer_->setInterval(1000);
    connect(torvTimer_, &QTimer::timeout, this, [this] { messageIcon_->setVisible(!messageIcon_->isVisible()); });

    kukucs_ = new QTimer(this);
    kukucs_->setInterval(30000);
    connect(kukucs_, &QTimer::timeout, this, [this] {
        if (ticker_.tick()) {
            kukucs_->stop();
            emit pollMailbox();
            kukucs_->start();
        }
    });
}

TfrmMain::~TfrmMain() { logic_.destroy(); }

bool TfrmMain::create() {
    if (!logic_.create()) return false;
    setWindowTitle(q(logic_.caption()));
    // The mailbox module switches the timer on when the mailbox is available; a command-line
    // run never polls.
    setMailboxAvailable(false);
    return true;
}

void TfrmMain::setCalcOn(bool on) {
    if (on) {
        timer1_->stop();
        calcOffLabel_->hide();
    } else {
        calcOffLabel_->show();
        timer1_->start();
    }
}

void TfrmMain::setMailboxAvailable(bool available) {
    if (available && !logic_.commandLine().isUnattendedRun()) {
        kukucs_->start();
    } else {
        kukucs_->stop();
    }
}

void TfrmMain::setMessagesWaiting(bool waiting) {
    if (waiting) {
        if (!torvTimer_->isActive()) torvTimer_->start();
    } else {
        torvTimer_->stop();
        messageIcon_->hide();
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    const int dpi = screen() ? static_cast<int>(screen()->logicalDotsPerInchX()) : 96;
    logic_.firstShown(dpi);
    panels_[0]->setText(q(logic_.versionStatusText()));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The open form joins here once forms can be opened in this window.
    if (!logic_.close(OpenFormState{})) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace zeno::shell
