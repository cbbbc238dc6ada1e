// Loading documents: one file, several files, files added to typed text, unsupported and
// failing files, empty files; and the output modes the loaded document is shown in.

#include "core/i18n.h"

#include <QComboBox>
#include <QStatusBar>
#include <map>
#include <QStackedWidget>
#include <QTextEdit>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::t;
using core::documents::readers::LoadedDocument;
using core::documents::readers::OutputMode;

// Documents come from a table in memory: the paths under /d are only keys, and no such file is
// opened.
class LoadingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Only c.pdf has all three forms and can be preserved. One of its warnings has blanks
        // around it and the other is empty, which tests how warnings are tidied.
        documents_ = std::map<QString, LoadedDocument>{
            {"/d/a.txt", LoadedDocument("text of a", "", "", "txt", "/d/a.txt", false, {})},
            {"/d/b.md", LoadedDocument("text of b", "**b**", "", "md", "/d/b.md", false, {})},
            {"/d/c.pdf", LoadedDocument("text of c", "c md", "<p>c</p>", "pdf", "/d/c.pdf", true,
                                        {"  Testo letto con OCR  ", ""})},
            {"/d/empty.txt", LoadedDocument("", "", "", "txt", "/d/empty.txt", false, {})},
        };
        // Only .xyz counts as unsupported; broken.pdf passes this test and fails later, while
        // loading.
        services_.is_supported = [](const QString &path) { return !path.endsWith(".xyz"); };
        services_.load_document = [this](const QString &path) {
            if (path.endsWith("broken.pdf"))
                throw base::RuntimeError("PDF danneggiato");
            // The table is searched at each load, so a test may add documents after SetUp. A path
            // that is not in it makes at() throw std::out_of_range, not the error used for
            // broken.pdf.
            return documents_.at(path);
        };
    }

    std::map<QString, LoadedDocument> documents_;
};

TEST_F(LoadingTest, OneFileBecomesTheDocumentWithItsWarnings) {
    MainWindow &w = window();
    w._load_files({"/d/c.pdf"});
    ASSERT_TRUE(w.current_loaded_document().has_value());
    EXPECT_EQ(w.current_loaded_document()->source_format, "pdf");
    EXPECT_EQ(w.current_loaded_document()->source_path, "/d/c.pdf");
    EXPECT_EQ(w.input_source_kind(), "document");
    // The selector keeps the mode in force; the preserved mode shows the document's HTML.
    EXPECT_EQ(child<QComboBox>("input_mode_selector")->currentData().toString(), "plain");
    EXPECT_EQ(child<QTextEdit>("input_edit")->toPlainText(), "text of c");
    // Entry 2 is the preserved mode. The HTML "<p>c</p>" reads as "c", which tells it apart from
    // the plain form, "text of c".
    child<QComboBox>("input_mode_selector")->setCurrentIndex(2);
    EXPECT_EQ(child<QTextEdit>("input_edit")->toPlainText(), "c");
    // The empty warning is left out and the other is trimmed. Warnings go to the status bar, so no
    // dialog is expected.
    EXPECT_EQ(w.statusBar()->currentMessage(), QString::fromUtf8("\u26A0 Testo letto con OCR"));
    EXPECT_TRUE(prompter_->asked.empty());
}

TEST_F(LoadingTest, SeveralFilesMakeOneMixedDocument) {
    MainWindow &w = window({"/d/a.txt", "/d/b.md", "/d/empty.txt"});
    ASSERT_TRUE(w.current_loaded_document().has_value());
    const LoadedDocument &loaded = *w.current_loaded_document();
    EXPECT_EQ(loaded.source_format, "mixed");
    // Each file with text gets a line with its name, and a blank line parts the files. The empty
    // file adds neither heading nor text.
    EXPECT_EQ(loaded.plain_text,
              "# --- a.txt ---\ntext of a\n\n# --- b.md ---\ntext of b");
    // The Markdown form takes only files that have one, so a.txt is missing here although its text
    // is in the plain form.
    EXPECT_EQ(loaded.markdown_text, "## b.md\n\n**b**");
    // Several files have no single original to write back into, hence no preserved format and no
    // source path.
    EXPECT_FALSE(loaded.preserve_format_supported);
    EXPECT_FALSE(loaded.source_path.has_value());
    // The banner counts the files given, the empty one included, so it says 3 although only two
    // added text.
    EXPECT_EQ(w.input_source_label_text(),
              "\U0001F5C2\uFE0F " + t("label.source_documents", {{"count", 3}}));
}

