// The elements of a form: pages (TPG), blocks (TBL), data fields (TDE), static texts (TTE),
// pictures (TPI), framed rectangles (TSU) and common items (TAD). Plain objects: painting and
// hit-testing belong to the page view.
//
// The template-visible ("published") properties of each class live in its Props record, in
// declaration order; element_properties.h reads and writes them by name. Properties whose
// setting has side effects have a setter here; while the form is Loading every setter stores
// its value unchanged apart from the value's own normalisation (a picture "" becomes "%", a font
// size 0 becomes 1 ...), so that a template reads back exactly as it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/form_types.h"

namespace zeno::form {

class TNY;
class TPG;
class TBL;
class TDE;
struct PropertyAccess;
class TemplateLoader;

// The user strings of an element (__PGUSR0, __DEUSR17 ...) by slot; only non-empty texts are
// kept, since almost every element has none.
class UserStrings {
  public:
    const std::string& get(std::size_t slot) const;
    void set(std::size_t slot, std::string value);
    std::size_t textBytes() const;
    friend bool operator==(const UserStrings&, const UserStrings&) = default;

  private:
    std::vector<std::pair<std::size_t, std::string>> items_;  // sorted by slot
};

// Common base of everything that has published properties.
class TElement {
  public:
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;
    virtual ~TElement() = default;

    ElementKind kind() const { return kind_; }
    TNY& form() const { return *form_; }
    // The block the element is placed in (texts, pictures, rectangles, fields), else null.
    TBL* block() const { return block_; }
    // The page the element is on; a page answers itself; common items answer null.
    virtual TPG* page() const;

    // _ID for pages, blocks, texts, pictures and rectangles; _DID for fields; 0 for common items.
    virtual std::uint16_t id() const = 0;
    // _NAM; empty for common items.
    virtual const std::string& name() const = 0;
    // Bytes of text held in properties (the loader's budget against hostile templates).
    virtual std::size_t textBytes() const = 0;

  protected:
    TElement(ElementKind kind, TNY& form, TBL* block) : kind_(kind), form_(&form), block_(block) {}
    bool loading() const;

  private:
    ElementKind kind_;
    TNY* form_;
    TBL* block_;
};

// ---------------------------------------------------------------------------------------------

// The texts of a dynamic page's instances: one row per instance, each row the page's field
// values by IndexInPage. Inserting or removing an instance moves row handles, not texts. A slot
// numbers the texts across the rows in order (instance × width + field).
class InstanceRows {
  public:
    // One row of `width` empty texts.
    void reset(std::size_t width) {
        width_ = width;
        rows_.assign(1, std::vector<std::string>(width));
    }
    void clear() { rows_.clear(); }
    std::size_t rowCount() const { return rows_.size(); }
    // nullptr outside the store.
    std::string* at(int instance, int field) {
        return const_cast<std::string*>(
            static_cast<const InstanceRows&>(*this).at(instance, field));
    }
    const std::string* at(int instance, int field) const {
        if (instance < 0 || field < 0 || static_cast<std::size_t>(instance) >= rows_.size())
            return nullptr;
        const std::vector<std::string>& row = rows_[static_cast<std::size_t>(instance)];
        return static_cast<std::size_t>(field) < row.size() ? &row[static_cast<std::size_t>(field)]
                                                            : nullptr;
    }
    void insertRow(std::size_t position, std::vector<std::string> row) {
        width_ = row.size();
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
    }
    void eraseRow(std::size_t position) {
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(position));
    }

    // The slot view: every text in slot order.
    std::size_t size() const { return rows_.size() * width_; }
    std::string& operator[](std::size_t slot) { return rows_[slot / width_][slot % width_]; }
    const std::string& operator[](std::size_t slot) const {
        return rows_[slot / width_][slot % width_];
    }
    // Fills the rows from texts in slot order; a short last row is padded with empty texts.
    InstanceRows& operator=(std::initializer_list<std::string> texts) {
        rows_.clear();
        if (width_ == 0) return *this;
        std::vector<std::string> row;
        for (const std::string& text : texts) {
            row.push_back(text);
            if (row.size() < width_) continue;
            rows_.push_back(std::move(row));
            row.clear();
        }
        if (!row.empty()) {
            row.resize(width_);
            rows_.push_back(std::move(row));
        }
        return *this;
    }
    bool operator==(const std::vector<std::string>& texts) const {
        if (texts.size() != size()) return false;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if ((*this)[i] != texts[i]) return false;
        }
        return true;
    }

  private:
    std::size_t width_ = 0;
    std::vector<std::vector<std::string>> rows_;
};

