/*
 * Builds the message-box layouts and answer rules that the dialogs share, and implements the two
 * interactions that run without a user. The dialog functions only compute: they turn a message
 * into a MessageBoxLayout, map typed answers and open targets to enums, and scale progress to an
 * int range. ScriptedInteraction writes each message as one UTF-8 line to stderr through report
 * and takes answers in order from a queue, one per call that needs one. RecordingInteraction
 * overrides report to keep the messages as records instead. Texts arrive in Windows-1250 and
 * become UTF-8 only when printed or compared with answers.
 */
#include "platform/interaction.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/interaction_rules.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno {

// ---------------------------------------------------------------------------------------------
// Dialog rules

namespace dialog {
namespace {

MessageButton okButton() {
    return {text::W("&Rendben"), Answer::Yes};
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && text::equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// The scheme of "scheme:rest" (RFC 3986 letters), or empty. One letter is no scheme: "C:".
std::string_view schemeOf(std::string_view target) {
    const std::size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2) return {};
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = target[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) return {};
    }
    return target.substr(0, colon);
}

}  // namespace

MessageBoxLayout errorBox(const std::string& text) {
    // Layout order: caption, text, icon, buttons, the answer when the box is closed, the default
    // answer; with the single OK button both answers are Yes.
    return {kErrorCaption, text, Icon::Error, {okButton()}, Answer::Yes, Answer::Yes};
}

MessageBoxLayout warningBox(const std::string& text) {
    return {kWarningCaption, text, Icon::Information, {okButton()}, Answer::Yes, Answer::Yes};
}

MessageBoxLayout questionBox(const std::string& text, Buttons buttons) {
    // Closing a plain question answers No and Yes is the default button; YesNoCancel makes closing
    // answer Cancel, and YesNoSafe makes No the default.
    MessageBoxLayout layout{kQuestionCaption, text,       Icon::Confirmation, {},
                            Answer::No,       Answer::Yes};
    layout.buttons.push_back({text::W("&Igen"), Answer::Yes});
    layout.buttons.push_back({text::W("&Nem"), Answer::No});
    if (buttons == Buttons::YesNoCancel) {
        layout.buttons.push_back({text::W("&Mégsem"), Answer::Cancel});
        layout.dismissAnswer = Answer::Cancel;
    }
    if (buttons == Buttons::YesNoSafe) layout.defaultAnswer = Answer::No;
    return layout;
}

MessageBoxLayout informationBox(const std::string& caption, const std::string& text) {
    return {caption, text, Icon::Information, {okButton()}, Answer::Yes, Answer::Yes};
}

std::optional<Answer> parseAnswer(std::string_view utf8) {
    // The UTF-8 answer is converted to Windows-1250 bytes before the case-insensitive comparisons;
    // the unaccented "megsem" is accepted too, and anything else gives nullopt.
    const std::string answer = text::fromUtf8(utf8).bytes;
    for (const char* word : {"igen", "yes"}) {
        if (text::equalsIgnoreCase(answer, word)) return Answer::Yes;
    }
    for (const char* word : {"nem", "no"}) {
        if (text::equalsIgnoreCase(answer, word)) return Answer::No;
    }
    for (const std::string& word :
         {text::W("mégsem"), std::string("megsem"), std::string("cancel")}) {
        if (text::equalsIgnoreCase(answer, word)) return Answer::Cancel;
    }
    return std::nullopt;
}

Answer fitAnswer(Answer answer, Buttons buttons) {
    // A Cancel given to a question without a Cancel button counts as No, the answer that closing
    // such a box gives.
    return answer == Answer::Cancel && buttons != Buttons::YesNoCancel ? Answer::No : answer;
}

std::string displayText(std::string_view cp1250) {
    std::string lines;
    lines.reserve(cp1250.size());
    // Line ends become LF: CR LF and a lone CR each give one LF, and a lone LF is kept, so
    // "a\r\nb\rc" gives "a\nb\nc" before the conversion to UTF-8.
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        if (cp1250[i] == '\r') {
            lines += '\n';
            if (i + 1 < cp1250.size() && cp1250[i + 1] == '\n') ++i;
        } else {
            lines += cp1250[i];
        }
    }
    return text::toUtf8(lines);
}

std::size_t initialItem(const Choice& choice) {
    // A preselection past the end, or an empty list, falls back to item 0.
    return choice.preselected < choice.items.size() ? choice.preselected : 0;
}

