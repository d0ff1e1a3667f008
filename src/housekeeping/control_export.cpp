/*
 * Turns a control description and a list of saved data files into fixed-width record files, a
 * ".kif" summary and a log entry. buildControlExport checks the limit and the names, reads each
 * data file and feeds it to ControlRecordBuilder. The builder's Impl maps every field id the
 * description uses to a slot, loads one file's values into those slots and writes records per copy
 * and row of each output; take() then hands over the outputs, counts and cut values.
 * buildControlExport itself writes nothing. writeControlExport stages every file, commits them
 * only after all were written, then appends to logfile.txt and composes the closing message.
 */
#include "housekeeping/control_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <set>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"
#include "shell/open_dialog_model.h"

namespace zeno::housekeeping {

namespace {

namespace fs = std::filesystem;

// Up to 20 attempts 500 ms apart, so a busy log file is waited on for at most 9.5 seconds.
constexpr int kLogAttempts = 20;
constexpr std::chrono::milliseconds kLogRetryWait{500};

// Appends the number, zero-padded on the left to `length` (a longer number is not cut).
void appendZeroPadded(std::string& out, std::size_t number, std::size_t length) {
    // 24 characters hold any 64-bit value (at most 20 digits), so to_chars cannot run out of room.
    // Example: 7 at length 6 gives "000007"; 1234567 at length 6 stays "1234567".
    char digits[24];
    const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), number);
    const auto size = static_cast<std::size_t>(end - digits);
    if (size < length) out.append(length - size, '0');
    out.append(digits, size);
}

// Whether an output's records are kept only for the fields after the seventh: its extension,
// with the second character left out, begins with "0m29x" (case ignored).
bool keepsFromEighthField(std::string_view extension) {
    // Example: extension "0Xm29x1" drops the 'X' and becomes "0m29x1", which begins with "0m29x".
    // Extensions shorter than five characters after the cut never match.
    std::string reduced(extension);
    if (reduced.size() >= 2) reduced.erase(1, 1);
    return reduced.size() >= 5 && text::equalsIgnoreCase(reduced.substr(0, 5), "0m29x");
}

std::string stampOf(const LocalDateTime& clock) {
    return num::formatDate(clock.date) + " " + num::formatTime(clock.time);
}

std::string fileLine(const ControlExport::File& file) {
    return "File : " + files::textFromPath(file.path) + text::W("    Rekordszám = ") +
           num::formatInt(static_cast<std::int64_t>(file.records));
}

std::string cutLine(const CutValue& cut) {
    return text::W("Levágott érték : ") + cut.dataFile + ", " + cut.output + ", " + cut.field +
           " : \"" + cut.value + "\"";
}

std::string writeFailure(const fs::path& file, const std::string& reason) {
    return text::W("A(z) ") + files::textFromPath(file) + text::W(" állomány nem írható: ") +
           reason;
}

// Every attempt reopens the file with O_APPEND, so each write lands at the current end. Only a
// failed open is retried. Once the file is open, a failed write or close returns false at once.
// Short writes continue from where they stopped, and EINTR is retried. An empty Sleeper falls back
// to sleeping the thread.
bool appendLog(const fs::path& file, const std::string& text, const Sleeper& sleep) {
    for (int attempt = 0; attempt < kLogAttempts; ++attempt) {
        if (attempt > 0) {
            if (sleep)
                sleep(kLogRetryWait);
            else
                std::this_thread::sleep_for(kLogRetryWait);
        }
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        const bool closed = ::close(fd) == 0;
        return done == text.size() && closed;
    }
    return false;
}

}  // namespace

// --- Records ---

struct ControlRecordBuilder::Impl {
    // Held by reference, so the description must outlive the builder.
    const ControlDescription& description;
    // The slot of every field id the description lists, -1 for the others.
    std::vector<int> slotOf = std::vector<int>(0x10000, -1);
    // Distinct ids get slots 0, 1, 2… in order of first appearance across all outputs.
    std::size_t slots = 0;
    struct OutputPlan {
        // The most ids any B or S field of the output lists, and at least 1; this is how many
        // records one copy can give.
        std::size_t rows = 1;
        std::vector<int> slots;  // the slots its B and S fields refer to
        bool fromEighth = false;
    };
    std::vector<OutputPlan> plans;