struct PageProps {
    std::string NAM;
    std::uint8_t LOC = 0;
    std::uint16_t ID = 0;
    bool INT = false;
    bool BCK = false;
    std::string PID;
    std::uint16_t MPC = 1;
    bool MNP = false;
    TPrintState PRS = TPrintState::psNotDisabled;
    bool PRN = true;
    TPageSizes PS = TPageSizes::psA4;
    TPrinterOrientation ORI = TPrinterOrientation::poPortrait;
    std::string VID;
    std::int32_t ALB = -1;
    UserStrings USR;  // slot 0 __PGUSR, slots 1..5 __PGUSR0..__PGUSR4
};

class TPG final : public TElement {
  public:
    // The highest number of instances a dynamic page can have whatever its _MPC: field codes
    // carry the instance in four digits.
    static constexpr int kInstanceLimit = 9999;

    const PageProps& props() const { return props_; }
    std::uint16_t id() const override { return props_.ID; }
    const std::string& name() const override { return props_.NAM; }
    std::size_t textBytes() const override;
    TPG* page() const override { return const_cast<TPG*>(this); }

    void setPID(std::string pid);
    void setMPC(std::uint16_t count);  // 0 is stored as 1
    void setPS(TPageSizes size);
    void setORI(TPrinterOrientation orientation);

    // Base block first, then the further blocks in creation order.
    const std::vector<std::unique_ptr<TBL>>& blocks() const { return blocks_; }
    TBL& BaseBlock() const { return *blocks_.front(); }

    bool Dynamic() const { return props_.MPC > 1; }
    // _MPC capped at kInstanceLimit.
    int maxInstances() const;
    // Width and height of the base block in design units for the page's size and orientation.
    std::pair<int, int> baseSize() const;

    // Instance state of dynamic pages.
    bool Disabled = false;
    std::string DisabledText;
    int InstanceCount = 1;
    int CurrentInstance = 0;
    int EvalInstance = -1;
    InstanceRows InstanceValues;  // InstanceCount rows of FieldCount() texts
    // Index of the page's fields, filled after loading.
    TDE* FirstField = nullptr;
    std::vector<TDE*> TabFields;   // in tab order (IndexInPage)
    std::vector<TDE*> PageFields;  // by _DID
    std::size_t FieldCount() const { return TabFields.size(); }

    int Zoom() const { return zoom_; }
    void setZoom(int percent);  // 30..300, other values ignored

  private:
    friend class TNY;
    friend struct PropertyAccess;
    friend class TemplateLoader;
    explicit TPG(TNY& form);
    void applySize();

    PageProps props_;
    std::vector<std::unique_ptr<TBL>> blocks_;
    int zoom_ = 100;
};

// ---------------------------------------------------------------------------------------------

struct BlockProps {
    std::string NAM;
    std::uint16_t OID = 0;
    std::uint16_t ID = 0;
    std::string BID;
    std::int16_t L = 0;
    std::int16_t T = 0;
    std::uint16_t W = 100;
    std::uint16_t H = 100;
    Colour FIC = colour::white;
    Colour FRC = colour::black;
    std::uint8_t FRS = 0;
    std::uint8_t FRT = 0;
    bool FIX = false;
    UserStrings USR;  // slot 0 __BLUSR, slots 1..5 __BLUSR0..__BLUSR4
};

class TBL final : public TElement {
  public:
    const BlockProps& props() const { return props_; }
    std::uint16_t id() const override { return props_.ID; }
    const std::string& name() const override { return props_.NAM; }
    std::size_t textBytes() const override;
    TPG* page() const override { return page_; }

    Colour Color = colour::window;  // follows _FIC after loading
    void setBID(std::string bid);   // a _BID used by another block of the page is refused
    void setFIC(Colour fill);