OpenTarget classifyOpenTarget(std::string_view target) {
    if (target.empty()) return {};
    // Any control character, tab and line breaks included, rejects the whole target.
    for (const char c : target) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    }
    const std::string_view scheme = schemeOf(target);
    if (!scheme.empty()) {
        // Only these schemes are passed on; any other scheme gives the empty result instead of
        // being taken as a path.
        for (const char* allowed : {"http", "https", "mailto", "file"}) {
            if (text::equalsIgnoreCase(scheme, allowed)) {
                return {OpenTarget::Kind::Address, std::string(target)};
            }
        }
        return {};
    }
    if (startsWithIgnoreCase(target, "www.")) {
        return {OpenTarget::Kind::Address, "http://" + std::string(target)};
    }
    // What remains is a local path, a drive path such as "C:\a" included, since schemeOf ignores a
    // single letter.
    return {OpenTarget::Kind::LocalPath, std::string(target)};
}

ProgressRange::ProgressRange(std::size_t total) : total_(total) {
    constexpr std::size_t kScaled = 1'000'000;
    // A total that fits an int is the range itself; a larger one maps onto 0 to 1,000,000. A total
    // of 0 gives a range of 0.
    maximum_ = total <= static_cast<std::size_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(total)
                   : static_cast<int>(kScaled);
}

int ProgressRange::value(std::size_t done) const {
    // At or past the end the bar is full, also when the total is 0.
    if (done >= total_) return maximum_;
    // Unscaled, done is below total and so fits an int. Scaled example: total 5,000,000,000 and
    // done 2,500,000,000 give 500,000.
    if (static_cast<std::size_t>(maximum_) == total_) return static_cast<int>(done);
    // Scaled: done / (total / maximum), without overflowing done * maximum.
    return static_cast<int>(static_cast<long double>(done) * maximum_ / total_);
}

}  // namespace dialog

// ---------------------------------------------------------------------------------------------
// ScriptedInteraction

