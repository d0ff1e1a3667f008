/*
 * Lets the user pick one XML file: the path box is read-only and filled only through the browse
 * button, OK stays disabled until a non-empty path is set, and chooseXmlFile runs the dialog
 * modally and returns that path.
 */
#include "submission/ui/xml_file_dialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeno::submission::ui {

XmlFileDialog::XmlFileDialog(QWidget* parent)
    : QDialog(parent), path_(new QLineEdit(this)), ok_(new QPushButton("OK", this)) {
    setObjectName("XmlFileDialog");
    setWindowTitle(QString::fromUtf8("XML file ellenőrzése"));
    path_->setReadOnly(true);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("browse");
    auto* cancel = new QPushButton(QString::fromUtf8("Mégsem"), this);
    ok_->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QString::fromUtf8("Kérem adja meg az ellenőrizendő XML filet-t !"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(path_);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getOpenFileName(this, QString::fromUtf8("Kéram adja meg az XML file-t"),
                                         path_->text(), QStringLiteral("XML (*.xml)"));
        // An empty answer means the file dialog was cancelled, so the earlier choice stays.
        if (!chosen.isEmpty()) setFile(chosen);
    });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void XmlFileDialog::setFile(const QString& path) {
    path_->setText(path);
    ok_->setEnabled(!path.isEmpty());
}

std::filesystem::path XmlFileDialog::file() const {
    // The box's text goes through its UTF-8 std::string form.
    return std::filesystem::path(path_->text().toStdString());
}

std::optional<std::filesystem::path> chooseXmlFile(QWidget* parent) {
    XmlFileDialog dialog(parent);
    // Anything but OK, including the close box, gives no file.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.file();
}

}  // namespace zeno::submission::ui
