// The de-anonymize flow: the order of its refusals, aliases holding markup characters on both the
// plain and the formatted path, the exclusions it honours, failures, and the viewer's events.

#include "config/settings_keys.h"
#include "core/i18n.h"
#include "ui/mapping_viewer/mapping_viewer.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::t;
namespace keys = config::settings_keys;

class DeanonymizeTest : public WindowTest {
protected:
    // A session with an alias holding every markup character the HTML path escapes.
    void register_mappings() {
        window().session()->register_("ORGANIZATION", "Bianchi Costruzioni S.r.l.",
                                      "Keller Bau GmbH & Co. KG");
        window().session()->register_("PERSON", "Mario Rossi", "Luca \"Lu\" <Verdi>");
        window().session()->register_("CITY", "Bologna", "Torino");
    }
};

TEST_F(DeanonymizeTest, RefusesInOrderWithoutSettingTheWaitCursor) {
    MainWindow &w = window();
    auto *answer = child<QTextEdit>("response_edit");
    answer->setPlainText("Torino");
    w._on_deanonymize();  // a session without mappings comes before the answer check
    register_mappings();
    answer->setPlainText("  \n\t \n");
    w._on_deanonymize();
    ASSERT_EQ(prompter_->asked.size(), 2u);
    EXPECT_EQ(prompter_->asked[0].what, "warning");
    EXPECT_EQ(prompter_->asked[0].title, t("msg.mapping_absent_title"));
    EXPECT_EQ(prompter_->asked[0].text, t("msg.mapping_absent"));
    EXPECT_EQ(prompter_->asked[1].title, t("msg.input_empty_title"));
    EXPECT_EQ(prompter_->asked[1].text, t("msg.input_empty_deanonymize"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(child<QTextEdit>("final_output")->toPlainText().isEmpty());
}

TEST_F(DeanonymizeTest, RestoresAliasesWithMarkupCharactersOnBothPaths) {
    MainWindow &w = window();
    register_mappings();
    auto *answer = child<QTextEdit>("response_edit");
    auto *result = child<QTextEdit>("final_output");
    const QString expected =
        "Bianchi Costruzioni S.r.l. scrive a Mario Rossi <a Bologna>: 5 > 3 & \"ok\".";

    // Plain answer, although the editor's HTML always holds a font weight of its own.
    answer->setPlainText("Keller Bau GmbH & Co. KG scrive a Luca \"Lu\" <Verdi> <a Torino>: "
                         "5 > 3 & \"ok\".");
    w._on_deanonymize();
    EXPECT_EQ(result->toPlainText(), expected);

    // Formatted answer: the formatting stays, every original comes back as text.
    answer->setHtml("<ul><li><b>Keller Bau GmbH &amp; Co. KG</b> scrive a Luca &quot;Lu&quot; "
                    "&lt;Verdi&gt; &lt;a Torino&gt;: 5 &gt; 3 &amp; \"ok\".</li></ul>");
    w._on_deanonymize();
    EXPECT_EQ(result->toPlainText(), expected);
    EXPECT_TRUE(result->toHtml().contains("<li")) << result->toHtml().toStdString();
    EXPECT_TRUE(prompter_->asked.empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DeanonymizeTest, UpperCaseTagsAloneTakeThePlainPath) {
    MainWindow &w = window();
    register_mappings();
    // Plain text that spells markup: restored as text, never read as HTML.
    child<QTextEdit>("response_edit")->setPlainText("<UL><LI>Torino</LI></UL>");
    w._on_deanonymize();
    EXPECT_EQ(child<QTextEdit>("final_output")->toPlainText(), "<UL><LI>Bologna</LI></UL>");
}

TEST_F(DeanonymizeTest, TheAnswersFormattingSurvivesAroundTheRestoredOriginals) {
    MainWindow &w = window();
    register_mappings();
    // The editor's HTML always names a font weight and style, so every answer is restored in
    // its HTML form and keeps its look.
    const struct {
        QString html;
        QString kept;  // a trace of the answer's formatting
    } rows[] = {
        {"<p><i>Torino</i></p>", "font-style:italic"},
        {"<p><a href=\"https://x.it/pagina\">Torino</a></p>", "https://x.it/pagina"},
        {"<table><tr><td><span style=\"color:#ff0000\">Torino</span></td></tr></table>",
         "#ff0000"},
        {"<p><span style=\"color:#00ff00\">Torino</span> <abbr>Tor</abbr></p>", "#00ff00"},
    };
    for (const auto &row : rows) {
        child<QTextEdit>("response_edit")->setHtml(row.html);
        w._on_deanonymize();
        auto *result = child<QTextEdit>("final_output");
        EXPECT_TRUE(result->toPlainText().contains("Bologna")) << row.html.toStdString();
        EXPECT_FALSE(result->toPlainText().contains("Torino")) << row.html.toStdString();
        EXPECT_TRUE(result->toHtml().contains(row.kept)) << row.html.toStdString();
    }
}

// An alias that the answer writes with formatting inside it is restored with its look; one that
// a line break splits cannot be, and the user is told which.
TEST_F(DeanonymizeTest, AliasesWithFormattingInsideAreRestoredAndThoseLeftAreNamed) {
    MainWindow &w = window();
    w.session()->register_("PERSON", "Giovanna Ferraresi", "Mckenzie Pollard");
    auto *answer = child<QTextEdit>("response_edit");
    auto *result = child<QTextEdit>("final_output");
    answer->setHtml("<p>Cara <b>Mckenzie</b> Pollard, grazie. Firmato: Mckenzie Pollard.</p>");
    w._on_deanonymize();
    EXPECT_EQ(result->toPlainText(),
              "Cara Giovanna Ferraresi, grazie. Firmato: Giovanna Ferraresi.");
    const QTextCursor restored = result->document()->find("Giovanna Ferraresi");
    EXPECT_GE(restored.charFormat().fontWeight(), QFont::Bold) << "the bold name stays bold";
    EXPECT_TRUE(prompter_->asked.empty());

    answer->setHtml("<p>Cara Mckenzie<br />Pollard, grazie.</p>");
    w._on_deanonymize();
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].what, "warning");
    EXPECT_EQ(prompter_->asked[0].text,
              t("msg.deanonymize_unrestored", {{"aliases", "Mckenzie Pollard"}}));
    EXPECT_TRUE(result->toPlainText().contains("Pollard"));
}

TEST_F(DeanonymizeTest, PermanentExclusionsKeepTheirAliases) {
    MainWindow &w = window();
    register_mappings();
    QSettings settings;
    settings.setValue(keys::PERMANENT_EXCLUSIONS.name(), QStringList{"Bologna"});
    settings.sync();
    child<QTextEdit>("response_edit")->setPlainText("Torino, Luca \"Lu\" <Verdi>");
    w._on_deanonymize();
    EXPECT_EQ(child<QTextEdit>("final_output")->toPlainText(), "Torino, Mario Rossi");
}

TEST_F(DeanonymizeTest, SessionAndCategoryExclusionsOfTheViewerApplyBeforeTheyAreApplied) {
    MainWindow &w = window();
    register_mappings();
    w._refresh_mapping_views();
    auto *viewer = child<MappingViewer>("mapping_viewer");
    const auto exclude_original = [viewer](const QString &original, bool excluded) {
        for (int row = 0; row < viewer->table()->rowCount(); ++row) {
            if (viewer->table()->item(row, 2)->text() == original)
                viewer->exclude_item(row)->setCheckState(excluded ? Qt::Checked : Qt::Unchecked);
        }
    };
    const QString answer = "Torino: Luca \"Lu\" <Verdi>, Keller Bau GmbH & Co. KG.";
    const struct {
        QString excluded_original;  // excluded in the session, or empty
        QString excluded_category;  // excluded entity type, or empty
        QString expected;
    } rows[] = {
        {"", "", "Bologna: Mario Rossi, Bianchi Costruzioni S.r.l.."},
        {"Bologna", "", "Torino: Mario Rossi, Bianchi Costruzioni S.r.l.."},
        {"", "PERSON", "Bologna: Luca \"Lu\" <Verdi>, Bianchi Costruzioni S.r.l.."},
        {"Bianchi Costruzioni S.r.l.", "PERSON",
         "Bologna: Luca \"Lu\" <Verdi>, Keller Bau GmbH & Co. KG."},
    };
    for (const auto &row : rows) {
        for (const QString original : {"Bologna", "Mario Rossi", "Bianchi Costruzioni S.r.l."})
            exclude_original(original, original == row.excluded_original);
        for (const QString type : {"CITY", "PERSON", "ORGANIZATION"}) {
            QCheckBox *box = viewer->category_checkbox(type);
            ASSERT_NE(box, nullptr) << type.toStdString();
            box->setChecked(type == row.excluded_category);
        }
        child<QTextEdit>("response_edit")->setPlainText(answer);
        w._on_deanonymize();
        EXPECT_EQ(child<QTextEdit>("final_output")->toPlainText(), row.expected)
            << row.excluded_original.toStdString() << "/" << row.excluded_category.toStdString();
    }
    // Nothing was applied to the output: the viewer's choices alone decide.
    EXPECT_FALSE(w.current_anonymized_document().has_value());
}

TEST_F(DeanonymizeTest, ViewerEventsRefreshAndTellTheUser) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    register_mappings();
    w._on_exclusion_changed("Bologna", true);
    EXPECT_EQ(w.statusBar()->currentMessage(), t("msg.variations_updated"));
    w.session()->update_alias("CITY", "Bologna", "Milano");
    w._on_alias_changed("Bologna", "Milano");
    EXPECT_EQ(w.statusBar()->currentMessage(),
              "Alias aggiornato per 'Bologna' -> 'Milano'. Premi 'Applica variazioni' per "
              "rigenerare l'output.");
    EXPECT_TRUE(child<QPushButton>("deanon_btn")->isEnabled());
    w._on_permanent_exclusions_updated();
    EXPECT_EQ(w.statusBar()->currentMessage(), t("msg.exclusions_permanent_updated"));
}

}  // namespace
}  // namespace ui::testing
