/*
 * The new-form dialog: an editable form list, a taxpayer list, and a second list holding sites in
 * general mode and advisers otherwise. The decisions are NewFormChoice's: OK follows okWhileTyping
 * as the user types and okOnDropDown when the list opens or closes, and choose() makes the request
 * when OK is pressed. The caller fills the master data through setTaxpayers, setAdvisers and
 * setSiteSource; in general mode each taxpayer change refills the site list from the site source.
 * The request carries the chosen rows' indexes.
 */
#include "shell/ui/new_form_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include "platform/interaction_rules.h"
#include "platform/text_codec.h"

namespace zeno::shell {

namespace {
QString qs(const std::string& cp1250) {
    return QString::fromStdString(dialog::displayText(cp1250));
}
// Typed text: a character Windows-1250 cannot hold matches no name.
std::string cp(const QString& s) {
    // The QString goes through UTF-8 into Windows-1250; "\x01" stands in when encoding fails.
    text::EncodeResult encoded = text::fromUtf8(s.toStdString());
    return encoded.ok() ? encoded.bytes : std::string("\x01");
}

void fill(QComboBox* box, const std::vector<std::string>& items) {
    box->clear();
    for (const std::string& item : items) box->addItem(qs(item));
}

// The forms' list: the identifier (what is typed and chosen) with the form's name beside it.
void fillForms(QComboBox* box, const NewFormChoice& choice) {
    // Two columns, the identifier and the name, owned by the combo box.
    auto* model = new QStandardItemModel(0, 2, box);
    for (const std::string& id : choice.forms()) {
        model->appendRow({new QStandardItem(qs(id)), new QStandardItem(qs(choice.formName(id)))});
    }
    // A tree view as the popup shows both columns side by side without expansion marks; the edit
    // field and the current text use column 0 only.
    auto* view = new QTreeView(box);
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    box->setModel(model);
    box->setView(view);
    box->setModelColumn(0);
    view->resizeColumnToContents(0);
    view->resizeColumnToContents(1);
    // Popup width is both column widths plus 24 pixels, so the name column is not cut.
    view->setMinimumWidth(view->columnWidth(0) + view->columnWidth(1) + 24);
}
}  // namespace

// The signal after the popup opens or closes lets the dialog re-check OK with okOnDropDown.
void DropDownComboBox::showPopup() {
    QComboBox::showPopup();
    emit dropDownChanged();
}

void DropDownComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit dropDownChanged();
}