    // Fields, texts, pictures and rectangles of the block, in creation (child) order.
    const std::vector<std::unique_ptr<TElement>>& children() const { return children_; }
    std::size_t fieldCount() const { return fieldCount_; }

  private:
    friend class TNY;
    friend class TPG;
    friend struct PropertyAccess;
    friend class TemplateLoader;
    TBL(TNY& form, TPG& page);

    BlockProps props_;
    TPG* page_;
    std::vector<std::unique_ptr<TElement>> children_;
    std::size_t fieldCount_ = 0;
};

// ---------------------------------------------------------------------------------------------

struct FieldProps {
    std::string NAM;
    std::string CID;  // the stored field code
    std::uint16_t OID = 0;
    std::uint16_t DID = 0;  // also _ID
    std::int16_t L = 0;
    std::int16_t T = 0;
    std::uint16_t W = 100;
    std::uint16_t H = 20;
    std::uint8_t SW = 0;
    std::uint8_t SH = 0;
    std::int8_t GW = 0;
    std::uint16_t ROW = 0;
    std::uint8_t COL = 0;
    Colour DC = colour::literalGrey;
    Colour FIC = colour::white;
    Colour FRC = colour::black;
    std::uint8_t FRT = 1;
    std::uint8_t FR = frame::all;  // also _FRM
    TDataType DT = TDataType::dtAll;
    std::uint8_t LTH = 0;
    std::string F = "%";
    Colour FC = colour::black;
    std::string FN = "Arial";
    std::uint16_t FSI = 10;
    std::uint8_t FST = font_style::fsBold;
    TAlign ALI = TAlign::alLeft;
    std::uint16_t ML = 0;
    bool RO = false;
    bool OW = true;
    bool REQ = false;
    bool VIS = true;
    bool PRN = true;
    bool OFF = false;
    std::uint16_t GP = 0;
    std::uint16_t ORD = 0;
    std::string VID;
    bool FIX = false;
    std::string HNT;
    std::uint16_t UW = 100;
    bool FPF = false;
    bool LPF = false;
    bool FLP = false;
    bool NZ = false;
    std::string VL;
    bool INT = false;
    bool BF = true;
    std::string COP;
    std::string MET;
    std::string AK;
    std::string HAK;
    std::uint16_t FHE = 0;
    std::uint16_t HELT = 0;
    UserStrings USR;  // slots 0..2 __DEUSR0..2, slots 3..22 __DEUSR00..__DEUSR19
    bool MUL = false;
    bool FLOAT = false;
    std::string MASK;
};

class TDE final : public TElement {
  public:
    const FieldProps& props() const { return props_; }
    std::uint16_t id() const override { return props_.DID; }
    std::uint16_t DID() const { return props_.DID; }
    const std::string& VID() const { return props_.VID; }
    const std::string& name() const override { return props_.NAM; }
    std::size_t textBytes() const override;

    // The field code: in fill mode on a dynamic page, characters 3 to 6 of the stored code
    // carry the shown instance + 1 in four digits ("0A0003B001A" on the third instance).
    std::string CID() const;

    void setW(std::uint16_t width);
    void setF(std::string picture);  // "" is stored as "%"
    void setUW(std::uint16_t width);
    void setSW(std::uint8_t width);
    void setGW(std::int8_t gap);
    void setFSI(std::uint16_t size);  // 0 → 1, from 1000 → 999
    void setFR(std::uint8_t sides);   // low four bits kept
    void setROW(std::uint16_t row);
    void setCOL(std::uint8_t column);
    void setRO(bool on);
    void setREQ(bool on);
    void setVIS(bool on);
    void setOFF(bool on);
    void setVID(std::string vid);
    void setVL(std::string list);
    void setCOP(std::string source);
    void setMET(std::string text);
    void setAK(std::string code);
    void setHAK(std::string code);
    void setMUL(bool on);

    // _W from the picture: "%..." gives _UW; otherwise the sum over the picture's positions.
    void recomputeWidth();

    // Unpublished state.
    std::string Value;
    std::string RawText;
    int Caret = 1;
    int IndexInPage = 0;

  private:
    friend class TNY;
    friend struct PropertyAccess;
    friend class TemplateLoader;
    TDE(TNY& form, TBL& block);
    bool isTableCell() const { return props_.ROW != 0 && props_.COL != 0; }

