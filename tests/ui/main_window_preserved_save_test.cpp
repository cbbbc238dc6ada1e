// The preserved-format save on fake writers: the proposed names and filters, the PDF retry over
// the strategies not tried yet, what the status bar reports, and the failures that end a save.

#include "base/errors.h"
#include "core/documents/writers/pdf_writer.h"
#include "core/i18n.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include <map>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::t;
using core::documents::readers::LoadedDocument;
using core::documents::writers::PreservedPdfWriteResult;

// How the fake PDF writer answers one strategy.
struct Outcome {
    // Success is the default, so a strategy that a row does not list in outcomes_ is written at
    // the first attempt.
    enum Kind { Success, Refused, OtherError } kind = Success;
    // Left empty, the fake reports the strategy it was called with; a different name here, such as
    // "reflow-fallback", plays a writer that switched method on its own.
    QString reported;  // the strategy reported on success
};

// Fixture for saves that keep the source's look. The loader is a fake, so a path like
// "/d/Contratto.pdf" needs no file behind it, and the PDF writer is a fake that answers from
// outcomes_ and logs to tried_. A test fills outcomes_ and the prompter's answers first, then
// triggers the save and compares the log, the dialogs and the status bar.
class PreservedSaveTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The one detected name is what gives the single mapping that the fake writer checks for.
        detector_->words = {{"PERSON", "Mario Rossi"}};
        services_.load_document = [](const QString &path) {
            const QString format = QFileInfo(path).suffix();
            // A "flat" file is one whose reader offers no preserved mode.
            const bool preserved = format != "txt" && !QFileInfo(path).baseName().startsWith("flat");
            // The format comes from the path's suffix and the text is fixed, so the file name
            // alone decides which save entries a document gets.
            return LoadedDocument("Mario Rossi firma.", "", "<p>Mario Rossi firma.</p>", format,
                                  path, preserved, {});
        };
        // Stands in for the real PDF writer. It throws or returns a result but creates no file, so
        // tests on this fake can judge a save only by the status, the dialogs and the stored
        // output path.
        services_.write_pdf = [this](const QString &source, const auto &, const QString &path,
                                     const std::vector<core::anonymization::Mapping> &mappings,
                                     const QString &strategy) {
            // Logged before the outcome is looked up, so refused and failed attempts show up in
            // tried_ as well.
            tried_.append(strategy);
            // The source is pinned to this one path; a test that saves another PDF has to replace
            // write_pdf, as the unreadable-source test does.
            EXPECT_EQ(source, "/d/Contratto.pdf");
            EXPECT_EQ(mappings.size(), 1u);
            // The count() check keeps operator[] from inserting an entry for a strategy that has
            // no planned outcome.
            const Outcome outcome = outcomes_.count(strategy) ? outcomes_[strategy] : Outcome{};
            // The exception type picks the branch under test: a RuntimeError leads to the retry
            // dialog, while the OSError below ends the save with a critical box.
            if (outcome.kind == Outcome::Refused)
                throw base::RuntimeError(strategy + " non ha applicato sostituzioni.");
            if (outcome.kind == Outcome::OtherError)
                throw base::OSError("[Errno 28] No space left on device");
            // The fixed count of 3 is what the expected status texts show as "sostituzioni: 3".
            return PreservedPdfWriteResult{
                path, outcome.reported.isEmpty() ? strategy : outcome.reported, 3};
        };
    }

    // Opens the file in a window and anonymizes it, since a preserved save works on the current
    // anonymized document. The check is an EXPECT because gtest's ASSERT macros need a function
    // returning void.
    MainWindow &anonymized(const QString &file) {
        MainWindow &w = window({file});
        w._on_anonymize();
        EXPECT_TRUE(w.current_anonymized_document().has_value());
        return w;
    }
    // The kinds of dialog in the order they opened, so one comparison covers both which dialogs
    // appeared and their sequence.
    QStringList asked_kinds() const {
        QStringList kinds;
        for (const Asked &asked : prompter_->asked)
            kinds.append(asked.what);
        return kinds;
    }

    QTemporaryDir dir_;
    QStringList tried_;
    std::map<QString, Outcome> outcomes_;
};