    // The current data file: a fixed value, the value at every copy, and the most copies of a
    // page group holding the slot. A string_view with no data is a value the file does not hold.
    std::vector<std::string_view> fixed;
    // copies[s][c] is the value of slot s in instance c of a page group; groupCopies[s] is the
    // most instances of any group that held s.
    std::vector<std::vector<std::string_view>> copies;
    std::vector<std::size_t> groupCopies;

    ControlRecords out;
    // Records written per output for the current data file, reset by add; the T counter numbers
    // from it.
    std::vector<std::size_t> items;
    std::string record;
    // The cuts of the record being built. They reach `out` only if that record is kept.
    std::vector<CutValue> pendingCuts;
    std::set<std::string> cutKeys;  // the cuts listed so far, each once

    // Example: one output with B ids {5, 9} and S ids {9} gives slot 0 for 5 and slot 1 for 9,
    // plan.slots {0, 1, 1} and rows 2. Negative ids get no slot.
    explicit Impl(const ControlDescription& d) : description(d) {
        out.outputs.resize(d.outputs.size());
        out.counts.resize(d.outputs.size());
        for (const ControlOutput& output : d.outputs) {
            OutputPlan& plan = plans.emplace_back();
            plan.fromEighth = keepsFromEighthField(output.extension);
            for (const ControlField& field : output.fields) {
                if (!field.fromForm()) continue;
                plan.rows = std::max(plan.rows, field.ids.size());
                for (const int id : field.ids) {
                    if (id < 0) continue;
                    if (slotOf[static_cast<std::size_t>(id)] < 0)
                        slotOf[static_cast<std::size_t>(id)] = static_cast<int>(slots++);
                    plan.slots.push_back(slotOf[static_cast<std::size_t>(id)]);
                }
            }
        }
        // The per-slot vectors are sized once per description; load only refills them.
        fixed.resize(slots);
        copies.resize(slots);
        groupCopies.resize(slots);
    }

    // A default string_view (null data) marks a slot the file does not hold. For both statics and
    // page values the first pair for an id wins, and later duplicates are ignored. The views point
    // into `values`, which add keeps alive while building.
    void load(const form::DataValues& values) {
        std::fill(fixed.begin(), fixed.end(), std::string_view());
        for (auto& perCopy : copies) perCopy.clear();
        std::fill(groupCopies.begin(), groupCopies.end(), 0);
        for (const form::DataValuePair& pair : values.statics) {
            const int slot = slotOf[pair.did];
            if (slot >= 0 && fixed[static_cast<std::size_t>(slot)].data() == nullptr)
                fixed[static_cast<std::size_t>(slot)] = pair.value;
        }
        // Marks the slots this group holds, so that only those take its instance count. Example: a
        // group of 3 instances in which id 9 appears only once still sets groupCopies for id 9's
        // slot to at least 3.
        std::vector<bool> inGroup(slots);
        for (const form::DataPageGroup& group : values.pages) {
            std::fill(inGroup.begin(), inGroup.end(), false);
            for (std::size_t c = 0; c < group.instances.size(); ++c) {
                for (const form::DataValuePair& pair : group.instances[c]) {
                    const int slot = slotOf[pair.did];
                    if (slot < 0) continue;
                    const auto s = static_cast<std::size_t>(slot);
                    inGroup[s] = true;
                    std::vector<std::string_view>& perCopy = copies[s];
                    if (perCopy.size() <= c) perCopy.resize(c + 1);
                    if (perCopy[c].data() == nullptr) perCopy[c] = pair.value;
                }
            }
            for (std::size_t s = 0; s < slots; ++s) {
                if (inGroup[s]) groupCopies[s] = std::max(groupCopies[s], group.instances.size());
            }
        }
    }