    FieldProps props_;
};

// ---------------------------------------------------------------------------------------------

struct TextProps {
    std::string TEXT;  // carried; never written to a template
    std::string NAM;
    std::uint16_t OID = 0;
    std::uint16_t ID = 0;
    std::int16_t L = 0;
    std::int16_t T = 0;
    std::uint16_t W = 50;
    std::uint16_t H = 10;
    std::string TEX;  // default "Szöveg", set by the constructor
    Colour FC = colour::black;
    std::string FN = "Arial";
    std::uint16_t FSI = 8;
    std::uint8_t FST = 0;
    TAlign ALI = TAlign::alLeft;
    std::uint8_t ROT = 0;
    std::uint16_t ROW = 0;
    std::uint8_t COL = 0;
    bool FIX = false;
    std::uint16_t FHE = 0;
    UserStrings USR;  // slot 0 __TEUSR, slots 1..20 __TEUSR00..__TEUSR19
    bool PRN = true;
};

class TTE final : public TElement {
  public:
    const TextProps& props() const { return props_; }
    std::uint16_t id() const override { return props_.ID; }
    const std::string& name() const override { return props_.NAM; }
    std::size_t textBytes() const override;

  private:
    friend class TNY;
    friend struct PropertyAccess;
    friend class TemplateLoader;
    TTE(TNY& form, TBL& block);

    TextProps props_;
};

// ---------------------------------------------------------------------------------------------

struct PictureProps {
    std::string NAM;
    std::uint16_t OID = 0;
    std::uint16_t ID = 0;
    std::int16_t L = 0;
    std::int16_t T = 0;
    std::uint16_t W = 50;
    std::uint16_t H = 50;
    Colour FIC = colour::white;
    Colour FRC = colour::black;
    std::uint16_t ROW = 0;
    std::uint8_t COL = 0;
    bool FIX = false;
    TPicList PIC = TPicList::plCIMER;
    UserStrings USR;  // slots 0..4 __PIUSR0..__PIUSR4
};

class TPI final : public TElement {
  public:
    const PictureProps& props() const { return props_; }
    std::uint16_t id() const override { return props_.ID; }
    const std::string& name() const override { return props_.NAM; }
    std::size_t textBytes() const override;

    bool Visible = true;

  private:
    friend class TNY;
    friend struct PropertyAccess;
    friend class TemplateLoader;
    TPI(TNY& form, TBL& block);

    PictureProps props_;
};

// ---------------------------------------------------------------------------------------------

struct RectangleProps {
    std::string NAM;
    std::uint16_t OID = 0;
    std::uint16_t ID = 0;
    std::int16_t L = 0;
    std::int16_t T = 0;
    std::uint16_t W = 50;
    std::uint16_t H = 50;
    Colour FIC = colour::white;
    Colour FRC = colour::black;
    std::uint8_t FRS = 0;
    std::uint8_t FRT = 1;
    std::uint16_t ROW = 0;
    std::uint8_t COL = 0;
    bool FIX = false;
    UserStrings USR;  // slots 0..4 __SUUSR0..__SUUSR4
};

class TSU final : public TElement {
  public:
    const RectangleProps& props() const { return props_; }
    std::uint16_t id() const override { return props_.ID; }
    const std::string& name() const override { return props_.NAM; }
    std::size_t textBytes() const override;

  private:
    friend class TNY;
    friend struct PropertyAccess;
    friend class TemplateLoader;
    TSU(TNY& form, TBL& block);

    RectangleProps props_;
};

// ---------------------------------------------------------------------------------------------

struct CommonItemProps {
    std::string Category;
    std::string Name;
    std::int32_t DataEdit = -1;  // _DID of the field that holds the item
    bool Capability = false;
};

class TAD final : public TElement {
  public:
    const CommonItemProps& props() const { return props_; }
    std::uint16_t id() const override { return 0; }
    const std::string& name() const override;
    std::size_t textBytes() const override;
    TPG* page() const override { return nullptr; }

  private:
    friend class TNY;
    friend struct PropertyAccess;
    friend class TemplateLoader;
    explicit TAD(TNY& form);

    CommonItemProps props_;
};

}  // namespace zeno::form
