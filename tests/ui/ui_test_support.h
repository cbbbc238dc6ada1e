/*
 * Runs the main window in a test without a user to answer it and without leftovers from the test
 * before. The fixture installs a scripted prompter, puts a word detector into the window's
 * services and builds the window when a test first asks for it. A question from the window is
 * recorded by the prompter, which then returns the next answer from the matching queue without
 * blocking. Tests therefore fill the queues and the word list before they trigger an action, and
 * compare the records afterwards. Anything the window should see while it is constructed must be
 * set before the first window() or child() call.
 */
#pragma once

// What the window tests share: a prompter that answers from a script and records every
// question, a detector that finds the words a test names, and a window built on fakes.

#include "base/errors.h"
#include "base/text.h"
#include "core/detection/entity_detector.h"
#include "core/detection/presidio_detector.h"
#include "core/detection/presidio_detector_internal.h"
#include "core/i18n.h"
#include "core/models/models_manager.h"
#include "ui/main_window/main_window.h"
#include "ui/prompter/prompter.h"

#include <QDialog>
#include <QDir>
#include <QSettings>

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace ui::testing {

// One question the window asked, as the tests compare it.
struct Asked {
    // text_input() and run_dialog() record "text" and "dialog" here as well.
    QString what;  // "information", "warning", "critical", "question", "open", "open-many", "save",
                   // "choose"
    QString title;
    QString text;  // the box text, or the file dialog's filter
    QString initial;  // the file dialog's initial path; choose(): the informative text
};

class ScriptedPrompter : public Prompter {
public:
    QMessageBox::StandardButton message(QWidget *, Kind kind, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override {
        // Indexed by the numeric value of Kind, so the order of the names must follow the order of
        // its enumerators.
        static const char *names[] = {"information", "warning", "critical", "question"};
        asked.push_back({QString::fromLatin1(names[static_cast<int>(kind)]), title, text, {}});
        // Runs after the question is recorded and before an answer is taken, so the callback can
        // look at asked.back() or still push the answer to this very question.
        if (on_message)
            on_message();
        if (buttons.empty())
            return QMessageBox::Ok;
        const QMessageBox::StandardButton answer = buttons.front();
        buttons.pop_front();
        return answer;
    }
    QStringList open_file_names(QWidget *, const QString &caption, const QString &folder,
                                const QString &filter) override {
        asked.push_back({QStringLiteral("open-many"), caption, filter, folder});
        // The call to next_path() comes first and fills last_paths_, which the other branch then
        // returns whole. A scripted list whose first entry is empty counts as cancelled.
        return next_path().isEmpty() ? QStringList{} : last_paths_;
    }
    QString open_file_name(QWidget *, const QString &caption, const QString &folder,
                           const QString &filter) override {
        asked.push_back({QStringLiteral("open"), caption, filter, folder});
        return next_path();
    }
    QString save_file_name(QWidget *, const QString &caption, const QString &initial,
                           const QString &filter, QString *selected_filter) override {
        asked.push_back({QStringLiteral("save"), caption, filter, initial});
        // A filter is used up only when the caller asks for one, and even if the path that follows
        // is a cancel. With no filter scripted, the caller's value stays as it was.
        if (selected_filter && !filters.empty()) {
            *selected_filter = filters.front();
            filters.pop_front();
        }
        return next_path();
    }

    int choose(QWidget *, const QString &title, const QString &text,
               const QString &informative_text, const QStringList &choices,
               const QString &cancel) override {
        asked.push_back({QStringLiteral("choose"), title, text, informative_text});
        // Recorded before the script is consulted, so an unscripted question can be checked too.
        // Choices "A" and "B" with cancel "C" are stored as A, B, C, and a scripted 1 then stands
        // for "B".
        offered.push_back(choices);
        offered.back().append(cancel);
        if (choices_made.empty())
            return -1;
        const int answer = choices_made.front();
        choices_made.pop_front();
        return answer;
    }
    std::optional<QString> text_input(QWidget *, const QString &title, const QString &label,
                                      const QString &initial) override {
        asked.push_back({QStringLiteral("text"), title, label, initial});
        if (texts.empty())
            return std::nullopt;
        // An entry may itself be nullopt, which cancels this one input while later ones still get
        // their answers. An empty string is an answer, not a cancel.
        std::optional<QString> answer = texts.front();
        texts.pop_front();
        return answer;
    }
    // The dialog is shown to `on_dialog`, which may press its buttons; unscripted it is rejected.
    int run_dialog(QDialog &dialog) override {
        asked.push_back({QStringLiteral("dialog"), dialog.windowTitle(), {}, {}});
        if (!on_dialog)
            return QDialog::Rejected;
        // The dialog is never executed here. Its result is what the callback caused through
        // accept(), reject() or done(), and a dialog left untouched still reports Rejected.
        on_dialog(dialog);
        return dialog.result();
    }

    // Answers, used in order; an empty script answers OK and "cancelled".
    std::deque<QMessageBox::StandardButton> buttons;
    // One queue serves all three file pickers in the order they are called; an empty list scripts
    // a cancel for one of them.
    std::deque<QStringList> paths;
    std::deque<QString> filters;
    std::deque<int> choices_made;                // indexes answered by choose(), -1 cancels
    std::vector<QStringList> offered;            // the buttons of each choose(), cancel last
    std::deque<std::optional<QString>> texts;
    std::function<void(QDialog &)> on_dialog;
    std::vector<Asked> asked;
    std::function<void()> on_message;

private:
    // Takes the next scripted list and returns its first path. Clearing first keeps an exhausted
    // script from handing out the previous files again, and value(0) turns an empty list into an
    // empty path.
    QString next_path() {
        last_paths_.clear();
        if (paths.empty())
            return {};
        last_paths_ = paths.front();
        paths.pop_front();
        return last_paths_.value(0);
    }
    QStringList last_paths_;
};

// Finds each listed word wherever it occurs, as whole text, in every language.
class WordDetector : public core::detection::EntityDetector {
public:
    std::vector<core::detection::DetectedEntity> detect(
        const QString &text, const QString &language,
        const core::detection::DetectOptions &) override {
        languages_used.append(language);
        std::vector<core::detection::DetectedEntity> found;
        for (const auto &[type, word] : words) {
            // The search resumes one unit after each hit, so overlapping matches count: "aa" in
            // "aaa" is found at 0 and 1. Results come grouped by listed word, not sorted by
            // position.
            for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
                // QString counts UTF-16 units while entities are given in code points. After one
                // emoji and a space, "Roma" sits at unit 3 but starts at code point 2 and ends at
                // 6.
                const qsizetype start = base::text::utf16_to_cp(text, at);
                found.emplace_back(type, start, start + base::text::cp_length(word), word, 0.9);
            }
        }
        return found;
    }
    QStringList supported_languages() const override { return loaded; }
    QString detect_language(const QString &, const QString &fallback) override {
        if (detection_fails)
            throw base::RuntimeError(QStringLiteral("detection failed"));
        return detected.value_or(fallback);
    }
    QString get_detected_language() const override { return detected.value_or("it"); }
    void set_override_language(const std::optional<QString> &code) override {
        // The check precedes the assignment, so a refused code leaves the earlier override in
        // place. nullopt passes and removes the override.
        if (code && !loaded.contains(*code))
            throw base::ValueError(QStringLiteral("Language '") + *code +
                                   QStringLiteral("' not supported. Available: ") +
                                   loaded.join(QStringLiteral(", ")));
        override_ = code;
    }
    std::optional<QString> get_override_language() const override { return override_; }
    void clear_override_language() override { override_.reset(); }

    std::vector<std::pair<QString, QString>> words;  // (entity type, word)
    QStringList loaded{QStringLiteral("it")};
    std::optional<QString> detected;
    bool detection_fails = false;
    QStringList languages_used;

private:
    std::optional<QString> override_;
};

// A fresh settings store, models folder and prompter for every test, and a window built on a
// word detector and the program's own readers.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        QDir(core::models::user_models_dir()).removeRecursively();
        core::detection::_reset_shared_detector();
        core::init_i18n(QStringLiteral("en"));
        auto scripted = std::make_unique<ScriptedPrompter>();
        // The raw pointer is taken before ownership moves to set_prompter(); it is only borrowed
        // and must not be used once TearDown() has replaced the prompter.
        prompter_ = scripted.get();
        set_prompter(std::move(scripted));
        detector_ = std::make_shared<WordDetector>();
        services_ = MainWindowServices::defaults();
        // Reads detector_ at each call, so a test may swap the detector after SetUp().
        services_.detector = [this] { return detector_; };
        services_.session_key = [] { return QByteArray("cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4="); };
    }
    void TearDown() override {
        // The window goes first, while its prompter and detector still exist, and anything it
        // stores while closing is wiped by the lines below.
        window_.reset();
        set_prompter(nullptr);
        QSettings().clear();
        QDir(core::models::user_models_dir()).removeRecursively();
        core::detection::_reset_shared_detector();
    }

    // Builds the window on first use and returns the same one afterwards, so initial_files has no
    // effect on later calls.
    MainWindow &window(const QStringList &initial_files = {}) {
        if (!window_)
            window_ = std::make_unique<MainWindow>(initial_files, services_);
        return *window_;
    }
    template <typename T>
    T *child(const char *name) {
        // Goes through window(), so it creates a window without files if there is none yet. A
        // missing child fails the test but does not stop it, and the caller receives null.
        T *found = window().findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    ScriptedPrompter *prompter_ = nullptr;
    std::shared_ptr<WordDetector> detector_;
    MainWindowServices services_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace ui::testing
