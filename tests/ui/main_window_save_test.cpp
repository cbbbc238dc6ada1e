// Copying and saving text output: every copy and save route of the anonymize tab, its context
// menu and the de-anonymize tab, with the file name and filter each proposes, what lands in the
// clipboard or the file, cancelling, a failing write, and the stored PDF strategy.

#include "config/settings_keys.h"
#include "core/i18n.h"
#include "ui/drop_zone/drop_zone.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::t;
using core::documents::readers::LoadedDocument;
namespace keys = config::settings_keys;

// The bytes are read without text translation, so a BOM or a changed line ending would show. A
// file that can't be opened gives an empty array, just as an empty file does.
QByteArray read_bytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Entries are found by their exact visible text, so the language must be set before the menu is
// built. A missing entry is recorded as a failure that names it, and then null is returned.
QAction *action_named(const QMenu &menu, const QString &text) {
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

// anonymized() prepares a window and fills alias_; plain() then gives the expected text output.
// Before that call alias_ is empty, so plain() has no use yet.
class SaveTest : public WindowTest {
protected:
    // Anonymizes a loaded document with the given forms; "Rossi" is the only finding.
    MainWindow &anonymized(const QString &markdown, const QString &html) {
        detector_->words = {{"PERSON", "Rossi"}};
        // The loader stays in services_ after this call, so it copies both strings instead of
        // referring to the parameters. It is set before window() gets the path to load.
        services_.load_document = [markdown, html](const QString &path) {
            // The text has <, &, quotes, > and a line break, so a route that escapes or drops one
            // of them gives different output.
            return LoadedDocument("Rossi: 5 < 6 & \"7\" > 4\nfine", markdown, html, "txt", path,
                                  false, {});
        };
        MainWindow &w = window({"/d/lettera.txt"});
        w._on_anonymize();
        EXPECT_TRUE(w.current_anonymized_document().has_value());
        // The alias is read back from the session, as the tests can't know it beforehand. If none
        // was registered, "?" avoids an exception here and leaves the failure to the text
        // comparisons.
        alias_ = w.session()->get_alias("PERSON", "Rossi").value_or("?");
        return w;
    }
    // With the alias "Bianchi" the first line is: Bianchi: 5 < 6 & "7" > 4. It is the loaded text
    // with the name replaced and nothing escaped.
    QString plain() const { return alias_ + ": 5 < 6 & \"7\" > 4\nfine"; }

    QTemporaryDir dir_;
    QString alias_;
};

TEST_F(SaveTest, CopyRoutesTakeTheirFormOrThePlainText) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = anonymized("**Rossi**", "");
    QApplication::clipboard()->setText("before");
    auto *menu = w.findChild<QMenu *>("anon_copy_menu");
    ASSERT_NE(menu, nullptr);
    const struct {
        QString entry;
        QString expected;
    } rows[] = {
        {t("menu.output_plain"), plain()},
        {t("menu.output_markdown"), "**" + alias_ + "**"},
        {t("menu.output_html"), plain()},  // no HTML form: the plain text, unescaped
    };
    for (const auto &row : rows) {
        // The success message is the same for each entry, so it is cleared first; otherwise one
        // left by the previous row would pass.
        w.statusBar()->clearMessage();
        action_named(*menu, row.entry)->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), row.expected) << row.entry.toStdString();
        EXPECT_EQ(w.statusBar()->currentMessage(), t("msg.copy_success"));
    }
    // The context menu copies the same forms.
    std::unique_ptr<QMenu> context = w._build_anon_output_context_menu();
    action_named(*context, "Copia come Markdown")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "**" + alias_ + "**");
    action_named(*context, "Copia come HTML")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), plain());
    EXPECT_TRUE(prompter_->asked.empty());
}

TEST_F(SaveTest, ContextMenuHoldsItsEntriesInOrderAllEnabledAndIdleWithoutADocument) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    std::unique_ptr<QMenu> menu = w._build_anon_output_context_menu();
    // Order, separators and enabled state are folded into one list: a separator becomes "|", and a
    // disabled "Seleziona tutto" would read "Seleziona tutto-" and fail the comparison.
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries.append(action->isSeparator() ? "|" : action->text() + (action->isEnabled() ? "" : "-"));
    EXPECT_EQ(entries, (QStringList{"Copia selezione", "Seleziona tutto", "|", "Copia come testo",
                                    "Copia come Markdown", "Copia come HTML", "|",
                                    "Salva come .txt", "Salva come .md", "Salva come .html"}));
    // The entries are enabled even without a document, so triggering them must do nothing: this
    // marker stays on the clipboard, no dialog opens and no status message appears.
    QApplication::clipboard()->setText("before");
    for (QAction *action : menu->actions())
        action->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_TRUE(prompter_->asked.empty());
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());
}

