// The large input preview, and the Tools and Help actions: preferences, filter log, about box.

#include "core/i18n.h"
#include "core/models/language_manager.h"
#include "core/utils/filters_logger.h"
#include "ui/document_preview_window/document_preview_window.h"
#include "ui/setup_wizard/setup_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include "ui_test_support.h"

namespace ui::testing {

// Receives the addresses that QDesktopServices would hand to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name, given as "open" in setUrlHandler, so a rename
    // has to be made in both places. The class needs Q_OBJECT for that, and the .moc file included
    // at the end.
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

using core::t;
using core::documents::readers::LoadedDocument;
using core::documents::readers::OutputMode;

class PreviewTest : public WindowTest {
protected:
    // The window with `loaded` as its loaded document, or with typed text when there is none.
    MainWindow &window_with(const std::optional<LoadedDocument> &loaded) {
        // No loader is set here: text typed into the editor leaves the window without a loaded
        // document.
        if (!loaded) {
            MainWindow &w = window();
            child<QTextEdit>("input_edit")->setPlainText("Testo scritto a mano");
            return w;
        }
        // The document is copied into the lambda, since the loader stays in services_ after this
        // call. It returns that copy whatever path it gets.
        services_.load_document = [loaded](const QString &) { return *loaded; };
        return window({"/d/document." + loaded->source_format});
    }
    void select(OutputMode mode) {
        auto *selector = child<QComboBox>("input_mode_selector");
        // The mode is found by the item's data and not by its label, so the language doesn't
        // matter. A mode that the box lacks gives -1, which clears the selection.
        selector->setCurrentIndex(selector->findData(mode.to_text()));
    }
};

TEST_F(PreviewTest, ShowsASnapshotOfTheInputInTheSelectedMode) {
    core::init_i18n(QStringLiteral("it"));
    // The three forms differ so that the test can tell which one is shown: the heading is in the
    // Markdown alone, bold is in Markdown and HTML, and the plain form has neither.
    const LoadedDocument rich("Lettera a Mario", "# Lettera a **Mario**", "<p>Lettera a <b>Mario</b></p>",
                              "docx", "/d/document.docx", true);
    const LoadedDocument bare("Solo testo", "", "", "pdf", "/d/document.pdf", true);
    // Fixed means the plain text in the system's fixed-width font. It is also the fallback if the
    // document lacks the form that the mode asks for: "preserved without html" shows "Solo testo".
    enum class Shown { Html, Markdown, Fixed };
    struct Case {
        const char *name;
        std::optional<LoadedDocument> loaded;
        OutputMode mode;
        bool force_plain;
        Shown shown;
        QString text;
    };
    const std::vector<Case> cases{
        {"html in preserved", rich, OutputMode::PRESERVED, false, Shown::Html, "Lettera a Mario"},
        {"markdown", rich, OutputMode::MARKDOWN, false, Shown::Markdown, "Lettera a Mario"},
        {"plain", rich, OutputMode::PLAIN, false, Shown::Fixed, "Lettera a Mario"},
        {"force plain", rich, OutputMode::PRESERVED, true, Shown::Fixed, "Lettera a Mario"},
        {"preserved without html", bare, OutputMode::PRESERVED, false, Shown::Fixed, "Solo testo"},
        {"markdown without markdown", bare, OutputMode::MARKDOWN, false, Shown::Fixed,
         "Solo testo"},
        {"typed, markdown", std::nullopt, OutputMode::MARKDOWN, false, Shown::Fixed,
         "Testo scritto a mano"},
        {"typed, preserved", std::nullopt, OutputMode::PRESERVED, false, Shown::Fixed,
         "Testo scritto a mano"},
    };
    const QString fixed_family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        MainWindow &w = window_with(c.loaded);
        select(c.mode);
        child<QCheckBox>("force_plain_checkbox")->setChecked(c.force_plain);
        w._open_input_preview();
        ASSERT_EQ(w.preview_windows().size(), 1u);
        DocumentPreviewWindow *preview = w.preview_windows()[0];
        // The checkbox beats the selected mode, so PRESERVED with the box ticked is titled and
        // shown as PLAIN. Falling back to plain text doesn't change the title, which still names
        // the selected mode.
        const OutputMode shown_mode = c.force_plain ? OutputMode::PLAIN : c.mode;
        EXPECT_EQ(preview->windowTitle(), "Anteprima documento - " + MainWindow::_mode_label(shown_mode));
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(preview->parentWidget(), nullptr);
        EXPECT_EQ(preview->size(), QSize(900, 700));
        QTextEdit *edit = preview->preview_edit();
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->toPlainText().trimmed(), c.text);
        // Both sides are yes or no, so a fixed-width font also fails where formatted text is
        // expected.
        EXPECT_EQ(edit->font().family() == fixed_family, c.shown == Shown::Fixed);
        EXPECT_EQ(edit->toHtml().contains("font-weight:700"), c.shown != Shown::Fixed);
        // Markdown shows its heading; the HTML form has none.
        EXPECT_EQ(edit->document()->firstBlock().blockFormat().headingLevel(),
                  c.shown == Shown::Markdown ? 1 : 0);
    }
}

