// The form on the screen: the page tabs (one per page, captioned with its _PID; a disabled
// page's caption grey, hidden on forms with a "Vonalkód" item from that item's page on, and
// picking it refused with the "Lapozás" message), the page view in a scroll area, and the
// navigator window over it. Zoom 30..300 % applies to every page.
#pragma once

#include <QWidget>

#include "form/dynamic_pages.h"
#include "form/field_entry.h"
#include "form/form_model.h"

class QScrollArea;
class QTabBar;

namespace zeno {
class Interaction;
}

namespace zeno::form::ui {

class NavigatorWindow;
class PageView;

class FormView : public QWidget {
  public:
    FormView(TNY& form, DynamicPages& pages, FieldEntry& entry, Interaction& interaction,
             QWidget* parent = nullptr);

    // After a template or a data file was loaded: rebuilds the tabs and shows the active page.
    void reload();
    // Brings the tabs, the page and the navigator in step with the form.
    void refresh();
    void setZoom(int percent);

    QTabBar* tabs() const { return tabs_; }
    PageView* pageView() const { return view_; }
    NavigatorWindow* navigator() const { return navigator_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void pickTab(int index);
    // Brings the focused field into view with a margin when the focus moved to another field
    // or instance.
    void scrollToFocus();

    static constexpr int kFocusMargin = 40;  // pixels kept around the focused field

    TNY& form_;
    DynamicPages& pages_;
    FieldEntry& entry_;
    Interaction& interaction_;
    QTabBar* tabs_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    NavigatorWindow* navigator_ = nullptr;
    bool settingTab_ = false;
    const TDE* scrolledField_ = nullptr;
    int scrolledInstance_ = -1;
};

}  // namespace zeno::form::ui
