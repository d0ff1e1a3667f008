// A data folder of 20,000 saved demo returns (Z0101) with varying names, tax numbers, tax
// identifiers, periods and remarks, written by the data-file writer once per run into a
// temporary folder, and the open dialog's first listing over it: the peer of every benchmark
// that lists a data folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "form/data_file.h"
#include "form/form_model.h"
#include "form/template_reader.h"
#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "shell/form_catalogue.h"
#include "shell/open_dialog_model.h"
#include "shell/ui/open_dialog.h"
#include "shell/user_options.h"
#include "shell_bench_support.h"

namespace zeno::bench {

inline constexpr int kFiles = 20000;

inline void setField(form::TNY& model, const char* vid, const std::string& value) {
    form::TDE* field = model.fieldByVid(vid);
    if (field == nullptr) failSetUp(std::string("the demo return has no field ") + vid);
    model.setFieldValue(*field, value);
}

inline std::string digits(long value, int width) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*ld", width, value);
    return text;
}

// The installed demo return and a data folder of kFiles saved forms of it.
struct DataFolder {
    explicit DataFolder(const char* name) : root(name) {
        makeProgramFolder(programFolder);
        fs::create_directories(data);
        catalogue = shell::buildCatalogue({programFolder / "bev", false, "TORV", std::nullopt});
        form::TNY model;
        const form::TemplateReadResult read =
            form::loadTemplateFile(model, programFolder / "bev" / "Z0101.bev");
        if (!read.isTemplate()) failSetUp("the demo return: " + read.message);
        static const char* const kNames[] = {"Kovács Éva", "Szabó Gergő", "Tóth Ödön", "Nagy Ilona",
                                             "Horváth Áron"};
        for (int i = 0; i < kFiles; ++i) {
            const std::string taxNumber =
                digits(10000000 + i * 37L, 8) + std::to_string(1 + i % 5) + digits(2 + i % 42, 2);
            const int year = 2021 + i % 5;
            setField(model, "nev", text::W(kNames[i % 5]) + " " + std::to_string(i));
            setField(model, "adoszam", taxNumber);
            setField(model, "adoazonosito", "8" + digits(100000000L + i * 7L, 9));
            setField(model, "tol", std::to_string(year) + "0101");
            setField(model, "ig", std::to_string(year) + "1231");
            setField(model, "telepules", "Budapest");
            setField(model, "bevetel", std::to_string(100000 + i * 13));
            form::DataFileExtras extras;
            if (i % 4 == 0) extras.DataRemark = text::W("önellenőrzés ") + std::to_string(i % 9);
            form::DataFileWriterContext context;
            context.ProgramVersion = "2.45.0";
            context.SavingDate = {2026, 1 + i % 12, 1 + i % 28};
            const form::DataImage image = form::serializeDataFile(model, extras, context);
            std::ofstream out(data / ("Z0101_" + taxNumber + "_" + digits(i, 5) + ".dat"),
                              std::ios::binary);
            out.write(image.bytes.data(), static_cast<std::streamsize>(image.bytes.size()));
            if (!out) failSetUp("writing the data folder");
        }
    }
    TempFolder root;
    fs::path programFolder = root.path() / "prog";
    fs::path data = root.path() / "adat";
    shell::InstalledForms catalogue;
};

// A fresh OpenDialogModel (no header read yet) refreshed over the folder, then the dialog made
// from it (filter lists, every row) and shown, its first events processed.
inline void openDialogFirstListing(benchmark::State& state, DataFolder& folder) {
    shell::UserOptions options;
    RecordingInteraction ui;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto model = std::make_unique<shell::OpenDialogModel>(folder.catalogue, false, "TORV");
        model->refresh(folder.data);
        auto dialog = std::make_unique<shell::TfrmOpenDlg>(*model, options, ui, false);
        if (!showAndSettle(*dialog)) {
            state.SkipWithError("the dialog was never exposed");
            break;
        }
        state.PauseTiming();
        rows = static_cast<std::size_t>(dialog->list()->topLevelItemCount());
        dialog.reset();
        state.ResumeTiming();
    }
    if (rows != kFiles) state.SkipWithError("the dialog does not list every file");
    state.counters["rows"] = static_cast<double>(rows);
}
}  // namespace zeno::bench
