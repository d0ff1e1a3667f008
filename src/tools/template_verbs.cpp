// zenotool pack <forrás> -o <sablon.bev>: builds a template from its readable source (UTF-8
//   text: header values, common items, the text body with every property) with the program's
//   writer, listing the common items in the header. The creation time is the source's CreatedAt,
//   else SOURCE_DATE_EPOCH, else the clock (form::packTime): the same sources give the same bytes.
// zenotool dump <sablon.bev>: prints a template's readable source on stdout.
// pack, dump and pack again give the same bytes: dump shows the creation time as CreatedAt.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "form/template_header.h"
#include "form/template_reader.h"
#include "form/template_source.h"
#include "form/template_writer.h"
#include "platform/files.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "tools/verbs.h"

namespace zeno::tool {

std::string templateRefusal(const std::filesystem::path& file,
                            const form::TemplateReadResult& read) {
    return files::textFromPath(file) + ": " +
           (read.message.empty() ? text::W("nem nyomtatványsablon") : read.message);
}

namespace {

void printError(const std::string& cp1250) {
    std::cerr << text::toUtf8(cp1250) << '\n';
}

int packVerb(const Args& args) {
    if (args.size() != 3 || args[1] != "-o") {
        printError(text::W("Használat: zenotool pack <forrás> -o <sablon.bev>"));
        return 2;
    }
    const std::filesystem::path sourceFile(args[0]);
    const std::filesystem::path target(args[2]);
    const ReadValue<std::string> source = files::readFile(sourceFile, 64u * 1024 * 1024);
    if (!source.ok) {
        printError(text::W("A forrás nem olvasható: ") + files::textFromPath(sourceFile) + " (" +
                   source.message + ")");
        return 1;
    }
    std::string error;
    form::TNY form;
    const form::TemplateSourceRead read = form::readTemplateSource(form, source.value);
    if (!read.ok) {
        printError(files::textFromPath(sourceFile) + ": " + read.message);
        return 1;
    }
    const RealSystemContext system;
    const std::string epoch = system.environment("SOURCE_DATE_EPOCH");
    const std::optional<LocalDateTime> stamp =
        form::packTime(read.createdAt, epoch, system.localNow());
    if (!stamp) {
        printError(text::W("Hibás SOURCE_DATE_EPOCH (másodpercek 1970 óta): ") + epoch);
        return 1;
    }
    const std::string bytes = form::writeTemplate(form, *stamp, true);
    if (!files::writeFileAtomic(target, bytes, &error)) {
        printError(text::W("A sablon nem írható: ") + files::textFromPath(target) + " (" + error +
                   ")");
        return 1;
    }
    return 0;
}

int dumpVerb(const Args& args) {
    if (args.size() != 1) {
        printError(text::W("Használat: zenotool dump <sablon.bev>"));
        return 2;
    }
    const std::filesystem::path file(args[0]);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        printError(text::W("A sablon nem található: ") + files::textFromPath(file));
        return 1;
    }
    form::TNY form;
    const form::TemplateReadResult read = form::loadTemplateFile(form, file);
    if (!read.isTemplate()) {
        printError(templateRefusal(file, read));
        return 1;
    }
    const form::TemplateHeaderRead header = form::readTemplateHeaderFile(file);
    std::cout << form::writeTemplateSource(form, header.value.CreatedAt);
    return std::cout.good() ? 0 : 1;
}

const RegisterVerb kPack{{"pack", "pack <forrás> -o <sablon.bev>", packVerb}};
const RegisterVerb kDump{{"dump", "dump <sablon.bev>", dumpVerb}};

}  // namespace
}  // namespace zeno::tool
