// The page view: one widget that paints a whole page of the form at its zoom and hit-tests it.
// Fields are plain model objects; the view turns mouse clicks and keys into steps of the entry
// engine (FieldEntry) and repaints. Only multi-line fields get a real text box (a memo over the
// field); a value list opens in a small pop-up list below the field. Hints (_HNT) show as
// tool tips.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <map>

#include "form/dynamic_pages.h"
#include "form/field_entry.h"
#include "form/form_model.h"
#include "form/paint/element_painter.h"
#include "form/paint/paint_target.h"

class QListWidget;

namespace zeno::form::ui {

class ValueListPopup;

class PageView : public QWidget {
  public:
    PageView(TNY& form, FieldEntry& entry, QWidget* parent = nullptr);
    ~PageView() override;

    // Shows the page (null: nothing) at its zoom.
    void setPage(TPG* page);
    TPG* page() const { return page_; }
    // 30..300 %; other values are ignored. The zoom is the page's (TPG::Zoom).
    void setZoom(int percent);
    int zoom() const;

    // The topmost painted field under the point (widget pixels), or null.
    TDE* fieldAt(const QPoint& point) const;
    // The field's box in widget pixels.
    QRect fieldRect(const TDE& field) const;

    // Repaints and brings the multi-line boxes in step with their fields.
    void refresh();

    // The pop-up of the focused field's value list while it is open, else null.
    QListWidget* valueListPopup() const;
    // The multi-line box of a _MUL field on the shown page, else null.
    QPlainTextEdit* memoOf(const TDE& field) const;

    // After every step that may change what the form shows (values, instance, focus).
    std::function<void()> OnChanged;
    // Tab left the page's last field: the page tabs take the focus.
    std::function<void()> OnTabsFocused;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    paint::PaintTarget target() const;
    void changed();
    void rebuildMemos();
    void syncMemos();
    void openValueList(const QPoint& below);
    // Opens the focused field's value list (or shows the one the engine holds open) under the
    // field; false when the field has none it can open.
    bool openValueListBelowField();
    void entryKey(EntryKey key);

    TNY& form_;
    FieldEntry& entry_;
    TPG* page_ = nullptr;
    std::map<const TDE*, QPlainTextEdit*> memos_;
    bool syncing_ = false;
    ValueListPopup* popup_ = nullptr;
    paint::TextFitCache textFits_;  // the texts' fitted sizes from one paint to the next
};

}  // namespace zeno::form::ui