    // A fixed value wins over any per-copy value, so a static value repeats in every copy. A
    // missing id, slot or copy gives an empty view.
    std::string_view valueAt(int id, std::size_t copy) const {
        if (id < 0) return {};
        const int slot = slotOf[static_cast<std::size_t>(id)];
        if (slot < 0) return {};
        const auto s = static_cast<std::size_t>(slot);
        if (fixed[s].data() != nullptr) return fixed[s];
        return copy < copies[s].size() ? copies[s][copy] : std::string_view();
    }

    // The id a field gives row j: its only id, its j-th when it lists one per row, else id
    // j ÷ (rows ÷ listed); -1 past the end of its list or without ids.
    static int idForRow(const ControlField& field, std::size_t row, std::size_t rows) {
        // listed never exceeds rows, because rows is the plan's maximum over these same fields, so
        // rows / listed is at least 1. Example: rows 6, listed 3 gives a step of 2, so row 4 uses
        // ids[2]. With rows 5 and listed 2 the step is 2, so row 4 gives index 2, which is past
        // the end, and -1.
        const std::size_t listed = field.ids.size();
        if (listed == 0) return -1;
        if (listed == 1) return field.ids[0];
        if (listed == rows) return field.ids[row];
        const std::size_t index = row / (rows / listed);
        return index < listed ? field.ids[index] : -1;
    }

    void addFormValue(const ControlField& field, std::string_view value,
                      const std::string& dataFile, const ControlOutput& output) {
        // "X" becomes "1" before the length test, so it counts as one character. A longer value is
        // cut to the length whatever its letter, and the cut is noted. Example: S of length 5 with
        // "42" gives "00042". A missing value fills the whole field with '0' or ' '.
        if (field.letter == 'S' && value == "X") value = "1";
        if (value.size() > field.length) {
            pendingCuts.push_back({dataFile, output.extension, field.name, std::string(value)});
            record += value.substr(0, field.length);
        } else if (field.letter == 'S') {
            record.append(field.length - value.size(), '0');
            record += value;
        } else {
            record += value;
            record.append(field.length - value.size(), ' ');
        }
    }

    // One pass per copy, taking the most copies of any slot this output uses, and at least 1; each
    // pass tries every row. Example: rows 2 and up to 3 copies give up to 6 records.
    void buildOutput(std::size_t o, const std::string& dataFile) {
        const ControlOutput& output = description.outputs[o];
        const OutputPlan& plan = plans[o];
        std::size_t passes = 1;
        for (const int slot : plan.slots)
            passes = std::max(passes, groupCopies[static_cast<std::size_t>(slot)]);
        for (std::size_t copy = 0; copy < passes; ++copy) {
            for (std::size_t row = 0; row < plan.rows; ++row) {
                record.clear();
                pendingCuts.clear();
                bool keep = false;
                for (std::size_t f = 0; f < output.fields.size(); ++f) {
                    const ControlField& field = output.fields[f];
                    switch (field.letter) {
                        case 'K':
                            record += field.constant;
                            break;
                        case 'R':
                            // R numbers this output's records across all data files. H takes the
                            // record count of the first output so far. T numbers this output's
                            // records within the current data file.
                            appendZeroPadded(record, out.counts[o] + 1, field.length);
                            break;
                        case 'H':
                            appendZeroPadded(record, out.counts[0], field.length);
                            break;
                        case 'T':
                            appendZeroPadded(record, items[o] + 1, field.length);
                            break;
                        default: {
                            const std::string_view value =
                                valueAt(idForRow(field, row, plan.rows), copy);
                            // Only fields whose id follows the row (a single row, or one id per
                            // row) can keep a record. In a fromEighth output only fields from
                            // index 7 on can. Constants, counters and empty values never keep one.
                            const bool counts = (plan.rows == 1 || field.ids.size() == plan.rows) &&
                                                (!plan.fromEighth || f >= 7);
                            if (counts && !value.empty()) keep = true;
                            addFormValue(field, value, dataFile, output);
                        }
                    }
                }
                // A dropped record advances no counter, and its pending cuts are cleared on the
                // next row.
                if (!keep) continue;
                record += "\r\n";
                // The record is converted to code page 852 after assembly; characters without a
                // mapping are only counted here, and the message reports the total.
                const text::EncodeResult oem = text::cp1250ToOem852(record);
                out.unmappable += oem.unmappable.size();
                out.outputs[o] += oem.bytes;
                ++out.counts[o];
                ++items[o];
                for (CutValue& cut : pendingCuts) {
                    // The four parts are joined with NUL bytes, so ("a", "bc") and ("ab", "c")
                    // give different keys. A cut repeated in later records is listed once.
                    std::string key =
                        cut.dataFile + '\0' + cut.output + '\0' + cut.field + '\0' + cut.value;
                    if (cutKeys.insert(std::move(key)).second) out.cuts.push_back(std::move(cut));
                }
            }
        }
    }
};

