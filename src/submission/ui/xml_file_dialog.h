// The file selection of the XML file check ("XML file ellenőrzése"): a read-only path box, "..."
// opening a file dialog for XML files, "OK" enabled once a file is chosen, and "Mégsem".
#pragma once

#include <QDialog>

#include <filesystem>
#include <optional>

class QLineEdit;
class QPushButton;

namespace zeno::submission::ui {

class XmlFileDialog : public QDialog {
  public:
    explicit XmlFileDialog(QWidget* parent = nullptr);

    void setFile(const QString& path);
    std::filesystem::path file() const;

  private:
    QLineEdit* path_;
    QPushButton* ok_;
};

// Shows the dialog; the chosen file, none when cancelled.
std::optional<std::filesystem::path> chooseXmlFile(QWidget* parent);

}  // namespace zeno::submission::ui
