// "Megjegyzés": the input dialog of the open form's comment (FormComment, saved with the data
// file): one line of at most 255 characters, "Ok" and "Mégsem".
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zeno::shell {

// The longest comment.
inline constexpr int kMaxCommentLength = 255;

class TCommentDialog : public QDialog {
    Q_OBJECT
  public:
    // `comment` (Windows-1250) is shown in the edit box, all selected.
    explicit TCommentDialog(const std::string& comment, QWidget* parent = nullptr);

    // The edit box's text (Windows-1250).
    std::string comment() const;

    QLineEdit* edit() const { return edit_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    QLabel* prompt_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows the dialog; the text after "Ok", nullopt after "Mégsem".
std::optional<std::string> editComment(const std::string& comment, QWidget* parent);

}  // namespace zeno::shell
