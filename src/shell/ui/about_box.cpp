/*
 * Gathers the about box's facts once, before the dialog is built, from the startup state, the
 * command line, the optional form session and Qt's system queries. helpDeskAddressOf picks the
 * link address by operating mode. The dialog only shows AboutInfo through aboutLines, puts the
 * link after the second line, blinks the product word and saves the lines when the picture is
 * released. Texts pass between Windows-1250 strings and QString through the two helpers below.
 */
#include "shell/ui/about_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/files.h"
#include "platform/interaction_rules.h"
#include "platform/text_codec.h"
#include "shell/form_session.h"
#include "shell/package_description.h"

namespace zeno::shell {
namespace {

QString q(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}

std::string cp1250(const QString& text) {
    return text::fromUtf8(text.toStdString()).bytes;
}

}  // namespace

AboutInfo gatherAboutInfo(const AboutSources& sources) {
    AboutInfo info;
    info.generalMode = sources.startup.mode.GeneralMode;
    info.programVersion = sources.startup.ProgramVersion;
    FormSession* session = sources.session;
    // Without a session, the library version and the form state stay at AboutInfo's defaults.
    if (session != nullptr) {
        info.libraryVersion = session->libraryVersion();
        info.formOpen = session->isOpen();
    }
    // The data file and template version are read only for an open form.
    if (info.formOpen) {
        info.dataFile = files::textFromPath(session->dataFilePath());
        info.templateVersion = session->formVersion();
    }
    const CommandLine& commandLine = sources.commandLine;
    const StartFile start = startFileOf(commandLine.kind, commandLine.file);
    // Any start-file kind counts as started with an argument, but only an XML file shows its path,
    // and only a data package or an XML file is hashed.
    info.startedWithArgument = start != StartFile::None;
    if (start == StartFile::Xml) info.xmlFile = files::textFromPath(commandLine.file);
    if (start == StartFile::DataPackage || start == StartFile::Xml) {
        // A start file that can't be read is simply not hashed, and the box still shows.
        if (const ReadValue<std::string> bytes = files::readFile(commandLine.file); bytes.ok)
            info.startFileHash = groupedSha1(bytes.value);
    }
    info.programPath = cp1250(QCoreApplication::applicationFilePath());
    info.system =
        cp1250(QSysInfo::prettyProductName() + QStringLiteral(" ") + QSysInfo::kernelVersion());
    info.memoryKb = physicalMemoryKb();
    return info;
}

std::string helpDeskAddressOf(const AboutSources& sources) {
    // Authority mode takes the address from the program folder's help-desk page and never consults
    // the session.
    if (!sources.startup.mode.GeneralMode)
        return authorityHelpDeskPage(sources.startup.programFolder);
    // In general mode the open form's package names its own help desk.
    const FormSession* session = sources.session;
    // Without an open form the answer is empty, which hides the link.
    return session != nullptr && session->isOpen()
               ? session->packageDescription().UgyfelszolgalatURL
               : std::string();
}

TAboutBox::TAboutBox(AboutInfo info, std::string helpDesk, std::filesystem::path aboutFile,
                     Interaction& ui, QWidget* parent)
    : QDialog(parent),
      info_(std::move(info)),
      helpDesk_(std::move(helpDesk)),
      aboutFile_(std::move(aboutFile)),
      ui_(ui) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(q(aboutCaption()));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    picture_->setCursor(Qt::PointingHandCursor);
    picture_->installEventFilter(this);
    top->addWidget(picture_, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    const std::vector<std::string> texts = aboutLines(info_);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(q(texts[i]), this);
        label->setObjectName(QStringLiteral("line%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        lines->addWidget(label);
        // The help-desk link stands under the version.
        if (i == 1) {
            link_ = new QLabel(this);
            link_->setObjectName(QStringLiteral("helpDesk"));
            link_->setTextFormat(Qt::RichText);
            // The address is HTML-escaped because the label renders rich text; it serves as both
            // the href and the visible text.
            const QString address = q(helpDesk_).toHtmlEscaped();
            link_->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
            link_->setOpenExternalLinks(false);
            // Opened as "Hibabejelentés" opens it: through the desktop, which refuses anything
            // but a web address or a file.
            connect(link_, &QLabel::linkActivated, this,
                    [this] { ui_.shellOpen(text::toUtf8(helpDesk_)); });
            link_->setVisible(!helpDesk_.empty());
            lines->addWidget(link_);
        }
    }
    top->addLayout(lines);
    layout->addLayout(top);

    product_ = new QLabel(QStringLiteral("ZENO"), this);
    product_->setObjectName(QStringLiteral("product"));
    QFont font(QStringLiteral("Arial"), 25);
    font.setBold(true);
    product_->setFont(font);
    // Keeps its place while it is hidden, so the box does not jump.
    QSizePolicy policy = product_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    product_->setSizePolicy(policy);
    layout->addWidget(product_, 0, Qt::AlignCenter);
    blink_ = new QTimer(this);
    blink_->setInterval(kBlinkMs);
    // Each tick flips the word's visibility, so it is shown for 2000 ms and hidden for 2000 ms;
    // the timer is parented to the dialog and goes with it.
    connect(blink_, &QTimer::timeout, this,
            [this] { product_->setVisible(!product_->isVisible()); });
    blink_->start();

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ && event->type() == QEvent::MouseButtonRelease) {
        saveAboutFile(info_, aboutFile_, ui_);
        // Returning true consumes the release, so the picture does nothing else with it; every
        // other event goes to the default filter.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void showAboutBox(const AboutSources& sources, Interaction& ui, QWidget* parent) {
    TAboutBox box(gatherAboutInfo(sources), helpDeskAddressOf(sources),
                  sources.startup.programFolder / kAboutFileName, ui, parent);
    // The box is modal and lives on the stack, so it and its timer are destroyed when exec
    // returns.
    box.exec();
}

}  // namespace zeno::shell