ControlRecordBuilder::ControlRecordBuilder(const ControlDescription& description)
    : impl_(std::make_unique<Impl>(description)) {}

ControlRecordBuilder::~ControlRecordBuilder() = default;

void ControlRecordBuilder::add(const ControlDataFile& dataFile) {
    impl_->load(dataFile.values);
    // Resetting items per data file restarts T at 1 for each file, while R and H keep counting
    // across files.
    impl_->items.assign(impl_->description.outputs.size(), 0);
    for (std::size_t o = 0; o < impl_->description.outputs.size(); ++o)
        impl_->buildOutput(o, dataFile.name);
}

void ControlRecordBuilder::expect(std::size_t dataFiles) {
    // After the first file, room for as many records again per file, so the outputs grow in
    // place instead of being copied at every doubling.
    for (std::string& output : impl_->out.outputs) output.reserve(output.size() * dataFiles + 64);
}

// Moves the records out, so take is called once, after the last add.
ControlRecords ControlRecordBuilder::take() {
    return std::move(impl_->out);
}

// --- Names ---

fs::path controlFolder(const fs::path& programFolder) {
    return programFolder / "Kontroll";
}

// Only exactly 11 digits are formatted; anything else is shown as stored.
std::string shownTaxNumber(const std::string& stored) {
    const bool digits =
        stored.size() == 11 &&
        std::all_of(stored.begin(), stored.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? shell::formatTaxNumber(stored) : stored;
}

std::optional<std::string> plainFileName(std::string_view name) {
    // Path separators, ':' and control bytes become '_'. A leading '.' also becomes '_', so "."
    // and ".." cannot result. Example: "12/34" gives "12_34". A name isPlainName still refuses
    // gives nullopt.
    std::string plain(name);
    for (char& c : plain) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) c = '_';
    }
    if (!plain.empty() && plain[0] == '.') plain[0] = '_';
    if (!files::isPlainName(plain)) return std::nullopt;
    return plain;
}

std::optional<std::string> controlOutputName(std::string_view taxNumber, std::string_view extension,
                                             std::string_view formType) {
    // A 13-character tax number keeps its first 8 characters, and any other length is used whole.
    // Example: "12345678-1-42", extension "ABC" and a form type other than "2004K_HP" give
    // "12345678.ABC_0".
    const std::string_view tax = taxNumber.size() == 13 ? taxNumber.substr(0, 8) : taxNumber;
    const char* suffix = text::equalsIgnoreCase(formType, "2004K_HP") ? "" : "_";
    return plainFileName(std::string(tax) + "." + std::string(extension) + suffix + "0");
}

std::optional<std::string> controlSummaryName(std::string_view taxNumber,
                                              std::string_view firstExtension) {
    // The summary name uses the full tax number, unlike the output names.
    return plainFileName(std::string(taxNumber) + "-" + std::string(firstExtension) + ".kif");
}