// Builds the full button list of a retry dialog: {"Rimuovi campi"} becomes {"Prova Rimuovi campi",
// "Annulla"}, with the cancel button last.
QStringList retry_buttons(const QStringList &labels) {
    QStringList buttons;
    for (const QString &label : labels)
        buttons.append("Prova " + label);
    buttons.append("Annulla");
    return buttons;
}

TEST_F(PreservedSaveTest, PdfRetryOffersTheStrategiesNotTriedInOrderUntilOneWorks) {
    // The expected status texts and button labels below are literal Italian, so the language is
    // set before any window is built.
    core::init_i18n(QStringLiteral("it"));
    const QStringList all_four{"Visual Overlay", "Rimuovi campi", "Character Scrambler"};
    const Outcome refused{Outcome::Refused, {}};
    struct Row {
        const char *what;
        QString requested;
        std::map<QString, Outcome> outcomes;
        // Each answer is a zero-based index into that dialog's buttons, not into a fixed strategy
        // list. After "auto" is refused, 3 picks "Character Scrambler" out of four; after
        // "stream-replacement" is refused, 1 picks "Rimuovi campi", because the offer then starts
        // at "Visual Overlay".
        std::vector<int> choices;           // answers of the retry dialogs, -1 cancels
        QStringList tried;                  // strategies handed to the writer, in order
        std::vector<QStringList> offered;   // buttons of each retry dialog
        QStringList boxes;                  // message boxes besides the file dialog
        QString status;                     // "" when the save wrote nothing
    };
    const QString out = dir_.filePath("Contratto-anonimizzato.pdf");
    // The rows are positional, so their values must follow the field order of Row. In the row
    // where every strategy fails, answer 0 takes the first remaining offer each time: the dialogs
    // shrink from four strategies to three, two and one, and after the fifth refusal a warning
    // replaces the dialog.
    const std::vector<Row> rows = {
        {"auto succeeds by reflowing",
         "auto", {{"auto", {Outcome::Success, "reflow-fallback"}}}, {}, {"auto"}, {}, {},
         "\u2713 Salvato PDF (strategia usata: fallback riformattato, sostituzioni: 3): " + out},
        {"precise fails, visual overlay works",
         "stream-replacement", {{"stream-replacement", refused}}, {0},
         {"stream-replacement", "visual-overlay"},
         {retry_buttons({"Visual Overlay", "Rimuovi campi", "Character Scrambler"})}, {},
         "\u2713 Salvato PDF (strategia usata: overlay visuale (fallback da stream replacement), "
         "sostituzioni: 3): " + out},
        {"auto fails, the scrambler works without a fallback note",
         "auto", {{"auto", refused}}, {3}, {"auto", "char-scrambler"},
         {retry_buttons({"Stream Replacement", "Visual Overlay", "Rimuovi campi",
                         "Character Scrambler"})},
         {}, "\u2713 Salvato PDF (strategia usata: character scrambler, sostituzioni: 3): " + out},
        {"an explicit request that the writer reports as another strategy",
         "visual-overlay", {{"visual-overlay", {Outcome::Success, "reflow-fallback"}}}, {},
         {"visual-overlay"}, {}, {},
         "\u2713 Salvato PDF (strategia usata: fallback riformattato (fallback da overlay "
         "visuale), sostituzioni: 3): " + out},
        {"every strategy fails",
         "auto",
         {{"auto", refused}, {"stream-replacement", refused}, {"visual-overlay", refused},
          {"remove-overlay", refused}, {"char-scrambler", refused}},
         {0, 0, 0, 0},
         {"auto", "stream-replacement", "visual-overlay", "remove-overlay", "char-scrambler"},
         {retry_buttons({"Stream Replacement", "Visual Overlay", "Rimuovi campi",
                         "Character Scrambler"}),
          retry_buttons({"Visual Overlay", "Rimuovi campi", "Character Scrambler"}),
          retry_buttons({"Rimuovi campi", "Character Scrambler"}),
          retry_buttons({"Character Scrambler"})},
         {"warning"}, "Salvataggio PDF annullato."},
        {"cancelled", "stream-replacement", {{"stream-replacement", refused}}, {-1},
         {"stream-replacement"},
         {retry_buttons({"Visual Overlay", "Rimuovi campi", "Character Scrambler"})}, {},
         "Salvataggio PDF annullato."},
        {"another failure ends at once", "auto", {{"auto", {Outcome::OtherError, {}}}}, {},
         {"auto"}, {}, {"critical"}, ""},
        {"another failure on a retry", "stream-replacement",
         {{"stream-replacement", refused}, {"remove-overlay", {Outcome::OtherError, {}}}}, {1},
         {"stream-replacement", "remove-overlay"},
         {retry_buttons({"Visual Overlay", "Rimuovi campi", "Character Scrambler"})},
         {"critical"}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new window for each row, so an output path stored by a successful row cannot reach a
        // later row that expects none.
        window_.reset();
        MainWindow &w = anonymized("/d/Contratto.pdf");
        // Cleared after anonymizing, so that asked[0] below is the save's own file dialog.
        prompter_->asked.clear();
        prompter_->offered.clear();
        // One path is enough for a row with several attempts: the file dialog opens once and the
        // retries write to the same target.
        prompter_->paths.push_back({out});
        prompter_->choices_made.assign(row.choices.begin(), row.choices.end());
        outcomes_ = row.outcomes;
        tried_.clear();
        // An empty status is the expected result of the rows that end in a critical box, so no
        // earlier message may remain.
        w.statusBar()->clearMessage();

        w._save_anon_as("pdf", row.requested);
        EXPECT_EQ(tried_, row.tried);
        EXPECT_EQ(prompter_->offered, row.offered);
        ASSERT_FALSE(prompter_->asked.empty());
        EXPECT_EQ(prompter_->asked[0].what, "save");
        EXPECT_EQ(prompter_->asked[0].title, t("dialog.save_preserved.title"));
        EXPECT_EQ(prompter_->asked[0].initial, "Contratto-anonimizzato.pdf");
        EXPECT_EQ(prompter_->asked[0].text, "Documento PDF (*.pdf)");
        // Drops the leading file dialog and the retry dialogs, whose buttons were compared through
        // offered, which leaves the closing warning or critical box.
        QStringList boxes = asked_kinds().mid(1);
        boxes.removeAll("choose");
        EXPECT_EQ(boxes, row.boxes);
        for (const Asked &asked : prompter_->asked) {
            if (asked.what == "choose") {
                EXPECT_EQ(asked.title, t("msg.save_pdf_failed"));
                // Only the ending is compared, because the message begins with the name of
                // whichever strategy was refused last.
                EXPECT_TRUE(asked.text.endsWith(" non ha applicato sostituzioni."));
                EXPECT_EQ(asked.initial, t("msg.save_pdf_retry"));
            } else if (asked.what == "warning") {
                EXPECT_EQ(asked.title, t("msg.save_pdf_failed"));
                // The warning quotes the last refusal, not the first. Naming char-scrambler here
                // is enough because the one row that reaches a warning tries it last.
                EXPECT_EQ(asked.text, "char-scrambler non ha applicato sostituzioni.\n\n"
                                      "Nessun altro metodo disponibile.");
            } else if (asked.what == "critical") {
                EXPECT_EQ(asked.title, t("msg.error"));
                EXPECT_EQ(asked.text, "Impossibile salvare il documento preservato:\n"
                                      "[Errno 28] No space left on device");
            }
        }
        EXPECT_EQ(w.statusBar()->currentMessage(), row.status);
        // The check mark tells a written save from a cancelled one, whose status is also not
        // empty. The document may remember an output path only in the first case.
        const bool written = row.status.startsWith("\u2713");
        EXPECT_EQ(w.current_anonymized_document()->preserved_output_path,
                  written ? std::optional<QString>(out) : std::nullopt);
    }
}

// A source PDF that is gone or damaged by the time of the save is no strategy's failure, which
// another strategy could mend: one critical box, on the program's own writer.
TEST_F(PreservedSaveTest, ASourceThatCannotBeReadIsOneCriticalBox) {
    // Only the writer becomes real; the loader stays fake, so the missing and the damaged file
    // still open and anonymize, and the failure first appears at the save.
    services_.write_pdf = &core::documents::writers::write_anonymized_pdf;
    const QString damaged = dir_.filePath("Danneggiato.pdf");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid header followed by an object that never ends, so the file looks like a PDF at its
    // start but cannot be parsed.
    file.write("%PDF-1.4\n1 0 obj << /Type /Catalog");
    // Closing flushes the bytes to disk before the writer reads the file; the QFile object itself
    // lives until the end of the test.
    file.close();
    const QString missing = dir_.filePath("Sparito.pdf");
    const struct {
        QString source;
        const char *reason;
    } sources[] = {{missing, "file inesistente"}, {damaged, "non è un PDF o è danneggiato"}};
    for (const auto &source : sources) {
        // "auto" and two explicit strategies must end alike: a "choose" entry among the dialogs
        // would mean the read error was treated as a refusal and a retry offered.
        for (const char *strategy : {"auto", "stream-replacement", "visual-overlay"}) {
            SCOPED_TRACE(source.source.toStdString() + " " + strategy);
            window_.reset();
            MainWindow &w = anonymized(source.source);
            prompter_->asked.clear();
            prompter_->paths.push_back({dir_.filePath("out.pdf")});
            w._save_anon_as("pdf", strategy);
            ASSERT_EQ(asked_kinds(), (QStringList{"save", "critical"}));
            EXPECT_EQ(prompter_->asked[1].title, t("msg.error"));
            // The two-argument arg() fills both places in one pass, so a percent sign in the path
            // is not taken for a place marker.
            EXPECT_EQ(prompter_->asked[1].text,
                      QString::fromUtf8("Impossibile salvare il documento preservato:\n"
                                        "PDF non leggibile (%1): %2")
                          .arg(QString::fromUtf8(source.reason), source.source));
            // All six passes share this target, so a partial file left by any of them is caught.
            EXPECT_FALSE(QFile::exists(dir_.filePath("out.pdf")));
            EXPECT_FALSE(w.current_anonymized_document()->preserved_output_path);
        }
    }
}

// Each source allows at most its own format: a DOCX enables the Word entry, a PDF the PDF submenu.
// Two files together, typed text, or a "flat" file, for which the fake loader reports no preserved
// mode, enable neither.
TEST_F(PreservedSaveTest, EntriesAreEnabledForASingleSourceThatOffersItsOwnLook) {
    const struct {
        QStringList files;  // none: typed text
        bool docx, pdf;
    } rows[] = {
        {{"/d/Contratto.docx"}, true, false},
        {{"/d/Contratto.pdf"}, false, true},
        {{"/d/flat.pdf"}, false, false},
        {{"/d/flat.docx"}, false, false},
        {{"/d/Contratto.pdf", "/d/Contratto.docx"}, false, false},
        {{}, false, false},
    };
    for (const auto &row : rows) {
        const std::string what = row.files.join("+").toStdString();
        window_.reset();
        MainWindow &w = window(row.files);
        if (row.files.isEmpty())
            child<QTextEdit>("input_edit")->setPlainText("Mario Rossi firma.");
        w._on_anonymize();
        ASSERT_TRUE(w.current_anonymized_document().has_value()) << what;
        QMenu *save_menu = child<QMenu>("anon_save_menu");
        QMenu *pdf_menu = nullptr;
        bool docx_enabled = false;
        // The PDF entry is recognised by having a submenu and the Word entry by its text. If the
        // Word text changes, docx_enabled stays false and the first row fails.
        for (QAction *action : save_menu->actions()) {
            if (action->menu())
                pdf_menu = action->menu();
            else if (action->text() == "Word (.docx)")
                docx_enabled = action->isEnabled();
        }
        ASSERT_NE(pdf_menu, nullptr);
        EXPECT_EQ(docx_enabled, row.docx) << what;
        EXPECT_EQ(pdf_menu->isEnabled(), row.pdf) << what;
        // The entries are checked besides the submenu because a QAction keeps its own enabled
        // state.
        for (const QAction *action : pdf_menu->actions())
            EXPECT_EQ(action->isEnabled(), row.pdf) << what << " " << action->text().toStdString();
    }
}

TEST_F(PreservedSaveTest, DocxSavesBesideItsStemAndReportsTheWrittenPath) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = anonymized("/d/Contratto.docx");
    // The test never creates the folder "x", so the file found there later also shows that the
    // save makes missing folders.
    const QString out = dir_.filePath("x/Contratto-anonimizzato.docx");
    prompter_->paths.push_back({out});
    w._save_anon_as("docx");  // the real writer
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].title, t("dialog.save_preserved.title"));
    EXPECT_EQ(prompter_->asked[0].initial, "Contratto-anonimizzato.docx");
    EXPECT_EQ(prompter_->asked[0].text, "Documento Word (*.docx)");
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(w.statusBar()->currentMessage(), "\u2713 Salvato: " + out);
    EXPECT_EQ(w.current_anonymized_document()->preserved_output_path, out);
    // A DOCX save must not pass through the PDF writer.
    EXPECT_TRUE(tried_.isEmpty());

    // A path under a regular file fails even for root: the critical box, the old path kept.
    prompter_->asked.clear();
    // Removes the success message of the first save, so the empty status below shows that the
    // failed one reported nothing there.
    w.statusBar()->clearMessage();
    prompter_->paths.push_back({out + "/again.docx"});
    w._save_anon_as("docx");
    ASSERT_EQ(asked_kinds(), (QStringList{"save", "critical"}));
    // Only the fixed opening is compared; the rest is the reason given by the failure itself.
    EXPECT_TRUE(prompter_->asked[1].text.startsWith("Impossibile salvare il documento preservato:\n"));
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(w.current_anonymized_document()->preserved_output_path, out);
}