namespace {

// One message as one line: carriage returns and line feeds are written as "\r" and "\n".
std::string oneLine(const std::string& utf8) {
    std::string line;
    line.reserve(utf8.size());
    // Written as backslash-r and backslash-n, so that each message is exactly one stderr line.
    for (const char c : utf8) {
        if (c == '\r') {
            line += "\\r";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace

ScriptedInteraction::ScriptedInteraction(std::deque<std::string> answers)
    : answers_(std::move(answers)) {}

std::unique_ptr<ScriptedInteraction> ScriptedInteraction::fromEnvironment() {
    std::deque<std::string> answers;
    const char* value = std::getenv("ZENO_ANSWERS");
    // Split at every ";": empty pieces stay as empty answers, so "yes;;1" queues three, the middle
    // one empty (a chooser's cancel); an unset or empty variable queues none.
    if (value != nullptr && *value != '\0') {
        const std::string_view all(value);
        std::size_t start = 0;
        while (true) {
            const std::size_t end = all.find(';', start);
            // With end at npos, end - start is huge and substr takes the rest.
            answers.emplace_back(all.substr(start, end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    return std::make_unique<ScriptedInteraction>(std::move(answers));
}

bool ScriptedInteraction::requestedByEnvironment() {
    const char* value = std::getenv("ZENO_NONINTERACTIVE");
    // "0" and an empty value both count as not requested.
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

std::optional<std::string> ScriptedInteraction::nextAnswer() {
    // Answers are taken front first, one per call, whether or not the caller can use them.
    if (answers_.empty()) return std::nullopt;
    std::string answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void ScriptedInteraction::report(const std::string& /*kind*/, const std::string& caption,
                                 const std::string& text) {
    // Caption and text become UTF-8 here; the kind is not printed. The flush puts each line out
    // before the call returns.
    const std::string line =
        oneLine(text::toUtf8(caption)) + " | " + oneLine(text::toUtf8(text)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void ScriptedInteraction::error(const std::string& text) {
    report("error", kErrorCaption, text);
}

void ScriptedInteraction::warning(const std::string& text) {
    report("warning", kWarningCaption, text);
}

Answer ScriptedInteraction::question(const std::string& text, Buttons buttons) {
    report("question", kQuestionCaption, text);
    // The answer is consumed even when it cannot be parsed; a missing or unparsable answer counts
    // as No.
    const std::optional<std::string> answer = nextAnswer();
    const std::optional<Answer> parsed = answer ? dialog::parseAnswer(*answer) : std::nullopt;
    return dialog::fitAnswer(parsed.value_or(Answer::No), buttons);
}

void ScriptedInteraction::information(const std::string& caption, const std::string& text) {
    report("information", caption, text);
}

bool ScriptedInteraction::notice(const Notice& notice) {
    std::string text = notice.title;
    for (const std::string& paragraph : notice.paragraphs) {
        // Title and paragraphs are joined by CR, the line separator of every message; an empty
        // title adds no leading CR.
        if (!text.empty()) text += '\r';
        text += paragraph;
    }
    report("notice", notice.caption, text);
    // Without a check box no answer is consumed, which keeps the queue in step with the calls that
    // need one.
    if (notice.checkBoxText.empty()) return false;
    return nextAnswer() == "1";
}

std::optional<std::size_t> ScriptedInteraction::choose(const Choice& choice) {
    report("choose", choice.caption, choice.prompt);
    // An empty list returns before taking an answer.
    if (choice.items.empty()) return std::nullopt;
    const std::optional<std::string> answer = nextAnswer();
    if (!answer) return dialog::initialItem(choice);
    // The index is tried before item texts: for items "5" and "x", the answer "1" picks "x", while
    // "5" is out of range and picks item 0 by its text.
    if (const std::optional<int64_t> index = num::parseInt(*answer);
        index && *index >= 0 && static_cast<uint64_t>(*index) < choice.items.size()) {
        return static_cast<std::size_t>(*index);
    }
    for (std::size_t i = 0; i < choice.items.size(); ++i) {
        // Items are Windows-1250 and answers UTF-8, so each item is converted before the exact,
        // case-sensitive comparison.
        if (text::toUtf8(choice.items[i]) == *answer) return i;
    }
    return std::nullopt;  // an answer that names no item dismisses the choice
}

void ScriptedInteraction::showWait(const std::string& text) {
    // The wait box has no caption, so its line starts with " | ".
    report("wait", "", text);
}

void ScriptedInteraction::hideWait() {}

void ScriptedInteraction::beginProgress(const std::string& caption, std::size_t total) {
    // The total is printed as the text; steps print nothing.
    report("progress", caption, num::formatInt(static_cast<int64_t>(total)));
}

bool ScriptedInteraction::stepProgress(std::size_t /*done*/) {
    // Never cancels.
    return true;
}

void ScriptedInteraction::endProgress() {}

void ScriptedInteraction::setProgressCaption(const std::string& /*caption*/) {}

namespace {

// The answer to a chooser: a path, or nullopt for none or an empty one.
std::optional<std::string> chosenPath(std::optional<std::string> answer) {
    // A missing answer and an empty one both cancel.
    if (!answer || answer->empty()) return std::nullopt;
    return answer;
}

}  // namespace

std::optional<std::string> ScriptedInteraction::chooseFolder(const std::string& title,
                                                             const std::string& startFolder) {
    // The start folder is UTF-8 like every path, so it is turned into Windows-1250 for report,
    // which converts it back; the filters are not used.
    report("chooser", title, text::fromUtf8(startFolder).bytes);
    return chosenPath(nextAnswer());
}

std::optional<std::string> ScriptedInteraction::chooseOpenFile(
    const std::string& title, const std::string& startFolder,
    const std::vector<FileFilter>& /*filters*/) {
    report("chooser", title, text::fromUtf8(startFolder).bytes);
    return chosenPath(nextAnswer());
}

std::optional<std::string> ScriptedInteraction::chooseSaveFile(
    const std::string& title, const std::string& startPath,
    const std::vector<FileFilter>& /*filters*/) {
    report("chooser", title, text::fromUtf8(startPath).bytes);
    return chosenPath(nextAnswer());
}

bool ScriptedInteraction::shellOpen(const std::string& target) {
    // The target is still reported, converted from UTF-8 like the chooser paths.
    report("shellOpen", "", text::fromUtf8(target).bytes);
    return false;  // no desktop in a run without a user
}

// ---------------------------------------------------------------------------------------------
// RecordingInteraction

void RecordingInteraction::report(const std::string& kind, const std::string& caption,
                                  const std::string& text) {
    // Takes the place of the stderr line: every message of the base class becomes a record, in
    // Windows-1250, and nothing is printed.
    records_.push_back({kind, caption, text});
}

Answer RecordingInteraction::question(const std::string& text, Buttons buttons) {
    // The buttons are kept first; the base question then calls report, which adds the "question"
    // record, and takes an answer.
    questionButtons_.push_back(buttons);
    return ScriptedInteraction::question(text, buttons);
}

void RecordingInteraction::beep() {
    // Added directly, since the base class reports no beep.
    records_.push_back({"beep", "", ""});
}

void RecordingInteraction::setProgressCaption(const std::string& caption) {
    // The base class ignores caption changes, so this record is added here rather than through
    // report.
    records_.push_back({"progressCaption", caption, ""});
}

std::vector<std::string> RecordingInteraction::texts(const std::string& kind) const {
    // Only the texts are returned, in record order; captions are dropped.
    std::vector<std::string> result;
    for (const Record& record : records_) {
        if (record.kind == kind) result.push_back(record.text);
    }
    return result;
}

}  // namespace zeno
