// The anonymize flow on a word detector: typed and loaded input, no original left in any form,
// variations, the NER language with its refusal, warnings, the footer and the slot guard.

#include "core/i18n.h"
#include "ui/app/guarded.h"
#include "ui/components/status_footer.h"
#include "ui/mapping_viewer/mapping_viewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::t;
using core::documents::readers::LoadedDocument;

// Runs the window's anonymize flow against a detector fed with a word list, so which names must
// vanish is known beforehand. Tests set the detector's words, stored settings or loader stubs,
// call the window's slots directly, and read the output widgets, the session and the prompts the
// prompter recorded. The two rendering helpers turn HTML and Markdown results into the text a
// reader would see, because HTML escapes the ampersand of a name such as Rossi & Figli and a
// search of the raw source would miss it.
QString rendered_html(const QString &html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Markdown is rendered for the same reason: a name with asterisks around its second word is only
// found once they are gone.
QString rendered_markdown(const QString &markdown) {
    QTextDocument document;
    document.setMarkdown(markdown);
    return document.toPlainText();
}

class AnonymizeTest : public WindowTest {};

// The names hold an ampersand, quotes and angle brackets, which HTML escapes and Markdown may read
// as markup, so an original could stay readable in one form while the plain text looks right.
TEST_F(AnonymizeTest, TypedOriginalsWithMarkupCharactersLeaveNoTraceInAnyForm) {
    detector_->words = {{"ORGANIZATION", "Rossi & Figli"}, {"PERSON", "Anna \"Nina\" <Bo>"}};
    MainWindow &w = window();
    auto *editor = child<QTextEdit>("input_edit");
    auto *selector = child<QComboBox>("input_mode_selector");
    for (int mode = 0; mode < 3; ++mode) {
        selector->setCurrentIndex(mode);
        editor->setPlainText("Scrivono Rossi & Figli e Anna \"Nina\" <Bo>.");
        w._on_anonymize();
        const auto &result = w.current_anonymized_document();
        ASSERT_TRUE(result.has_value());
        for (const QString &original : {QString("Rossi & Figli"), QString("Anna \"Nina\" <Bo>")}) {
            EXPECT_FALSE(result->plain_text.contains(original)) << mode;
            EXPECT_FALSE(rendered_markdown(result->markdown_text).contains(original)) << mode;
            EXPECT_FALSE(rendered_html(result->rich_text_html).contains(original)) << mode;
            EXPECT_FALSE(child<QTextEdit>("anon_output")->toPlainText().contains(original));
        }
    }
    // Typed plain text never counts as rich, so it travels without an HTML form.
    EXPECT_TRUE(w.current_anonymized_document()->rich_text_html.isEmpty());
    EXPECT_FALSE(w.current_loaded_document().has_value());
}

TEST_F(AnonymizeTest, OriginalsSplitByMarkupAreReplacedInTheRenderedForms) {
    detector_->words = {{"PERSON", "Mario Rossi"}};
    services_.load_document = [](const QString &path) {
        // The name is whole in the plain text but cut by markup in the other two forms, where a
        // plain search of the source would miss it.
        return LoadedDocument("Firma: Mario Rossi.", "Firma: Mario **Rossi**.",
                              "<p>Firma: Mario <b>Rossi</b>.</p>", "docx", path, true, {});
    };
    MainWindow &w = window({"/d/letter.docx"});
    w._on_anonymize();
    const auto &result = *w.current_anonymized_document();
    const QString alias = w.session()->get_alias("PERSON", "Mario Rossi").value();
    EXPECT_EQ(rendered_html(result.rich_text_html), "Firma: " + alias + ".");
    // The formatting stays: the name that was partly bold is bold.
    QTextDocument rendered;
    rendered.setHtml(result.rich_text_html);
    // After find, the cursor stands at the end of the match and charFormat describes the character
    // before it, so this reads the weight of the alias's last character.
    EXPECT_GE(rendered.find(alias).charFormat().fontWeight(), QFont::Bold)
        << result.rich_text_html.toStdString();
    EXPECT_EQ(rendered_markdown(result.markdown_text).trimmed(), "Firma: " + alias + ".");
    EXPECT_EQ(w.current_loaded_document()->source_format, "docx");
    // Switching the mode after the run must show the stored result in its new form, without a
    // second anonymize call.
    child<QComboBox>("input_mode_selector")->setCurrentIndex(2);
    EXPECT_EQ(child<QTextEdit>("anon_output")->toPlainText(), "Firma: " + alias + ".");
    EXPECT_EQ(child<QStackedWidget>("anon_stack")->currentIndex(), 1);
}

// Blank input stops with one prompt; a throwing detector gives a critical prompt, keeps the
// earlier output and leaves no override cursor behind.
TEST_F(AnonymizeTest, EmptyInputAndFailuresAreReportedAndChangeNothing) {
    MainWindow &w = window();
    child<QTextEdit>("input_edit")->setPlainText(" \n ");
    w._on_anonymize();
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].title, t("msg.input_empty_title"));

    detector_->words = {{"PERSON", "Mario"}};
    child<QTextEdit>("input_edit")->setPlainText("Mario");
    w._on_anonymize();
    const QString first = child<QTextEdit>("anon_output")->toPlainText();
    detector_->loaded = {};  // every detect call now fails for want of a pipeline
    struct Failing : WordDetector {
        std::vector<core::detection::DetectedEntity> detect(
            const QString &, const QString &, const core::detection::DetectOptions &) override {
            throw base::RuntimeError("pipeline missing");
        }
    };
    // Swapped in on the live anonymizer, so the second run fails with the first run's output still
    // there to compare.
    w.anonymizer()->set_detector(std::make_shared<Failing>());
    w._on_anonymize();
    EXPECT_EQ(prompter_->asked.back().what, "critical");
    EXPECT_EQ(prompter_->asked.back().text,
              t("msg.anonymize_error", {{"error", "pipeline missing"}}));
    EXPECT_EQ(child<QTextEdit>("anon_output")->toPlainText(), first);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AnonymizeTest, VariationsKeepExcludedRowsInClearAndCountThem) {
    // The status message is compared as literal Italian text below, so the language is fixed
    // first.
    core::init_i18n(QStringLiteral("it"));
    detector_->words = {{"PERSON", "Mario"}, {"PERSON", "Luca"}, {"LOCATION", "Roma"}};
    MainWindow &w = window();
    child<QTextEdit>("input_edit")->setPlainText("Mario e Luca a Roma");
    w._on_anonymize();
    auto *viewer = child<MappingViewer>("mapping_viewer");
    QTableWidget *table = viewer->table();
    ASSERT_EQ(table->rowCount(), 3);
    for (int row = 0; row < table->rowCount(); ++row) {
        // Column 2 holds the original, so Mario and Luca get excluded and Roma does not: two of
        // three rows, hence the 2 in the final message.
        if (table->item(row, 2)->text() != "Roma")
            viewer->exclude_item(row)->setCheckState(Qt::Checked);
    }
    // A new run alone does not bring the ticked names back: Mario stays hidden until the
    // variations are applied.
    w._on_anonymize();
    EXPECT_FALSE(child<QTextEdit>("anon_output")->toPlainText().contains("Mario"));
    w._on_apply_exclusions();
    const QString output = child<QTextEdit>("anon_output")->toPlainText();
    EXPECT_TRUE(output.contains("Mario") && output.contains("Luca"));
    EXPECT_FALSE(output.contains("Roma"));
    EXPECT_EQ(w.statusBar()->currentMessage(),
              QString::fromUtf8("✓ Variazioni applicate all'anonimizzazione (2 esclusioni)"));
}

