// A small form held in memory: pages with their instances and fields with their values. It
// stands in for the form model where no template is loaded (zenotool eval without a form, the
// tests, the fuzz entry point), and behaves as the form model does for the evaluator: the value
// shown, one stored value per instance of a dynamic page, `EvalInstance` honoured by reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/form_access.h"

namespace zeno::calc {

class MemoryForm : public FormAccess {
  public:
    struct Page {
        std::string pid;
        std::string caption;
        bool dynamic = false;
        int instanceCount = 1;
        int currentInstance = 0;
        int evalInstance = -1;
    };

    struct Field {
        int id = 0;
        std::string vid;
        TDataType dataType = TDataType::dtAll;
        int row = 0;
        int column = 0;
        std::string format;
        bool nz = false;
        bool isFloat = false;
        PageIndex page = 0;
        std::string cid;
        bool readOnly = false;
        std::string value;                   // the value shown
        std::vector<std::string> instances;  // dynamic pages: one value per instance
    };

    PageIndex AddPage(Page page);
    // Adds a field (kept in `_ID` order; an `_ID` already present is replaced). On a dynamic
    // page the instance values are padded to the page's instance count. Returns the `_ID`.
    int AddField(Field field);
    // The field with that `_ID`, for setting up and inspecting a test form.
    Field& FieldById(int id);
    Page& PageAt(PageIndex page) { return pages_.at(static_cast<std::size_t>(page)); }

    int FieldCount() const override { return static_cast<int>(fields_.size()); }
    std::optional<FieldIndex> FindFieldById(int id) const override;
    std::optional<FieldIndex> FindFieldByVid(std::string_view vid) const override;
    int FieldId(FieldIndex field) const override { return at(field).id; }
    std::string_view FieldVid(FieldIndex field) const override { return at(field).vid; }
    TDataType FieldDataType(FieldIndex field) const override { return at(field).dataType; }
    int FieldRow(FieldIndex field) const override { return at(field).row; }
    int FieldColumn(FieldIndex field) const override { return at(field).column; }
    std::string_view FieldFormat(FieldIndex field) const override { return at(field).format; }
    bool FieldNZ(FieldIndex field) const override { return at(field).nz; }
    bool FieldFloat(FieldIndex field) const override { return at(field).isFloat; }
    PageIndex FieldPage(FieldIndex field) const override { return at(field).page; }
    std::string_view FieldCid(FieldIndex field) const override { return at(field).cid; }
    bool IsReadOnly(FieldIndex field) const override { return at(field).readOnly; }
    void SetReadOnly(FieldIndex field, bool readOnly) override { at(field).readOnly = readOnly; }

    std::string ReadFieldValue(FieldIndex field) const override;
    std::string ReadFieldInstance(int instance, FieldIndex field) const override;
    void WriteFieldValue(FieldIndex field, std::string_view text) override;
    void WriteFieldInstance(int instance, FieldIndex field, std::string_view text) override;

    int PageCount() const override { return static_cast<int>(pages_.size()); }
    std::string_view PagePid(PageIndex page) const override { return pageAt(page).pid; }
    std::string_view PageCaption(PageIndex page) const override { return pageAt(page).caption; }
    bool IsDynamic(PageIndex page) const override { return pageAt(page).dynamic; }
    int InstanceCount(PageIndex page) const override { return pageAt(page).instanceCount; }
    int CurrentInstance(PageIndex page) const override { return pageAt(page).currentInstance; }
    int EvalInstance(PageIndex page) const override { return pageAt(page).evalInstance; }
    void SetEvalInstance(PageIndex page, int instance) override {
        PageAt(page).evalInstance = instance;
    }

  private:
    const Field& at(FieldIndex field) const { return fields_.at(static_cast<std::size_t>(field)); }
    Field& at(FieldIndex field) { return fields_.at(static_cast<std::size_t>(field)); }
    const Page& pageAt(PageIndex page) const { return pages_.at(static_cast<std::size_t>(page)); }
    // The instance slot of a field on a dynamic page, or null.
    const std::string* instanceSlot(int instance, const Field& field) const;

    std::vector<Page> pages_;
    std::vector<Field> fields_;  // ordered by `_ID`
};

}  // namespace zeno::calc