std::string controlFolderMessage(const fs::path& folder) {
    return text::W("A(z) ") + files::textFromPath(folder) +
           text::W(
               " könyvtár NEM hozható létre, ezért Ön nem tud kontroll állományt létrehozni "
               "!!!Kérem értesítse a rendszergazdát !!!");
}

std::string tooManyOutputsMessage() {
    return text::W("A program jelenleg maximum 100 filet kezel !!!");
}

// --- Building and writing ---

ControlExport buildControlExport(const ControlExportRequest& request, Interaction* ui) {
    // The checks run in order: the output limit, an empty file list, every output name, the
    // summary name, then each data file. The first failure returns with its message and ok false.
    ControlExport built;
    const ControlDescription& description = request.description;
    if (description.tooManyOutputs()) {
        built.message = tooManyOutputsMessage();
        return built;
    }
    if (request.dataFiles.empty()) {
        built.message = text::W("Kérem válasszon ki egy sort !!!");
        return built;
    }
    // Returns a copy of `built` carrying the refusal; the message shows the name before
    // sanitising.
    const auto refusedName = [&built](std::string_view name) {
        built.message = text::W("A(z) \"") + std::string(name) +
                        text::W(
                            "\" név nem használható állománynévként, a kontroll állomány "
                            "nem készül el.");
        return built;
    };
    for (const ControlOutput& output : description.outputs) {
        const std::optional<std::string> name =
            controlOutputName(request.taxNumber, output.extension, description.formType);
        if (!name) return refusedName(request.taxNumber + "." + output.extension);
        // Built in description order, so index o here matches the builder's output o.
        built.outputs.push_back({request.folder / files::pathFromText(*name), {}, 0});
    }
    const std::string firstExtension =
        description.outputs.empty() ? std::string() : description.outputs[0].extension;
    const std::optional<std::string> summaryName =
        controlSummaryName(request.taxNumber, firstExtension);
    if (!summaryName) return refusedName(request.taxNumber + "-" + firstExtension + ".kif");
    built.summary.path = request.folder / files::pathFromText(*summaryName);

    ControlRecordBuilder builder(description);
    if (ui != nullptr)
        ui->beginProgress(text::W("Kontroll állomány létrehozása"), request.dataFiles.size());
    for (std::size_t i = 0; i < request.dataFiles.size(); ++i) {
        const fs::path& file = request.dataFiles[i];
        // The read error is tested first in the refusal chain, so it takes precedence over
        // whatever readDataValues reports on the same bytes.
        const ReadValue<std::string> bytes = files::readFile(file, form::kMaxDataFileBytes);
        ControlDataFile data{files::textFromPath(file.filename()),
                             form::readDataValues(bytes.value)};
        std::string refusal;
        if (!bytes.ok) {
            refusal = bytes.message;
        } else if (!data.values.ok) {
            refusal = files::textFromPath(file) + ": " + data.values.message;
        } else if (!text::equalsIgnoreCase(data.values.header.FormId, description.formType)) {
            refusal = text::W("A(z) ") + files::textFromPath(file) +
                      text::W(" adatfile nem a(z) ") + description.formType +
                      text::W(" nyomtatványhoz tartozik.");
        }
        // The first refused file ends the whole export; the records built so far are discarded
        // with the builder.
        if (!refusal.empty()) {
            if (ui != nullptr) ui->endProgress();
            built.message = refusal;
            return built;
        }
        builder.add(data);
        // Reserving after the first add bases the room on one real file's output size.
        if (i == 0) builder.expect(request.dataFiles.size());
        // A false answer from stepProgress means the user cancelled: cancelled is set, the message
        // stays empty and ok stays false.
        if (ui != nullptr && !ui->stepProgress(i + 1)) {
            ui->endProgress();
            built.cancelled = true;
            return built;
        }
    }
    if (ui != nullptr) ui->endProgress();

    ControlRecords records = builder.take();
    // records.outputs and counts have one entry per description output, like built.outputs.
    for (std::size_t o = 0; o < built.outputs.size(); ++o) {
        built.outputs[o].bytes = std::move(records.outputs[o]);
        built.outputs[o].records = records.counts[o];
    }
    built.cuts = std::move(records.cuts);
    built.unmappable = records.unmappable;
    built.stamp = stampOf(request.clock);

    std::string& summary = built.summary.bytes;
    const std::size_t mainRecords = built.outputs.empty() ? 0 : built.outputs[0].records;
    // Tax number, form type, first output's record count and stamp, then one path per output: the
    // layout ControlCopyModel reads back as a summary's first four lines and its outputs.
    for (const std::string& line :
         {request.taxNumber, description.formType,
          num::formatInt(static_cast<std::int64_t>(mainRecords)), built.stamp})
        summary += line + "\r\n";
    for (const ControlExport::File& output : built.outputs)
        summary += files::textFromPath(output.path) + "\r\n";
    built.summary.records = mainRecords;
    built.ok = true;
    return built;
}