TEST_F(PreviewTest, EveryOpeningMakesANewWindowAndClosedOnesAreDropped) {
    MainWindow &w = window_with(std::nullopt);
    w._open_input_preview();
    child<QTextEdit>("input_edit")->setPlainText("changed later");
    w._open_input_preview();
    const std::vector<DocumentPreviewWindow *> two = w.preview_windows();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);
    EXPECT_EQ(two[0]->preview_edit()->toPlainText(), "Testo scritto a mano");  // a snapshot
    EXPECT_EQ(two[1]->preview_edit()->toPlainText(), "changed later");

    // The closed window leaves the list, so the next opening gives two again and not three. two[0]
    // isn't used after this, as its window may be gone.
    two[0]->close();
    w._open_input_preview();
    const std::vector<DocumentPreviewWindow *> kept = w.preview_windows();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], two[1]);
    // The comparison is with two[1] and not two[0], because a new window could be given the
    // address of one that was freed.
    EXPECT_NE(kept[1], two[1]);
}

class ToolsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A log folder of this test's own: other tests of the run may have written theirs.
        qputenv("LOCALAPPDATA", local_app_data_.path().toUtf8());
    }
    // Environment variables and URL handlers belong to the whole process, so they are undone here
    // for the tests that follow. The handler must go before recorder_, which it points to, is
    // destroyed with the fixture.
    void TearDown() override {
        qunsetenv("LOCALAPPDATA");
        QDesktopServices::unsetUrlHandler("file");
        qunsetenv("VELMORA_VERSION");
        qunsetenv("APP_VERSION");
        WindowTest::TearDown();
    }
    QTemporaryDir local_app_data_;
    UrlRecorder recorder_;
};

TEST_F(ToolsTest, TheFilterLogOpensOnTheDesktopOnlyOnceItExists) {
    core::init_i18n(QStringLiteral("it"));
    QDesktopServices::setUrlHandler("file", &recorder_, "open");
    // The path is asked for after SetUp has pointed LOCALAPPDATA at an empty folder. The assertion
    // below makes sure that no log folder is there yet.
    const QString log = core::utils::get_filters_log_path();
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(log).path()));

    window()._on_view_logs();
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].what, "information");
    EXPECT_EQ(prompter_->asked[0].title, "Log non trovato");
    EXPECT_EQ(prompter_->asked[0].text, "Il file di log dei filtri non è ancora stato generato "
                                        "(nessuna esclusione registrata).");
    EXPECT_TRUE(recorder_.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(log).path()));  // nothing was created

    // Viewing the log creates nothing, so the test makes the folder and an empty file; being there
    // is enough, whatever the content.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(log).path()));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    window()._on_view_logs();
    EXPECT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(recorder_.opened, QList<QUrl>{QUrl::fromLocalFile(log)});
}

TEST_F(ToolsTest, TheAboutBoxShowsTheVersionReadWhenItOpens) {
    MainWindow &w = window();
    // With neither variable set the version is "dev". APP_VERSION then gives 1.9, and
    // VELMORA_VERSION wins over it while both are set. One window shows all three, so the value
    // can't be read once at start.
    w._on_about();
    qputenv("APP_VERSION", "1.9");
    w._on_about();
    qputenv("VELMORA_VERSION", "2.1.0");
    w._on_about();
    ASSERT_EQ(prompter_->asked.size(), 3u);
    const QStringList versions{"vdev", "v1.9", "v2.1.0"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prompter_->asked[i].what, "information");
        EXPECT_EQ(prompter_->asked[i].title, "About Velmora");
        EXPECT_EQ(prompter_->asked[i].text,
                  t("dialog.about.desc", {{"version", versions[i]}}));
        // The start of the text is spelled out as well, since the comparison with t() would pass
        // even if the version never got into the text.
        EXPECT_TRUE(prompter_->asked[i].text.startsWith("Velmora " + versions[i] + "\n"));
    }
}

