// The print window's model: which page image it shows, its caption item (form id, page, instance
// and the number of printable page images), and the navigation from "Első" to "Utolsó" with the
// enabled state of each item. Disabled pages are skipped; on a dynamic page the steps go by
// instance.
#pragma once

#include <string>

namespace zeno::form {
class TNY;
class TPG;
}  // namespace zeno::form

namespace zeno::print {

enum class PreviewMove { First, Previous10, Previous, Next, Next10, Last };

struct PreviewItems {
    bool first = false, previous10 = false, previous = false;
    bool next = false, next10 = false, last = false;
    bool operator==(const PreviewItems&) const = default;
};

class PrintPreview {
  public:
    // Starts at the first page that is not disabled.
    explicit PrintPreview(const form::TNY& form);

    form::TPG* page() const { return page_; }
    int instance() const { return instance_; }
    // Form id + ": " + _PID (+ " / " + instance from 1 on a dynamic page) + " [" + printable
    // page images + "]".
    std::string caption() const;
    // Whether a move would change the shown image.
    PreviewItems items() const;
    // Moves; false when it cannot.
    bool move(PreviewMove move);

  private:
    struct Position {
        form::TPG* page = nullptr;
        int instance = 0;
        bool operator==(const Position&) const = default;
    };
    Position target(PreviewMove move) const;
    form::TPG* enabledPage(int from, int step) const;  // index from, then step by step
    int indexOf(const form::TPG* page) const;

    const form::TNY& form_;
    form::TPG* page_ = nullptr;
    int instance_ = 0;
};

}  // namespace zeno::print