TEST_F(PreservedSaveTest, CancelAndUnavailableSourcesWriteNothing) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = anonymized("/d/Contratto.pdf");
    // No path was queued in the prompter, and that is what makes the file dialog count as
    // cancelled.
    w._save_preserved_output("auto");  // the file dialog is cancelled
    EXPECT_EQ(asked_kinds(), QStringList{"save"});
    EXPECT_TRUE(tried_.isEmpty());
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());

    // Typed text has no source to keep the look of.
    window_.reset();
    // Forgets the first window's file dialog, so the information box has to be the only dialog the
    // typed text brings up.
    prompter_->asked.clear();
    MainWindow &typed = window();
    child<QTextEdit>("input_edit")->setPlainText("Mario Rossi firma.");
    typed._on_anonymize();
    typed._save_preserved_output("auto");
    ASSERT_EQ(asked_kinds(), QStringList{"information"});
    EXPECT_EQ(prompter_->asked[0].title, t("msg.preview_not_available"));
    EXPECT_EQ(prompter_->asked[0].text,
              "Il salvataggio preservato e disponibile solo per file DOCX/PDF caricati.");
    EXPECT_TRUE(tried_.isEmpty());
}

// Checks the real box that a retry would show, built directly without a window or a save. The
// order of choices matters to callers, since an answer is an index into it.
TEST_F(PreservedSaveTest, TheRetryBoxWarnsWithTheChoicesInOrderAndCancelAsDefault) {
    // The theme's minimum width of dialog buttons must not squeeze a longer text.
    qApp->setStyleSheet("QDialogButtonBox QPushButton { min-width: 80px; padding: 5px 14px; }");
    std::vector<QAbstractButton *> choices;
    const std::unique_ptr<QMessageBox> box =
        build_choice_box(nullptr, "Titolo", "Errore", "Riprova?",
                         {"Prova Visual Overlay", "Prova Character Scrambler"}, "Annulla", &choices);
    // The buttons get their final widths only once the box is shown and laid out, so measuring
    // must wait for the events to run.
    box->show();
    QApplication::processEvents();
    for (QAbstractButton *button : box->buttons()) {
        // The 28 is the style sheet's padding of 14px on the left and right: a label 120px wide
        // needs a button of at least 148px, well above the 80px minimum.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 28)
            << button->text().toStdString();
    }
    box->hide();
    // The style sheet belongs to the whole application, so it is removed before it can affect
    // later tests in the same process.
    qApp->setStyleSheet({});
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowTitle(), "Titolo");
    EXPECT_EQ(box->text(), "Errore");
    EXPECT_EQ(box->informativeText(), "Riprova?");
    // The cancel button is not among the choices, so an index can only mean a strategy; the ASSERT
    // also guards the loop's comparison below.
    ASSERT_EQ(choices.size(), 2u);
    QStringList shown;
    for (QAbstractButton *button : choices) {
        EXPECT_EQ(box->buttonRole(button), QMessageBox::ActionRole);
        shown.append(button->text());
    }
    EXPECT_EQ(shown, (QStringList{"Prova Visual Overlay", "Prova Character Scrambler"}));
    // With cancel as the default button, pressing Enter without reading does not start another
    // attempt.
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "Annulla");
    EXPECT_EQ(box->buttonRole(box->defaultButton()), QMessageBox::RejectRole);
}

}  // namespace
}  // namespace ui::testing