// Run one uses the detected English, run two falls back to Italian because detection fails, and
// run three uses the chosen English although detection says Italian, which gives en, it, en.
TEST_F(AnonymizeTest, LanguageComesFromTheOverrideElseFromDetection) {
    detector_->words = {{"PERSON", "Mario"}};
    detector_->loaded = {"it", "en"};
    QSettings().setValue("languages/working", QStringList{"it", "en"});
    MainWindow &w = window();
    child<QTextEdit>("input_edit")->setPlainText("Mario");
    detector_->detected = "en";
    w._on_anonymize();
    detector_->detection_fails = true;
    w._on_anonymize();
    auto *combo = child<QComboBox>("ner_language_combo");
    combo->setCurrentIndex(2);  // English
    detector_->detection_fails = false;
    detector_->detected = "it";
    w._on_anonymize();
    EXPECT_EQ(detector_->languages_used, (QStringList{"en", "it", "en"}));
    EXPECT_EQ(QSettings().value("anonymizer/ner_language_override").toString(), "en");
}

TEST_F(AnonymizeTest, NerComboListsLoadedWorkingLanguagesAndRefusesOthers) {
    detector_->loaded = {"it", "de"};
    QSettings().setValue("languages/working", QStringList{"it", "fr", "de"});
    // Stored before window() is asked for, since the window is expected to select it in the combo
    // and hand it to the detector without further calls.
    QSettings().setValue("anonymizer/ner_language_override", "de");
    MainWindow &w = window();
    auto *combo = child<QComboBox>("ner_language_combo");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    // French is a working language but not loaded, so it is left out; the others follow the
    // automatic entry in the order of the working list, which puts German at index 2.
    EXPECT_EQ(items, (QStringList{t("settings.auto_detect"), "Italiano", "Deutsch"}));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(detector_->get_override_language(), "de");

    // German unloaded behind the window's back: choosing it is refused.
    detector_->loaded = {"it"};
    detector_->clear_override_language();
    // Setting the index the combo already has would emit no change signal, so it moves to Italian
    // first and then back to German.
    combo->setCurrentIndex(1);
    combo->setCurrentIndex(2);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(prompter_->asked.back().text, t("msg.ner_language_not_available"));
    EXPECT_EQ(QSettings().value("anonymizer/ner_language_override").toString(), "");
    EXPECT_FALSE(detector_->get_override_language().has_value());

    // A stored code the detector refuses is silently replaced by automatic detection.
    QSettings().setValue("anonymizer/ner_language_override", "de");
    const size_t asked = prompter_->asked.size();
    w._apply_saved_ner_override();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(QSettings().value("anonymizer/ner_language_override").toString(), "");
    EXPECT_EQ(prompter_->asked.size(), asked);
}