ControlWriteResult writeControlExport(const ControlExport& built, const Sleeper& sleep) {
    ControlWriteResult result;
    const fs::path folder = built.summary.path.parent_path();
    std::error_code ec;
    // The error from create_directories is ignored; whether the folder exists afterwards decides.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        result.message = controlFolderMessage(folder);
        return result;
    }
    std::vector<const ControlExport::File*> all;
    for (const ControlExport::File& output : built.outputs) all.push_back(&output);
    all.push_back(&built.summary);
    // Every file is written before any is committed, so a write failure returns before the first
    // commit.
    std::vector<files::AtomicFile> pending;
    for (const ControlExport::File* file : all) {
        std::string error;
        std::optional<files::AtomicFile> atomic = files::AtomicFile::create(file->path, &error);
        if (!atomic || !atomic->write(file->bytes, &error)) {
            result.message = writeFailure(file->path, error);
            return result;
        }
        pending.push_back(std::move(*atomic));
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        std::string error;
        // Commits run in the order of `all`, the outputs first and the summary last, so all[i]
        // names the file that failed.
        if (!pending[i].commit(true, &error)) {
            result.message = writeFailure(all[i]->path, error);
            return result;
        }
    }

    std::vector<std::string> fileLines;
    for (const ControlExport::File& output : built.outputs) fileLines.push_back(fileLine(output));
    // The log gets the stamp, a line per output, a line per cut and an 80-dash separator, and is
    // converted with text::toUtf8 before it is appended.
    std::string log = "\r\n" + built.stamp + "\r\n\r\n";
    for (const std::string& line : fileLines) log += line + "\r\n";
    for (const CutValue& cut : built.cuts) log += cutLine(cut) + "\r\n";
    log += std::string(80, '-') + "\r\n";
    // A log that cannot be written does not fail the export; it only adds a line to the message.
    result.logWritten = appendLog(folder / "logfile.txt", text::toUtf8(log), sleep);

    std::string& message = result.message;
    // Lines in this message are separated by single CR characters.
    message = text::W("A kontroll állomány(ok) létrehozása véget ért !\r\r");
    for (std::size_t i = 0; i < fileLines.size(); ++i) message += (i ? "\r" : "") + fileLines[i];
    if (!built.cuts.empty()) {
        message += text::W("\rA mezőjük hosszára vágott értékek száma: ") +
                   num::formatInt(static_cast<std::int64_t>(built.cuts.size())) +
                   text::W(" (felsorolásuk a logfile.txt-ben)");
    }
    if (built.unmappable > 0) {
        message += text::W("\rA kódlapban nem szereplő, \"?\"-re cserélt karakterek száma: ") +
                   num::formatInt(static_cast<std::int64_t>(built.unmappable));
    }
    if (!result.logWritten) message += text::W("\rA log file NEM írható !!!");
    result.ok = true;
    return result;
}

}  // namespace zeno::housekeeping
