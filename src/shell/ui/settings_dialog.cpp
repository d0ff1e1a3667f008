/*
 * Builds the settings dialog with fixed geometry from the model's placed rows: one check box per
 * row, ticked from model.values, plus extra widgets for four rows: a red note for PrintBW, a mask
 * button for FileMask, a proxy button for Update, and a read-only folder box with a chooser for
 * Signature. Toggling FileMask goes to the model at once through setFileMask, and the model then
 * decides whether the mask button is enabled; the Signature box only enables its own folder
 * widgets. Ok copies every shown tick and the folder text into model.values and accepts, while
 * cancel rejects without writing the ticks.
 */
#include "shell/ui/settings_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>

#include "form/ui/file_mask_dialog.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/interaction_rules.h"
#include "platform/text_codec.h"
#include "shell/ui/cp1250_text.h"

namespace zeno::shell {
namespace {

using text::W;

// kLeft is the left margin and kWidth the content width, so the dialog is 12 * 2 + 420 = 444
// pixels wide.
constexpr int kLeft = 12;
constexpr int kWidth = 420;

// The tick of a row in the model's values.
bool& tick(SettingsValues& v, SettingsRow row) {
    // One mapping serves both directions: the constructor reads the tick through it and takeTicks
    // writes through it, so a row always reads and writes the same field.
    switch (row) {
        case SettingsRow::OnExit:
            return v.OnExit;
        case SettingsRow::CalcOn:
            return v.CalcOn;
        case SettingsRow::ShowTip:
            return v.ShowTip;
        case SettingsRow::PicPrint:
            return v.PicPrint;
        case SettingsRow::PrintBW:
            return v.PrintBW;
        case SettingsRow::Owerwrite:
            return v.Owerwrite;
        case SettingsRow::BlockWhite:
            return v.BlockWhite;
        case SettingsRow::FileMask:
            return v.FileMask;
        case SettingsRow::AlwaysQuerySave:
            return v.AlwaysQuerySave;
        case SettingsRow::Homebanking:
            return v.Homebanking;
        case SettingsRow::Update:
            return v.Update;
        case SettingsRow::Signature:
            return v.Signature;
    }
    // Reached only for a value outside the listed enumerators, which then maps to Signature.
    return v.Signature;
}

}  // namespace

TfrmBeallitasok::TfrmBeallitasok(UserOptions& options, SettingsModel& model, Interaction& ui,
                                 QWidget* parent)
    : QDialog(parent), options_(options), model_(model), ui_(ui) {
    setObjectName(QStringLiteral("frmBeallitasok"));
    setWindowTitle(shown(W("Beállítások")));
    // The default runs the mask dialog modally on the current FileMaszk and replaces it only when
    // that dialog is accepted.
    runMaskDialog = [this](UserOptions& target) {
        form::TfrmMaszk mask(target.FileMaszk, this);
        if (mask.exec() == QDialog::Accepted) target.FileMaszk = mask.mask();
    };
    for (const SettingsModel::PlacedRow& placed : model.rows()) {
        auto* box = new QCheckBox(QString::fromUtf8(SettingsModel::caption(placed.row)), this);
        box->setObjectName(QStringLiteral("row%1").arg(static_cast<int>(placed.row)));
        // Placement is absolute: placed.top from the model is the box's y position, and every box
        // starts 300 pixels wide.
        box->setChecked(tick(model.values, placed.row));
        box->setGeometry(kLeft, placed.top, 300, 20);
        // takeTicks walks this map, so only rows the model placed are written back.
        boxes_[placed.row] = box;
        // x of the side buttons: 12 + 310 = 322, just past the 300-pixel box.
        const int right = kLeft + 310;
        switch (placed.row) {
            case SettingsRow::PrintBW: {
                auto* note = new QLabel(shown(W("Színes nyomtatáshoz kapcsolja ki !")), this);
                note->setStyleSheet(QStringLiteral("color: red"));
                // The note starts at x 212, inside the default box width, so the box is narrowed
                // to 190 pixels and ends at 202.
                note->setGeometry(kLeft + 200, placed.top, 220, 20);
                box->setFixedWidth(190);
                break;
            }
            case SettingsRow::FileMask:
                box->setEnabled(model.fileMaskEnabled());
                maskButton_ = new QPushButton(shown(W("Beállítás")), this);
                maskButton_->setObjectName(QStringLiteral("mask"));
                maskButton_->setGeometry(right, placed.top - 2, 100, 24);
                maskButton_->setEnabled(model.maskButtonEnabled());
                // The model decides the mask button's state after each toggle rather than
                // following the tick directly.
                connect(box, &QCheckBox::toggled, this, [this](bool on) {
                    model_.setFileMask(on, options_);
                    maskButton_->setEnabled(model_.maskButtonEnabled());
                });
                connect(maskButton_, &QPushButton::clicked, this,
                        [this] { runMaskDialog(options_); });
                break;
            case SettingsRow::Update: {
                auto* proxy = new QPushButton(shown(W("Proxy beállítás")), this);
                proxy->setObjectName(QStringLiteral("proxy"));
                proxy->setGeometry(right, placed.top - 2, 100, 24);
                // The proxy button gets only its enabled state here; no click handler is
                // connected.
                proxy->setEnabled(model.proxyEnabled());
                break;
            }
            case SettingsRow::Signature:
                folder_ = new QLineEdit(shown(model.values.signatureFolder), this);
                folder_->setObjectName(QStringLiteral("folder"));
                // Read-only: the path changes only through the chooser button, and the tooltip
                // shows a path too long for the box.
                folder_->setReadOnly(true);
                folder_->setToolTip(folder_->text());
                folder_->setGeometry(kLeft + 20, placed.top + 22, kWidth - 60, 22);
                chooseFolder_ = new QPushButton(QStringLiteral("..."), this);
                chooseFolder_->setObjectName(QStringLiteral("chooseFolder"));
                chooseFolder_->setGeometry(kLeft + kWidth - 36, placed.top + 22, 30, 22);
                for (QWidget* w :
                     {static_cast<QWidget*>(folder_), static_cast<QWidget*>(chooseFolder_)})
                    w->setEnabled(model.folderEnabled());
                connect(box, &QCheckBox::toggled, this, [this](bool on) {
                    folder_->setEnabled(on);
                    chooseFolder_->setEnabled(on);
                });
                connect(chooseFolder_, &QPushButton::clicked, this, [this] {
                    // Starts at the folder in the box, or in the home folder when it is gone.
                    std::string start = text::fromUtf8(folder_->text().toStdString()).bytes;
                    std::error_code ec;
                    // The error_code overload keeps is_directory from throwing; an error counts as
                    // not a folder, so the chooser starts in the home folder.
                    if (start.empty() ||
                        !std::filesystem::is_directory(files::pathFromText(start), ec))
                        start = text::fromUtf8(QDir::homePath().toStdString()).bytes;
                    // A cancelled chooser returns nothing and leaves the box as it was.
                    if (const auto chosen =
                            ui_.chooseFolder(W("Digitális aláírás könyvtára"), start)) {
                        folder_->setText(shown(*chosen));
                        folder_->setToolTip(folder_->text());
                    }
                });
                break;
            default:
                break;
        }
    }
    auto* ok = new QPushButton(shown(W("&Ok")), this);
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new QPushButton(shown(W("&Mégsem")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Centred on 210: Ok spans x 100 to 200 and cancel spans 220 to 320, with a 20-pixel gap.
    ok->setGeometry(kWidth / 2 - 110, model.buttonsTop(), 100, 26);
    cancel->setGeometry(kWidth / 2 + 10, model.buttonsTop(), 100, 26);
    setFixedSize(kLeft * 2 + kWidth, model.height());
    connect(ok, &QPushButton::clicked, this, [this] {
        takeTicks();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox* TfrmBeallitasok::box(SettingsRow row) const {
    const auto found = boxes_.find(row);
    return found == boxes_.end() ? nullptr : found->second;
}

void TfrmBeallitasok::takeTicks() {
    // Ticks are written only here, on Ok, overwriting the model's values for every shown row.
    for (const auto& [row, box] : boxes_) tick(model_.values, row) = box->isChecked();
    model_.values.signatureFolder = text::fromUtf8(folder_->text().toStdString()).bytes;
}

}  // namespace zeno::shell