TEST_F(SaveTest, EverySaveRouteProposesItsNameAndFilterAndWritesUtf8WithoutBom) {
    core::init_i18n(QStringLiteral("it"));
    const QString html = "<p><b>Rossi</b> &amp; co</p>";
    struct Row {
        QString markdown, html;  // forms of the loaded document
        QString menu;            // "context", "anon" (the toolbar's save menu) or "deanon"
        QString entry;
        QString name, filter;
        // A function, not a value: alias_ and the anonymized document don't exist when the table
        // is built, so the loop calls it after anonymized() has run for that row.
        std::function<QString()> expected;
    };
    const QString txt_filter = "File di testo (*.txt)";
    const QString html_filter = "File HTML (*.html)";
    const std::vector<Row> rows = {
        {"**Rossi**", html, "context", "Salva come .txt", "anonimizzato.txt", txt_filter,
         [this] { return plain(); }},
        {"**Rossi**", html, "anon", t("menu.save_as_file_md"), "anonimizzato.md",
         "Markdown (*.md)", [this] { return "**" + alias_ + "**"; }},
        {"", "", "context", "Salva come .md", "anonimizzato.md", "Markdown (*.md)",
         [this] { return plain(); }},
        {"", html, "anon", t("menu.save_as_file_html"), "anonimizzato.html", html_filter,
         [this] { return window().current_anonymized_document()->rich_text_html; }},
        // Without an HTML form a browser shows the text as it is, "\"" included.
        {"", "", "context", "Salva come .html", "anonimizzato.html", html_filter,
         [this] { return "<pre>" + alias_ + ": 5 &lt; 6 &amp; \"7\" &gt; 4\nfine</pre>"; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((row.menu + " " + row.entry).toStdString());
        // A new window per row makes sure that the document comes from this row's loader and that
        // no status message is left from the last save.
        window_.reset();
        prompter_->asked.clear();
        MainWindow &w = anonymized(row.markdown, row.html);
        const QString path = dir_.filePath(row.name);
        // Two rows share anonimizzato.md and two share anonimizzato.html, so an old file could
        // hide a save that wrote nothing.
        QFile::remove(path);
        prompter_->paths.push_back({path});
        std::unique_ptr<QMenu> context = w._build_anon_output_context_menu();
        QMenu *menu = row.menu == "context" ? context.get()
                                            : w.findChild<QMenu *>("anon_save_menu");
        action_named(*menu, row.entry)->trigger();
        ASSERT_EQ(prompter_->asked.size(), 1u);
        EXPECT_EQ(prompter_->asked[0].what, "save");
        EXPECT_EQ(prompter_->asked[0].title, t("btn.save_as"));
        EXPECT_EQ(prompter_->asked[0].initial, row.name);
        EXPECT_EQ(prompter_->asked[0].text, row.filter);
        // toUtf8() adds no BOM, so equal bytes prove that the file has none either.
        EXPECT_EQ(read_bytes(path), row.expected().toUtf8());
        EXPECT_EQ(w.statusBar()->currentMessage(), "\u2713 Salvato: " + path);
    }
}

TEST_F(SaveTest, DeanonymizeTabCopiesAndSavesTheResultAsTextAndHtml) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    // The arguments are category, original and alias: "Torino" in the answer is to become "Bologna
    // & Reno". The ampersand shows whether the text output escapes it.
    w.session()->register_("CITY", "Bologna & Reno", "Torino");
    // The mapping went straight into the session and not through the window, so the views are
    // refreshed by hand.
    w._refresh_mapping_views();
    // Dropped text replaces the answer, as plain text.
    child<QTextEdit>("response_edit")->setHtml("<b>Vecchia risposta</b>");
    emit child<DropZone>("response_drop")->text_dropped("Da Torino.");
    EXPECT_EQ(child<QTextEdit>("response_edit")->toPlainText(), "Da Torino.");
    w._on_deanonymize();
    auto *result = child<QTextEdit>("final_output");
    ASSERT_EQ(result->toPlainText(), "Da Bologna & Reno.");
    QMenu *copy = child<QPushButton>("deanon_copy_btn")->menu();
    QMenu *save = child<QPushButton>("deanon_save_btn")->menu();
    action_named(*copy, t("menu.output_plain"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Da Bologna & Reno.");
    action_named(*copy, t("menu.output_html"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), result->toHtml());
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("<!DOCTYPE HTML"));

    const struct {
        QString entry, name, filter;
        QString content;
    } rows[] = {
        {t("menu.save_as_file_txt"), "risultato.txt", "File di testo (*.txt)", "Da Bologna & Reno."},
        {t("menu.save_as_file_html"), "risultato.html", "File HTML (*.html)", result->toHtml()},
    };
    for (const auto &row : rows) {
        prompter_->asked.clear();
        const QString path = dir_.filePath(row.name);
        prompter_->paths.push_back({path});
        action_named(*save, row.entry)->trigger();
        ASSERT_EQ(prompter_->asked.size(), 1u) << row.name.toStdString();
        EXPECT_EQ(prompter_->asked[0].initial, row.name);
        EXPECT_EQ(prompter_->asked[0].text, row.filter);
        EXPECT_EQ(read_bytes(path), row.content.toUtf8());
    }
    // An empty result: no dialog for text, while the HTML entry still offers an empty document.
    prompter_->asked.clear();
    // Clearing leaves no plain text, so the text entry stops before its dialog. toHtml() of an
    // empty document still returns markup, so the HTML entry goes on to ask for a path.
    result->clear();
    action_named(*save, t("menu.save_as_file_txt"))->trigger();
    EXPECT_TRUE(prompter_->asked.empty());
    action_named(*save, t("menu.save_as_file_html"))->trigger();
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].initial, "risultato.html");
}