// A document of several files kept none of their readers' warnings (pages not read, pages
// read by OCR): each is kept, named by its file.
TEST_F(LoadingTest, SeveralFilesKeepTheirReadersWarnings) {
    MainWindow &w = window({"/d/a.txt", "/d/c.pdf"});
    ASSERT_TRUE(w.current_loaded_document().has_value());
    // The blank warning of c.pdf is dropped here as well, and a.txt has none, so a single named
    // line is left.
    EXPECT_EQ(w.current_loaded_document()->warnings, QStringList{"c.pdf: Testo letto con OCR"});
    EXPECT_EQ(w.statusBar()->currentMessage(), QString::fromUtf8("\u26A0 c.pdf: Testo letto con OCR"));
}

TEST_F(LoadingTest, TypedTextIsMergedIntoThePlainTextOnly) {
    MainWindow &w = window();
    child<QTextEdit>("input_edit")->setPlainText("  typed  ");
    w._load_files({"/d/a.txt"});
    const LoadedDocument &loaded = *w.current_loaded_document();
    EXPECT_EQ(loaded.source_format, "mixed");
    // The blanks before "typed" go and those after it stay, as when the joined text is trimmed as
    // a whole: its end is the file's text, not the typed one.
    EXPECT_EQ(loaded.plain_text, "typed  \n\n# --- a.txt ---\ntext of a");
    // a.txt has no Markdown form, so the Markdown form is the combined plain text.
    EXPECT_EQ(loaded.markdown_text, loaded.plain_text);

    // Blanks alone count as typed text too, and are stripped away.
    MainWindow &again = (window_.reset(), window());
    child<QTextEdit>("input_edit")->setPlainText(" \n ");
    again._load_files({"/d/a.txt"});
    // The document is "mixed" although nothing of the typed blanks is left; a.txt loaded alone
    // would give "txt".
    EXPECT_EQ(again.current_loaded_document()->source_format, "mixed");
    EXPECT_EQ(again.current_loaded_document()->plain_text, "# --- a.txt ---\ntext of a");
}

TEST_F(LoadingTest, FailingFilesAreListedTogetherAfterTheReadableOnesAreShown) {
    MainWindow &w = window();
    // One file of an unsupported type, one readable and one that throws: the failures on either
    // side must not stop a.txt from loading.
    w._load_files({"/d/x.xyz", "/d/a.txt", "/d/broken.pdf"});
    // Only one file could be read, so it is loaded as itself and not as a mixed document.
    EXPECT_EQ(w.current_loaded_document()->source_format, "txt");
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].what, "warning");
    EXPECT_EQ(prompter_->asked[0].title, t("msg.some_files_not_read"));
    // The lines follow the order of the files. An unsupported type gets the catalogue's text, a
    // failed load the message of its exception.
    EXPECT_EQ(prompter_->asked[0].text,
              "x.xyz: " + t("msg.type_not_supported") + "\nbroken.pdf: PDF danneggiato");
}

TEST_F(LoadingTest, FilesWithoutTextChangeNothing) {
    MainWindow &w = window();
    child<QTextEdit>("input_edit")->setPlainText("typed");
    // The file loads without an error but has no text, so the typed text stays and no warning is
    // shown.
    w._load_files({"/d/empty.txt"});
    EXPECT_FALSE(w.current_loaded_document().has_value());
    EXPECT_EQ(child<QTextEdit>("input_edit")->toPlainText(), "typed");
    EXPECT_TRUE(prompter_->asked.empty());
}

