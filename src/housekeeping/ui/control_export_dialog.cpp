/*
 * Builds the dialog that creates a control file in the model's control folder. Choosing a form
 * type tells the model and refills the tax-number combo with nothing selected. Choosing a tax
 * number tells the model and fills the taxpayer text, the output names and the data-file rows,
 * with a selection mode the model decides. OK stays disabled until a tax number is chosen and the
 * model allows it. `createFiles` then asks about overwriting, builds the export from the selected
 * row indices and the local time, writes it, and reports the result. The dialog closes only when
 * all of this succeeds.
 */
#include "housekeeping/ui/control_export_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "housekeeping/ui/window_text.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/system_context.h"

namespace zeno::housekeeping::ui {

ControlExportDialog::ControlExportDialog(ControlExportModel& model, Interaction& ui,
                                         const SystemContext& system, QWidget* parent)
    : QDialog(parent), model_(model), ui_(ui), system_(system) {
    setWindowTitle(QStringLiteral("Kontroll állomány létrehozása "));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(q(files::textFromPath(model.controlFolder())), this));
    auto* form = new QFormLayout();
    formType_ = new QComboBox(this);
    formType_->setObjectName(QStringLiteral("formType"));
    for (const std::string& type : model.formTypes()) formType_->addItem(q(type));
    // With an index of -1 nothing is chosen, so the user has to pick a form type. The fill above
    // runs before the connection, so the model is not told about any choice yet.
    formType_->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Kontroll nyomtatvány :"), formType_);
    taxNumber_ = new QComboBox(this);
    taxNumber_->setObjectName(QStringLiteral("taxNumber"));
    form->addRow(QStringLiteral("Adószám : "), taxNumber_);
    layout->addLayout(form);
    taxpayer_ = new QLabel(this);
    taxpayer_->setObjectName(QStringLiteral("taxpayer"));
    outputs_ = new QLabel(this);
    outputs_->setObjectName(QStringLiteral("outputs"));
    layout->addWidget(taxpayer_);
    layout->addWidget(outputs_);
    dataFiles_ = new QTreeWidget(this);
    dataFiles_->setObjectName(QStringLiteral("dataFiles"));
    dataFiles_->setRootIsDecorated(false);
    dataFiles_->setHeaderLabels(
        {QStringLiteral("Információ"), QStringLiteral("Elmentve"), QStringLiteral("Megjegyzés")});
    layout->addWidget(dataFiles_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégsem"));
    layout->addWidget(buttons);

    connect(formType_, &QComboBox::currentIndexChanged, this, &ControlExportDialog::formTypeChosen);
    connect(taxNumber_, &QComboBox::currentIndexChanged, this,
            &ControlExportDialog::taxNumberChosen);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (createFiles()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ControlExportDialog::formTypeChosen(int index) {
    // A -1 index skips the model call but still clears the tax-number combo and everything that
    // depends on it.
    if (index >= 0) model_.chooseFormType(static_cast<std::size_t>(index));
    // Without the blocker, the first `addItem` on the emptied combo would set index 0 and call
    // `taxNumberChosen(0)`, which selects a tax number in the model. The explicit
    // `taxNumberChosen(-1)` below clears the dependent fields once instead.
    const QSignalBlocker block(taxNumber_);
    taxNumber_->clear();
    for (const std::string& tax : model_.taxNumbers()) taxNumber_->addItem(q(tax));
    taxNumber_->setCurrentIndex(-1);
    taxNumberChosen(-1);
}

void ControlExportDialog::taxNumberChosen(int index) {
    if (index >= 0) model_.chooseTaxNumber(static_cast<std::size_t>(index));
    const bool chosen = index >= 0;
    taxpayer_->setText(chosen ? q(model_.taxpayerText()) : QString());
    outputs_->setText(chosen ? q(model_.outputNamesText()) : QString());
    dataFiles_->clear();
    if (chosen) {
        for (const ControlDataRow& row : model_.rows())
            dataFiles_->addTopLevelItem(
                new QTreeWidgetItem({q(row.info), q(row.saved), q(row.remark)}));
    }
    // The mode is set even when nothing is chosen, from whatever the model reports at that point.
    dataFiles_->setSelectionMode(model_.multiSelection() ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    // In multi-selection mode every row starts selected. In single mode no row is selected until
    // the user picks one.
    if (chosen && model_.multiSelection()) dataFiles_->selectAll();
    ok_->setEnabled(chosen && model_.okEnabled());
}

bool ControlExportDialog::createFiles() {
    // A No answer to the overwrite question returns before anything is built, and the dialog stays
    // open.
    if (const std::optional<std::string> question = model_.overwriteQuestion()) {
        if (ui_.question(*question) != Answer::Yes) return false;
    }
    std::vector<std::size_t> chosen;
    // The indices are tree-row positions in order. For example, with rows 0 and 3 selected,
    // `chosen` is {0, 3}.
    for (int i = 0; i < dataFiles_->topLevelItemCount(); ++i) {
        if (dataFiles_->topLevelItem(i)->isSelected())
            chosen.push_back(static_cast<std::size_t>(i));
    }
    const ControlExport built =
        buildControlExport(model_.request(chosen, system_.localNow()), &ui_);
    if (built.cancelled) return false;
    if (!built.ok) {
        ui_.error(built.message);
        return false;
    }
    const ControlWriteResult written = writeControlExport(built);
    if (!written.ok) {
        ui_.error(written.message);
        return false;
    }
    ui_.information(text::W("Kontroll állomány létrehozása"), written.message);
    // True makes the OK handler accept the dialog.
    return true;
}

}  // namespace zeno::housekeeping::ui