TEST_F(ToolsTest, OnlyAnAcceptedPreferencesDialogRebuildsTheDetector) {
    int reloads = 0;
    auto rebuilt = std::make_shared<WordDetector>();
    services_.reload_detector = [&]() -> std::shared_ptr<core::detection::EntityDetector> {
        ++reloads;
        return rebuilt;
    };
    MainWindow &w = window();
    w._on_preferences();  // the scripted prompter rejects it
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(w.anonymizer()->detector(), detector_);

    // Accepted without any model installed: the setup wizard follows, and cancelling it stops
    // nothing.
    ASSERT_TRUE(SetupWizard::needs_wizard());
    QStringList wizards;
    // The hook answers by type: the wizard is noted and cancelled, and another dialog, here the
    // preferences, is accepted.
    prompter_->on_dialog = [&](QDialog &dialog) {
        if (qobject_cast<SetupWizard *>(&dialog)) {
            wizards.append(dialog.windowTitle());
            dialog.reject();
        } else {
            dialog.accept();
        }
    };
    w._on_preferences();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(wizards.size(), 1);
    // The count is the preferences twice and the wizard once; dialogs are recorded in asked just
    // like message boxes.
    EXPECT_EQ(prompter_->asked.size(), 3u);
    EXPECT_EQ(w.anonymizer()->detector(), rebuilt);
    // The setup run of the Tools menu never rebuilds it.
    w._on_run_setup();
    EXPECT_EQ(wizards.size(), 2);
    EXPECT_EQ(reloads, 1);
}

TEST_F(ToolsTest, TheCleanUpOffersObsoleteModelsAndCountsWhatWasRemoved) {
    core::init_i18n(QStringLiteral("it"));
    const auto install = [](const QString &name) {
        // The layout is a folder with the model's name, in it one with name and version, as in
        // it_core_news_sm/it_core_news_sm-3.7.0, and an empty config.cfg inside that.
        const QString folder =
            QDir(core::models::user_models_dir()).filePath(name + "/" + name + "-3.7.0");
        QDir().mkpath(folder);
        QFile config(folder + "/config.cfg");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    };
    struct Case {
        const char *name;
        QMessageBox::StandardButton answer;
        int vanish;  // obsolete folders that disappear while the question is open
        QString result;  // the result box's text; empty: none
    };
    const std::vector<Case> cases{
        {"no", QMessageBox::No, 0, ""},
        {"yes", QMessageBox::Yes, 0, "2 vecchi modelli rimossi con successo."},
        {"one removal fails", QMessageBox::Yes, 1, "1 vecchi modelli rimossi con successo."},
        {"every removal fails", QMessageBox::Yes, 2, ""},
    };
    MainWindow &w = window();
    // Italian is the working language and lg its selected variant, so lg must stay while sm and md
    // are obsolete.
    QSettings().setValue("languages/working", QStringList{"it"});
    core::models::set_selected_variant("it", "lg");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *name : {"it_core_news_lg", "it_core_news_sm", "it_core_news_md"})
            install(name);
        prompter_->asked.clear();
        prompter_->buttons = {c.answer};
        prompter_->on_message = [&c] {
            // mid(0, n) takes the first n names: 1 deletes sm, 2 deletes both. By the time Yes is
            // acted on they are gone, so they aren't counted as removed.
            for (const QString &name : QStringList{"it_core_news_sm", "it_core_news_md"}.mid(0, c.vanish))
                QDir(QDir(core::models::user_models_dir()).filePath(name)).removeRecursively();
        };
        w._check_and_cleanup_obsolete_models();
        prompter_->on_message = nullptr;
        ASSERT_GE(prompter_->asked.size(), 1u);
        EXPECT_EQ(prompter_->asked[0].what, "question");
        EXPECT_EQ(prompter_->asked[0].title, "Velmora - Pulizia Modelli");
        // The total in the question is the sum of the listed sizes: 13 + 43 = 56 MB.
        EXPECT_EQ(prompter_->asked[0].text,
                  "Download completato.\n\nVuoi rimuovere i seguenti vecchi modelli per liberare "
                  "circa 56 MB di spazio su disco?\n\n"
                  "  \u2022 it_core_news_sm (~13 MB)\n  \u2022 it_core_news_md (~43 MB)");
        // The result box needs at least one removal: there is none after No, nor in the last case,
        // where both folders had vanished.
        ASSERT_EQ(prompter_->asked.size(), c.result.isEmpty() ? 1u : 2u);
        if (!c.result.isEmpty()) {
            EXPECT_EQ(prompter_->asked[1].title, "Pulizia completata");
            EXPECT_EQ(prompter_->asked[1].text, c.result);
        }
        // After Yes sm is gone in each case, removed by the window or by the hook; No keeps it.
        const bool kept = c.answer == QMessageBox::No;
        EXPECT_EQ(
            QFileInfo::exists(QDir(core::models::user_models_dir()).filePath("it_core_news_sm")),
            kept);
        EXPECT_TRUE(
            QFileInfo::exists(QDir(core::models::user_models_dir()).filePath("it_core_news_lg")));
    }
    // Nothing obsolete: no question at all.
    QDir(QDir(core::models::user_models_dir()).filePath("it_core_news_md")).removeRecursively();
    QDir(QDir(core::models::user_models_dir()).filePath("it_core_news_sm")).removeRecursively();
    prompter_->asked.clear();
    w._check_and_cleanup_obsolete_models();
    EXPECT_TRUE(prompter_->asked.empty());
}

}  // namespace
}  // namespace ui::testing

#include "main_window_tools_test.moc"
