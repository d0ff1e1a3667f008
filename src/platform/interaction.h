// The one interface through which the engine talks to the user. The engine never touches
// widgets; it calls this. Three implementations:
//   - QtInteraction (platform/ui): the real dialogs;
//   - ScriptedInteraction: runs without a user (ZENO_NONINTERACTIVE=1). Every message is printed
//     to stderr as "caption | text" (UTF-8, a carriage return inside a text written as "\r"),
//     answers come from ZENO_ANSWERS;
//   - RecordingInteraction: for tests, which assert on the exact texts.
//
// Every text crossing this interface is Windows-1250 bytes; a carriage return separates the
// lines of a message.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeno {

// The three fixed uses of the message dialog and their captions.
inline constexpr const char* kErrorCaption = "Hiba !!!";
inline constexpr const char* kWarningCaption = "Figyelem !";
// "Kérdés" in Windows-1250.
inline constexpr const char* kQuestionCaption = "K\xE9rd\xE9s";

enum class Answer { Yes, No, Cancel };

// YesNoSafe: a Yes/No question whose "Igen" deletes or overwrites: "Nem" is the default button.
enum class Buttons { YesNo, YesNoCancel, YesNoSafe };

// A notice window: a title line, paragraphs, an optional link, an optional read-only memo and an
// optional "do not show again" check box above one confirming button.
struct Notice {
    std::string caption;  // window caption, e.g. "Figyelmeztetés"
    std::string title;    // the red title line ("Figyelem!"); may be empty
    std::vector<std::string> paragraphs;
    std::string linkText;  // shown as a link that opens linkTarget; empty: no link
    std::string linkTarget;
    std::string memo;          // read-only memo contents; empty: no memo
    std::string checkBoxText;  // empty: no check box
    std::string buttonText = "Rendben";
};

// A choice of one item from a list (a drop-down list with a confirming button).
struct Choice {
    std::string caption;
    std::string prompt;
    std::vector<std::string> items;
    std::size_t preselected = 0;
    std::string buttonText = "Rendben";
};

struct FileFilter {
    std::string description;            // "Adatállományok"
    std::vector<std::string> patterns;  // "*.dat"
};

class Interaction {
  public:
    virtual ~Interaction() = default;

    virtual void error(const std::string& text) = 0;    // caption kErrorCaption
    virtual void warning(const std::string& text) = 0;  // caption kWarningCaption
    virtual Answer question(const std::string& text, Buttons buttons = Buttons::YesNo) = 0;
    // A plain information box with its own caption.
    virtual void information(const std::string& caption, const std::string& text) = 0;
    // Shows the notice; answers whether its check box was ticked when it was closed.
    virtual bool notice(const Notice& notice) = 0;
    // The chosen item's index; nullopt when the choice was dismissed or the list is empty.
    virtual std::optional<std::size_t> choose(const Choice& choice) = 0;

    // The wait box: shown until hidden; showing again changes its text.
    virtual void showWait(const std::string& text) = 0;
    virtual void hideWait() = 0;
    // Progress of a long operation: begin, step (false when the user cancelled), end.
    virtual void beginProgress(const std::string& caption, std::size_t total) = 0;
    virtual bool stepProgress(std::size_t done) = 0;
    virtual void endProgress() = 0;
    // A new caption for the running progress (the item being worked on).
    virtual void setProgressCaption(const std::string& caption) = 0;
    // Lets pending window messages through during a long operation.
    virtual void breathe() = 0;

    // Choosers answer a path (UTF-8, as on disk), or nullopt when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& title,
                                                    const std::string& startFolder) = 0;
    virtual std::optional<std::string> chooseOpenFile(const std::string& title,
                                                      const std::string& startFolder,
                                                      const std::vector<FileFilter>& filters) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& title,
                                                      const std::string& startPath,
                                                      const std::vector<FileFilter>& filters) = 0;

    // Opens a document or a web address with the desktop's handler; false when it could not.
    virtual bool shellOpen(const std::string& target) = 0;
    // The system beep (a key the focused field refused); silent unless a user is there.
    virtual void beep() {}
};

// Runs without a user. Answers are taken in order from a queue, one per call that needs one:
//   question: "igen"/"yes", "nem"/"no", "mégsem"/"megsem"/"cancel" (case-insensitive);
//   notice:   "1" ticks the check box, anything else leaves it clear;
//   choose:   the item's index from 0, or its exact text;
//   choosers: the path; an empty answer cancels.
// With the queue empty: questions answer No, notices stay unticked, choices take the
// preselected item, choosers cancel, shellOpen fails. Every message is written as one line
// "caption | text" (UTF-8) to the sink (stderr by default).
class ScriptedInteraction : public Interaction {
  public:
    explicit ScriptedInteraction(std::deque<std::string> answers = {});
    // Answers from ZENO_ANSWERS: the answers separated by ";".
    static std::unique_ptr<ScriptedInteraction> fromEnvironment();
    // True when ZENO_NONINTERACTIVE is set to a non-empty value other than "0".
    static bool requestedByEnvironment();

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    Answer question(const std::string& text, Buttons buttons) override;
    void information(const std::string& caption, const std::string& text) override;
    bool notice(const Notice& notice) override;
    std::optional<std::size_t> choose(const Choice& choice) override;
    void showWait(const std::string& text) override;
    void hideWait() override;
    void beginProgress(const std::string& caption, std::size_t total) override;
    bool stepProgress(std::size_t done) override;
    void endProgress() override;
    // Not a message: nothing is printed.
    void setProgressCaption(const std::string& caption) override;
    void breathe() override {}
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    std::optional<std::string> chooseOpenFile(const std::string& title,
                                              const std::string& startFolder,
                                              const std::vector<FileFilter>& filters) override;
    std::optional<std::string> chooseSaveFile(const std::string& title,
                                              const std::string& startPath,
                                              const std::vector<FileFilter>& filters) override;
    bool shellOpen(const std::string& target) override;

    void addAnswer(std::string answer) { answers_.push_back(std::move(answer)); }

  protected:
    // Called for every message shown (caption and text in Windows-1250). The default writes
    // the stderr line.
    virtual void report(const std::string& kind, const std::string& caption,
                        const std::string& text);
    std::optional<std::string> nextAnswer();

  private:
    std::deque<std::string> answers_;
};

// Records every interaction for tests and answers like ScriptedInteraction, printing nothing.
class RecordingInteraction : public ScriptedInteraction {
  public:
    struct Record {
        std::string kind;     // "error", "warning", "question", "information", "notice",
                              // "choose", "wait", "progress", "chooser", "shellOpen", "beep"
        std::string caption;  // Windows-1250
        std::string text;     // Windows-1250; for a notice its title and paragraphs joined by "\r"
    };

    using ScriptedInteraction::ScriptedInteraction;

    const std::vector<Record>& records() const { return records_; }
    // Recorded as a "beep" record with an empty caption and text.
    void beep() override;
    // Recorded as a "question" record; its buttons are kept in questionButtons().
    Answer question(const std::string& text, Buttons buttons = Buttons::YesNo) override;
    const std::vector<Buttons>& questionButtons() const { return questionButtons_; }
    // Recorded as a "progressCaption" record with the caption and an empty text.
    void setProgressCaption(const std::string& caption) override;
    // Texts of the records of one kind, in order.
    std::vector<std::string> texts(const std::string& kind) const;
    void clear() { records_.clear(); }

  protected:
    void report(const std::string& kind, const std::string& caption,
                const std::string& text) override;

  private:
    std::vector<Record> records_;
    std::vector<Buttons> questionButtons_;
};

}  // namespace zeno
