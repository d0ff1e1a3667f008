// Small forms built in memory for the painting tests, and helpers over the recorded calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "form/element_properties.h"
#include "form/form_model.h"
#include "form/paint/paint_canvas.h"

namespace zeno::form::paint::test {

inline void set(TElement& element, std::string_view name, std::string_view value) {
    ASSERT_TRUE(setProperty(element, name, value)) << name;
}

// A form with one page; elements are added while Loading, as a template reader adds them,
// and done() runs the indexing after load.
class PageBuilder {
  public:
    PageBuilder() {
        form.Loading = true;
        page = &form.addPage();
        set(*page, "_PID", "01");
    }

    TBL& base() { return page->BaseBlock(); }

    TDE& field(std::string_view picture,
               std::initializer_list<std::pair<std::string_view, std::string_view>> props = {},
               TBL* block = nullptr) {
        TDE& f = form.addField(block != nullptr ? *block : base());
        set(f, "_DID", std::to_string(++nextDid_));
        set(f, "_VID", "f" + std::to_string(nextDid_));
        set(f, "_F", picture);
        for (const auto& [name, value] : props) set(f, name, value);
        return f;
    }

    TTE& text(std::string_view tex,
              std::initializer_list<std::pair<std::string_view, std::string_view>> props = {}) {
        TTE& t = form.addText(base());
        set(t, "_TEX", tex);
        for (const auto& [name, value] : props) set(t, name, value);
        return t;
    }

    TNY& done() {
        form.indexAfterLoad();
        form.Loading = false;
        return form;
    }

    TNY form;
    TPG* page = nullptr;

  private:
    int nextDid_ = 0;
};

using Op = RecordingCanvas::Op;

// The rectangles filled in a colour, in call order.
inline std::vector<QRect> filled(const RecordingCanvas& canvas, const QColor& colour) {
    std::vector<QRect> out;
    for (const auto& call : canvas.calls()) {
        if (call.op == Op::FillRect && call.colour == colour) out.push_back(call.rect);
    }
    return out;
}

inline std::vector<RecordingCanvas::Call> texts(const RecordingCanvas& canvas) {
    return canvas.callsOf(Op::Text);
}

}  // namespace zeno::form::paint::test
