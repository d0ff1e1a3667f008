// The main window's housekeeping commands: "Kontroll állomány létrehozása", "Kontroll állományok
// másolása" and the transfer of last year's templates. Each opens its window over the folders
// of the running program, or shows the message that stands in for it.
#pragma once

#include <filesystem>
#include <optional>

class QWidget;

namespace zeno {
class Interaction;
class SystemContext;
namespace reg {
class Store;
}
}  // namespace zeno

namespace zeno::housekeeping::ui {

struct HousekeepingContext {
    std::filesystem::path programFolder;
    std::filesystem::path templates;                     // TemplateDir
    std::filesystem::path data;                          // DataDir
    std::optional<std::filesystem::path> startTemplate;  // the template the program started on
    Interaction& ui;
    const SystemContext& system;
    reg::Store& registry;
};

void createControlFiles(const HousekeepingContext& context, QWidget* parent);
void copyControlFiles(const HousekeepingContext& context, QWidget* parent);
void transferLastYearsTemplates(const HousekeepingContext& context, QWidget* parent);

}  // namespace zeno::housekeeping::ui