TEST_F(SaveTest, CancelWritesNothingAndAFailingWriteShowsTheCriticalBox) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    const QString cancelled = dir_.filePath("cancelled.txt");
    w._save_text_to_file("testo", "risultato.txt");  // the dialog answers no path
    EXPECT_FALSE(QFile::exists(cancelled));
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());

    // A folder that is a regular file fails even for root.
    const QString blocker = dir_.filePath("blocker");
    QFile file(blocker);
    // The file is created empty and closed. It then stands where the target path needs a folder,
    // so opening blocker/risultato.txt for writing can't succeed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    prompter_->asked.clear();
    prompter_->paths.push_back({blocker + "/risultato.txt"});
    w._save_text_to_file("testo", "risultato.txt");
    ASSERT_EQ(prompter_->asked.size(), 2u);
    EXPECT_EQ(prompter_->asked[1].what, "critical");
    EXPECT_EQ(prompter_->asked[1].title, t("msg.error"));
    EXPECT_TRUE(prompter_->asked[1].text.startsWith("Impossibile salvare:\n"));
    EXPECT_GT(prompter_->asked[1].text.size(), QString("Impossibile salvare:\n").size());
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(read_bytes(blocker), QByteArray());
}

TEST_F(SaveTest, TheAutomaticPdfEntryTakesAnExplicitStoredStrategyOnly) {
    detector_->words = {{"PERSON", "Rossi"}};
    services_.load_document = [](const QString &path) {
        return LoadedDocument("Rossi firma.", "", "", "pdf", path, true, {});
    };
    QStringList requested;
    // The fake writer notes the strategy it is given and writes no file. It holds requested by
    // reference, so that list must outlive the saves below.
    services_.write_pdf = [&requested](const QString &, const auto &, const QString &path,
                                       const auto &, const QString &strategy) {
        requested.append(strategy);
        return core::documents::writers::PreservedPdfWriteResult{path, "visual-overlay", 1};
    };
    MainWindow &w = window({"/d/lettera.pdf"});
    w._on_anonymize();
    // An explicit entry wins: with "visual-overlay" stored, choosing "char-scrambler" passes
    // "char-scrambler". For "auto" a stored explicit strategy takes over, compared with case, so
    // "Visual-Overlay" ends as "auto", as do "reflow-fallback" and an empty value.
    const struct {
        QVariant stored;
        QString entry;  // the strategy of the menu entry
        QString passed;
    } rows[] = {
        {"visual-overlay", "auto", "visual-overlay"},
        {"visual-overlay", "char-scrambler", "char-scrambler"},
        {"remove-overlay", "auto", "remove-overlay"},
        {"auto", "auto", "auto"},
        {"", "auto", "auto"},
        {"reflow-fallback", "auto", "auto"},
        {"Visual-Overlay", "auto", "auto"},
        {QVariant(), "auto", "auto"},
    };
    for (const auto &row : rows) {
        // An invalid QVariant means no stored value: the key is removed, so nothing from the
        // previous row stays behind.
        if (row.stored.isValid())
            QSettings().setValue(keys::PDF_SAVE_STRATEGY.name(), row.stored);
        else
            QSettings().remove(keys::PDF_SAVE_STRATEGY.name());
        // The same window serves the whole table, so the setting has to be read at each save.
        // Emptying the list lets the comparison also prove that the writer was called once.
        requested.clear();
        prompter_->paths.push_back({dir_.filePath("out.pdf")});
        w._save_anon_as("pdf", row.entry);
        EXPECT_EQ(requested, QStringList{row.passed}) << row.stored.toString().toStdString();
    }
}

}  // namespace
}  // namespace ui::testing
