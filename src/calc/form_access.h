// What the calculation engine needs of the open form. The form model implements this interface;
// MemoryForm (memory_form.h) is a small in-memory implementation for runs without a template.
//
// Fields are addressed by their position in the form's field list, which is ordered by `_ID`
// (FieldIndex 0 .. FieldCount()-1); pages by their position in the form (PageIndex).
// Texts are Windows-1250.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeno::calc {

// The data type `_DT` of a field, as the form model has it.
enum class TDataType {
    dtMoney,
    dtSMoney,
    dtNums,
    dtSNums,
    dtDate,
    dtLogical,
    dtAll,
    dtChNuUp,
    dtAlNu,
    dtChUpEn,
    dtChUpHu,
    dtCode,
};

// Money, signed money, numbers and signed numbers (the types below dtDate).
inline bool IsNumericType(TDataType type) {
    return type < TDataType::dtDate;
}
// The text types, dtAll to dtCode.
inline bool IsTextType(TDataType type) {
    return type >= TDataType::dtAll;
}

using FieldIndex = int;
using PageIndex = int;

class FormAccess {
  public:
    virtual ~FormAccess() = default;

    // ---- fields, in `_ID` order ----
    virtual int FieldCount() const = 0;
    // The field with that `_ID` (a binary search), or none.
    virtual std::optional<FieldIndex> FindFieldById(int id) const = 0;
    // The field with that `_VID`, compared case-insensitively (Windows-1250 table), or none.
    virtual std::optional<FieldIndex> FindFieldByVid(std::string_view vid) const = 0;

    virtual int FieldId(FieldIndex field) const = 0;                   // `_ID`
    virtual std::string_view FieldVid(FieldIndex field) const = 0;     // `_VID`
    virtual TDataType FieldDataType(FieldIndex field) const = 0;       // `_DT`
    virtual int FieldRow(FieldIndex field) const = 0;                  // `_ROW`, 0: no row
    virtual int FieldColumn(FieldIndex field) const = 0;               // `_COL`, 0: no column
    virtual std::string_view FieldFormat(FieldIndex field) const = 0;  // `_F`
    virtual bool FieldNZ(FieldIndex field) const = 0;                  // `_NZ`
    virtual bool FieldFloat(FieldIndex field) const = 0;               // `_FLOAT`
    virtual PageIndex FieldPage(FieldIndex field) const = 0;
    // The field code `_CID` as the template stores it (instance digits not filled in).
    virtual std::string_view FieldCid(FieldIndex field) const = 0;

    // The read-only state that rules switch (disable-and-clear, conditional assignment).
    virtual bool IsReadOnly(FieldIndex field) const = 0;
    virtual void SetReadOnly(FieldIndex field, bool readOnly) = 0;

    // The stored text of a field; while the `EvalInstance` of a dynamic page is 0 or more, the
    // text stored for that instance, otherwise the value shown.
    virtual std::string ReadFieldValue(FieldIndex field) const = 0;
    // The text stored on one instance (from 0); on a page that is not dynamic instance 0 is the
    // value shown. Empty for an instance that does not exist.
    virtual std::string ReadFieldInstance(int instance, FieldIndex field) const = 0;
    // Sets the value shown (the form formats it and raises its events).
    virtual void WriteFieldValue(FieldIndex field, std::string_view text) = 0;
    // Sets the value of one instance (from 0); on a page that is not dynamic instance 0 is the
    // value shown. An instance that does not exist is left alone.
    virtual void WriteFieldInstance(int instance, FieldIndex field, std::string_view text) = 0;

    // ---- pages ----
    virtual int PageCount() const = 0;
    virtual std::string_view PagePid(PageIndex page) const = 0;      // `_PID`
    virtual std::string_view PageCaption(PageIndex page) const = 0;  // the tab caption
    virtual bool IsDynamic(PageIndex page) const = 0;
    virtual int InstanceCount(PageIndex page) const = 0;    // at least 1
    virtual int CurrentInstance(PageIndex page) const = 0;  // the instance shown, from 0
    // The instance formulas read, -1 when unset.
    virtual int EvalInstance(PageIndex page) const = 0;
    virtual void SetEvalInstance(PageIndex page, int instance) = 0;
};

}  // namespace zeno::calc