TEST_F(AnonymizeTest, FooterAndMappingTablesFollowTheSession) {
    // Two types claim the same word, yet one mapping results. Its type is compared with the
    // session's own entry, so the test does not fix which of the two wins.
    detector_->words = {{"PERSON", "Mario"}, {"LOCATION", "Mario"}};
    MainWindow &w = window();
    auto *footer = child<components::StatusFooter>("status_footer");
    auto *button = child<QPushButton>("deanon_btn");
    EXPECT_TRUE(footer->ner_text().startsWith("NER IT")) << footer->ner_text().toStdString();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), t("msg.mapping_absent"));
    child<QTextEdit>("input_edit")->setPlainText("Mario");
    w._on_anonymize();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_EQ(footer->session_text(),
              t("status.session", {{"id", w.session()->id()},
                                   {"count", static_cast<int>(w.session()->mapping_count())},
                                   {"excluded", ""}}));
    auto *table = child<QTableWidget>("deanon_mapping_table");
    w._refresh_mapping_views();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->data(Qt::UserRole).toString(),
              w.session()->iter_mappings().front().entity_type);
    EXPECT_EQ(table->item(0, 1)->text(), "Mario");
}

TEST_F(AnonymizeTest, WarningsShowTheFirstAndOpenADialogOncePerErrorSet) {
    MainWindow &w = window();
    const QStringList a{"  OCR non riuscito per la pagina 2 ", ""};
    const QStringList b{"Errore di lettura"};
    const QStringList plain{"Documento letto con OCR"};
    // Each row follows from the error set that last opened a dialog: the plain notice opens none
    // and does not replace that set, so the fourth row stays quiet, while b replaces it and makes
    // a count as new in the last row.
    const struct {
        QStringList warnings;
        bool dialog;
    } steps[] = {{a, true}, {a, false}, {plain, false}, {a, false}, {b, true}, {a, true}};
    for (const auto &step : steps) {
        const size_t before = prompter_->asked.size();
        w._show_document_warnings(step.warnings);
        EXPECT_EQ(w.statusBar()->currentMessage(),
                  QString::fromUtf8("⚠ ") + step.warnings.front().trimmed());
        EXPECT_EQ(prompter_->asked.size(), before + (step.dialog ? 1 : 0));
    }
    EXPECT_EQ(prompter_->asked.front().text, "- OCR non riuscito per la pagina 2");
    EXPECT_EQ(prompter_->asked.front().title, "Avvisi documento");
    w._show_document_warnings({" ", ""});
    // The three are a, b and a again; a list of blanks adds none.
    EXPECT_EQ(prompter_->asked.size(), 3u);
}

TEST_F(AnonymizeTest, ASlotThatThrowsReachesTheCrashBoxAndTheWindowStaysOpen) {
    MainWindow &w = window();
    w.show();
    auto *button = child<QPushButton>("anon_btn");
    // Added beside any slots the button already has, which run first in connection order, so the
    // crash box is read as the last prompt. Qt does not support exceptions leaving a slot, so
    // guarded has to catch this one.
    QObject::connect(button, &QPushButton::clicked,
                     guarded([] { throw base::KeyError("unexpected"); }));
    button->click();
    ASSERT_FALSE(prompter_->asked.empty());
    EXPECT_EQ(prompter_->asked.back().what, "critical");
    EXPECT_EQ(prompter_->asked.back().title, "Velmora - Errore avvio");
    // The box names the crash log, which holds the failure's report.
    const QString log_path = prompter_->asked.back().text.section(u'\n', -1);
    QFile log(log_path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log_path.toStdString();
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("KeyError: unexpected"));
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
}  // namespace ui::testing