TfrmNewForm::TfrmNewForm(const NewFormChoice& choice, Interaction& ui, QWidget* parent)
    : QDialog(parent), choice_(choice), ui_(ui) {
    setObjectName(QStringLiteral("NewFormDialog"));
    setWindowTitle(qs(NewFormChoice::caption()));
    auto* grid = new QGridLayout(this);

    // Editable with NoInsert: typed text is checked against the list but never added to it.
    forms_ = new DropDownComboBox(this);
    forms_->setObjectName(QStringLiteral("forms"));
    forms_->setEditable(true);
    forms_->setInsertPolicy(QComboBox::NoInsert);
    fillForms(forms_, choice);
    taxpayers_ = new QComboBox(this);
    taxpayers_->setObjectName(QStringLiteral("taxpayers"));
    second_ = new QComboBox(this);
    second_->setObjectName(choice.generalMode() ? QStringLiteral("sites")
                                                : QStringLiteral("advisers"));

    grid->addWidget(new QLabel(qs(text::W("Nyomtatvány :")), this), 0, 0);
    grid->addWidget(forms_, 0, 1);
    auto* taxpayersLabel = new QLabel(qs(text::W("Törzsadat :")), this);
    taxpayersLabel->setObjectName(QStringLiteral("taxpayersLabel"));
    grid->addWidget(taxpayersLabel, 1, 0);
    grid->addWidget(taxpayers_, 1, 1);
    auto* secondLabel = new QLabel(qs(choice.secondListLabel()), this);
    secondLabel->setObjectName(QStringLiteral("secondListLabel"));
    grid->addWidget(secondLabel, 2, 0);
    grid->addWidget(second_, 2, 1);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    auto* cancelButton = new QPushButton(qs(text::W("&Mégsem")), this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // The first form is selected when there is any, none otherwise; OK's first state then comes
    // from the typing rule.
    forms_->setCurrentIndex(choice.forms().empty() ? -1 : 0);
    ok_->setEnabled(choice.okWhileTyping(cp(forms_->currentText())));
    connect(forms_, &QComboBox::editTextChanged, this,
            [this](const QString& typed) { ok_->setEnabled(choice_.okWhileTyping(cp(typed))); });
    connect(forms_, &DropDownComboBox::dropDownChanged, this,
            [this] { ok_->setEnabled(choice_.okOnDropDown(cp(forms_->currentText()))); });
    // Only general mode refills the second list here; fillSites returns at once otherwise.
    connect(taxpayers_, &QComboBox::currentIndexChanged, this, [this] { fillSites(); });
    connect(ok_, &QPushButton::clicked, this, &TfrmNewForm::ok);
    connect(cancelButton, &QPushButton::clicked, this, &TfrmNewForm::cancel);
}

void TfrmNewForm::setTaxpayers(const std::vector<std::string>& names) {
    fill(taxpayers_, names);
    // No taxpayer is selected at first, so an untouched list gives an unset taxpayer in the
    // request.
    taxpayers_->setCurrentIndex(-1);
}

void TfrmNewForm::setAdvisers(const std::vector<std::string>& names) {
    // Advisers fill the second list only outside general mode, where it holds advisers.
    if (!choice_.generalMode()) fill(second_, names);
}

void TfrmNewForm::setSiteSource(std::function<std::vector<std::string>(std::size_t)> sitesOf) {
    sitesOf_ = std::move(sitesOf);
}

void TfrmNewForm::fillSites() {
    if (!choice_.generalMode()) return;
    const int taxpayer = taxpayers_->currentIndex();
    // With no taxpayer chosen or no site source set, the site list is emptied.
    fill(second_, taxpayer >= 0 && sitesOf_ ? sitesOf_(static_cast<std::size_t>(taxpayer))
                                            : std::vector<std::string>{});
}

void TfrmNewForm::showFormListOnly() {
    // The master-data lists and their labels, the labels found by object name, are hidden, and the
    // dialog is cut down to the form row and buttons.
    for (QWidget* widget : {static_cast<QWidget*>(taxpayers_), static_cast<QWidget*>(second_),
                            findChild<QWidget*>(QStringLiteral("taxpayersLabel")),
                            findChild<QWidget*>(QStringLiteral("secondListLabel"))}) {
        widget->hide();
    }
    setFixedHeight(132);
}

void TfrmNewForm::ok() {
    // The dialog is hidden before choose(), which is given the Interaction and may use it.
    hide();
    request_ = choice_.choose(cp(forms_->currentText()), ui_);
    // A request gets the selected rows' indexes, unset for -1; the second list's index goes to
    // site in general mode and to adviser otherwise. No request rejects the dialog.
    if (request_) {
        const auto index = [](QComboBox* box) -> std::optional<std::size_t> {
            if (box->currentIndex() < 0) return std::nullopt;
            return static_cast<std::size_t>(box->currentIndex());
        };
        request_->taxpayer = index(taxpayers_);
        (choice_.generalMode() ? request_->site : request_->adviser) = index(second_);
        accept();
    } else {
        reject();
    }
}

void TfrmNewForm::cancel() {
    // Cancel puts the form list back on its first entry and drops any request, so no choice
    // survives a cancelled dialog.
    forms_->setCurrentIndex(choice_.forms().empty() ? -1 : 0);
    request_.reset();
    reject();
}

}  // namespace zeno::shell