TEST_F(LoadingTest, ALoadedDocumentIsReplacedNeverExtended) {
    MainWindow &w = window({"/d/a.txt"});
    // The editor now shows the text of a.txt, but as a document and not as typed text, so it is
    // not merged into the new one.
    w._load_files({"/d/b.md"});
    EXPECT_EQ(w.current_loaded_document()->source_format, "md");
    EXPECT_EQ(w.current_loaded_document()->plain_text, "text of b");
}

TEST_F(LoadingTest, OpenDialogOffersTheSupportedTypes) {
    // The file filter is compared with its Italian text.
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    // One entry answers one dialog; here the person picks two files at once.
    prompter_->paths.push_back({"/d/a.txt", "/d/b.md"});
    w._on_open_files();
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].text,
              "Documenti supportati (*.txt *.md *.pdf *.docx *.png *.jpg *.jpeg *.tif *.tiff "
              "*.bmp);;Tutti i file (*.*)");
    // Two chosen files take the same road as two given directly, and become one mixed document.
    EXPECT_EQ(w.current_loaded_document()->source_format, "mixed");
}

TEST_F(LoadingTest, EachModeRendersItsFormOrFallsBack) {
    // Added after SetUp but before the load, which is early enough because the loader searches the
    // table when called.
    documents_.emplace("/d/nohtml.docx", LoadedDocument("plain only", "", "", "docx",
                                                        "/d/nohtml.docx", true, {}));
    MainWindow &w = window();
    auto *selector = child<QComboBox>("input_mode_selector");
    auto *editor = child<QTextEdit>("input_edit");
    w._load_files({"/d/nohtml.docx"});
    // Preservable but without HTML or Markdown: its preferred mode is plain.
    EXPECT_EQ(selector->currentData().toString(), "plain");
    // The same plain text is shown in all three modes, so only the "mode" property tells them
    // apart: "mono" for plain, empty for the other two.
    const struct {
        int index;
        QString shown;
        QString property;
    } cases[] = {{0, "plain only", "mono"}, {1, "plain only", ""}, {2, "plain only", ""}};
    for (const auto &c : cases) {
        selector->setCurrentIndex(c.index);
        EXPECT_EQ(editor->toPlainText(), c.shown) << c.index;
        EXPECT_EQ(editor->property("mode").toString(), c.property) << c.index;
        // A form that the document lacks does not take its mode out of the selector.
        EXPECT_EQ(selector->count(), 3);
    }
    // The loaded document itself stays untouched by the renderings.
    EXPECT_EQ(w.input_source_kind(), "document");
    EXPECT_EQ(child<QStackedWidget>("anon_stack")->currentIndex(), 0);
}

TEST_F(LoadingTest, TypedTextBecomesADocumentInTheSelectedMode) {
    MainWindow &w = window();
    auto *selector = child<QComboBox>("input_mode_selector");
    child<QTextEdit>("input_edit")->setPlainText("some *text*");
    // Plain mode leaves the Markdown form empty; the other two take the typed text over unchanged,
    // asterisks included.
    const struct {
        int index;
        QString markdown;
    } cases[] = {{0, ""}, {1, "some *text*"}, {2, "some *text*"}};
    for (const auto &c : cases) {
        selector->setCurrentIndex(c.index);
        const LoadedDocument typed = w._resolve_loaded_document_for_input("some *text*");
        EXPECT_EQ(typed.source_format, "text");
        EXPECT_EQ(typed.markdown_text, c.markdown) << c.index;
        // Typed text gets no HTML form even in the preserved mode, and there is no original whose
        // format could be kept.
        EXPECT_TRUE(typed.rich_text_html.isEmpty());
        EXPECT_FALSE(typed.preserve_format_supported);
    }
}

}  // namespace
}  // namespace ui::testing
