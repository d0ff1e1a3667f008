// The loaded form model (TNY) seen through the interface formulas use (form_access.h).
//
// Fields are numbered in `_DID` order (the form's FieldsById list), pages in form order. Writes
// go through the form's value rules: a value written is formatted by the field's picture, and on
// a dynamic page it is stored in the instance's slot as well as on the screen when that instance
// is shown, so a data file saved afterwards holds it.
//
// The numbering is taken when the object is made; call Reindex after the form was loaded again.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calc/form_access.h"
#include "form/form_model.h"

namespace zeno::calc {

class FormModelAccess : public FormAccess {
  public:
    explicit FormModelAccess(form::TNY& form);
    void Reindex();

    form::TNY& Form() const { return form_; }
    form::TDE& Field(FieldIndex field) const {
        return *fields_.at(static_cast<std::size_t>(field));
    }
    form::TPG& Page(PageIndex page) const {
        return *form_.pages().at(static_cast<std::size_t>(page));
    }
    // The field's number, or -1 for a field of another form.
    FieldIndex IndexOf(const form::TDE& field) const;
    // Puts a given text into the field as typing would leave it (formatted by its picture): on
    // a fixed page into the field, on a dynamic page into `instance`, and into the field shown
    // too when that instance is the one shown.
    void PutFieldText(int instance, FieldIndex field, std::string_view text);

    int FieldCount() const override { return static_cast<int>(fields_.size()); }
    std::optional<FieldIndex> FindFieldById(int id) const override;
    std::optional<FieldIndex> FindFieldByVid(std::string_view vid) const override;

    int FieldId(FieldIndex field) const override { return Field(field).DID(); }
    std::string_view FieldVid(FieldIndex field) const override { return Field(field).VID(); }
    TDataType FieldDataType(FieldIndex field) const override;
    int FieldRow(FieldIndex field) const override { return Field(field).props().ROW; }
    int FieldColumn(FieldIndex field) const override { return Field(field).props().COL; }
    std::string_view FieldFormat(FieldIndex field) const override { return Field(field).props().F; }
    bool FieldNZ(FieldIndex field) const override { return Field(field).props().NZ; }
    bool FieldFloat(FieldIndex field) const override { return Field(field).props().FLOAT; }
    PageIndex FieldPage(FieldIndex field) const override;
    std::string_view FieldCid(FieldIndex field) const override { return Field(field).props().CID; }

    bool IsReadOnly(FieldIndex field) const override { return Field(field).props().RO; }
    void SetReadOnly(FieldIndex field, bool readOnly) override { Field(field).setRO(readOnly); }

    std::string ReadFieldValue(FieldIndex field) const override;
    std::string ReadFieldInstance(int instance, FieldIndex field) const override;
    void WriteFieldValue(FieldIndex field, std::string_view text) override;
    void WriteFieldInstance(int instance, FieldIndex field, std::string_view text) override;

    int PageCount() const override { return static_cast<int>(form_.pages().size()); }
    std::string_view PagePid(PageIndex page) const override { return Page(page).props().PID; }
    // The tab caption of a page is its `_PID`.
    std::string_view PageCaption(PageIndex page) const override { return Page(page).props().PID; }
    bool IsDynamic(PageIndex page) const override { return Page(page).Dynamic(); }
    int InstanceCount(PageIndex page) const override { return Page(page).InstanceCount; }
    int CurrentInstance(PageIndex page) const override { return Page(page).CurrentInstance; }
    int EvalInstance(PageIndex page) const override { return Page(page).EvalInstance; }
    void SetEvalInstance(PageIndex page, int instance) override {
        Page(page).EvalInstance = instance;
    }

  private:
    form::TNY& form_;
    std::vector<form::TDE*> fields_;  // FieldsById order
    std::unordered_map<const form::TDE*, FieldIndex> fieldIndex_;
    std::unordered_map<const form::TPG*, PageIndex> pageIndex_;
};

}  // namespace zeno::calc
