// The input panel: the source banner, text drops, edits of a shown document, the rich-content
// test and the force-plain switch.

#include "core/i18n.h"
#include "ui/drop_zone/drop_zone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <sys/stat.h>

#include "ui_test_support.h"
#include "scratch_files.h"

namespace ui::testing {
namespace {

using core::t;
using core::documents::readers::LoadedDocument;

// Only the plain text is filled in: the Markdown and HTML forms are empty, the format cannot be
// preserved and there are no warnings. Without a path, source_path stays empty.
LoadedDocument document(const QString &plain, const QString &format = "txt",
                        const std::optional<QString> &path = std::nullopt) {
    return LoadedDocument(plain, {}, {}, format, path, false, {});
}

class InputTest : public WindowTest {};

TEST_F(InputTest, RichContentIgnoresTheEditorsOwnMarkupButSeesRealFormatting) {
    MainWindow &w = window();
    auto *editor = child<QTextEdit>("input_edit");
    // Typed text, with characters that HTML escapes: the editor's HTML has "style=" and font
    // settings, yet it is plain text.
    editor->setPlainText("Rossi & Figli <srl> \"quoted\"");
    EXPECT_FALSE(w.input_has_rich_source());
    // An insertion through a cursor changes the text as typing does, without replacing the whole
    // document, and must not count as formatting either.
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(" typed");
    EXPECT_FALSE(w.input_has_rich_source());
    editor->setHtml("<p>Mario <b>Rossi</b></p>");
    EXPECT_TRUE(w.input_has_rich_source());
    editor->setHtml("<ul><li>one</li></ul>");
    EXPECT_TRUE(w.input_has_rich_source());
    // Clearing must also end the rich state that the list above set, or the next typed text would
    // count as formatted.
    editor->clear();
    EXPECT_FALSE(w.input_has_rich_source());
}

TEST_F(InputTest, TokenTableOfTheRichContentTest) {
    MainWindow &w = window();
    // The editor holds only a plain "x", so a true answer can come only from the HTML passed in.
    child<QTextEdit>("input_edit")->setPlainText("x");
    // Case does not matter, as the upper-case STYLE shows. A link counts through its href, so a
    // bare <a> does not, and neither do <h4> or <b> alone, while a table does.
    const std::vector<std::pair<const char *, bool>> cases{
        {"", false},
        {"<P STYLE=\"color:red\">x</P>", true},
        {"<a href=\"x\">x</a>", true},
        {"<a>x</a>", false},
        {"<h4>x</h4>", false},
        {"<b>x</b>", false},
        {"<table><tr><td>x</td></tr></table>", true},
    };
    for (const auto &[html, rich] : cases)
        EXPECT_EQ(w._html_has_rich_content(QString::fromUtf8(html)), rich) << html;
}

TEST_F(InputTest, TextDropReplacesADocumentButKeepsTheOutput) {
    MainWindow &w = window();
    // The document is handed over ready made, so /tmp/old.txt need not exist.
    w._set_input_source_banner_for_document({document("old")}, {"/tmp/old.txt"});
    // Called directly in place of a real mouse drop.
    child<DropZone>("input_drop")->text_dropped("dropped text");
    EXPECT_FALSE(w.current_loaded_document().has_value());
    EXPECT_EQ(w.input_source_kind(), "text");
    EXPECT_EQ(child<QLabel>("input_source_label")->text(), t("label.source_free_text"));
    EXPECT_EQ(child<QTextEdit>("input_edit")->toPlainText(), "dropped text");
}

TEST_F(InputTest, BannerNamesTheDocumentOrCountsTheFiles) {
    MainWindow &w = window();
    // An empty format leaves the icon to the file's extension, in either case, so Report.PDF gets
    // the PDF icon and data.xyz the general one. The document's own path wins over the list:
    // letter.docx is named, not other.docx. With two documents the banner gives the count instead
    // of a name.
    const struct {
        std::vector<LoadedDocument> documents;
        QStringList paths;
        QString expected;
    } cases[] = {
        {{document("a", "")}, {"/x/Report.PDF"},
         "\U0001F4C4 " + t("label.source_document", {{"name", "Report.PDF"}})},
        {{document("a", "docx", "/y/letter.docx")}, {"/x/other.docx"},
         "\U0001F9FE " + t("label.source_document", {{"name", "letter.docx"}})},
        {{document("a", "")}, {"/x/data.xyz"},
         "\U0001F4C1 " + t("label.source_document", {{"name", "data.xyz"}})},
        {{document("a"), document("b")}, {"/x/a.txt", "/x/b.md"},
         "\U0001F5C2\uFE0F " + t("label.source_documents", {{"count", 2}})},
    };
    // One window serves all cases, so each banner must fully replace the one before.
    for (const auto &c : cases) {
        w._set_input_source_banner_for_document(c.documents, c.paths);
        EXPECT_EQ(w.input_source_kind(), "document");
        EXPECT_EQ(child<QLabel>("input_source_label")->text(), c.expected);
    }
}

TEST_F(InputTest, EditingAShownDocumentMakesItFreeTextAndClearsTheOutput) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    test_support::write_file(path, "Mario Rossi scrive.");
    detector_->words = {{"PERSON", "Mario Rossi"}};
    MainWindow &w = window({path});
    w._on_anonymize();
    // Without a result at this point, the check below that it is gone would prove nothing.
    ASSERT_TRUE(w.current_anonymized_document().has_value());
    auto *editor = child<QTextEdit>("input_edit");
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    // One character is enough: the document and its result no longer match the text, so both are
    // dropped while the text itself stays.
    cursor.insertText("!");
    EXPECT_FALSE(w.current_loaded_document().has_value());
    EXPECT_FALSE(w.current_anonymized_document().has_value());
    EXPECT_EQ(w.input_source_kind(), "text");
    EXPECT_EQ(editor->toPlainText(), "Mario Rossi scrive.!");
    EXPECT_TRUE(child<QTextEdit>("anon_output")->toPlainText().isEmpty());
}

TEST_F(InputTest, ForcePlainDisablesTheSelectorAndSaysSoInTheStatusBar) {
    // The status messages are compared with Italian literals.
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    auto *force = child<QCheckBox>("force_plain_checkbox");
    auto *selector = child<QComboBox>("input_mode_selector");
    // Starts from another mode, so that the "plain" expected below must come from the checkbox.
    selector->setCurrentIndex(2);
    force->setChecked(true);
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_EQ(selector->currentData().toString(), "plain");
    EXPECT_EQ(w.statusBar()->currentMessage(), "Forza testo semplice attivo.");
    // The "mono" value is the one that plain mode gives the editor.
    EXPECT_EQ(child<QTextEdit>("input_edit")->property("mode").toString(), "mono");
    force->setChecked(false);
    EXPECT_TRUE(selector->isEnabled());
    EXPECT_EQ(w.statusBar()->currentMessage(), "Forza testo semplice disattivato.");
}

}  // namespace
}  // namespace ui::testing

namespace ui::testing {
namespace {

TEST_F(InputTest, HostileFilesAreReportedWithoutHangingTheWindow) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.txt");
    // Opening a pipe for reading blocks until someone opens it for writing. Nobody does here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // The name ends in .pdf but belongs to a directory, so the extension alone would let it
    // through.
    const QString folder = dir.filePath("folder.pdf");
    ASSERT_TRUE(QDir().mkdir(folder));
    MainWindow &w = window();
    w._load_files({fifo, folder});
    EXPECT_FALSE(w.current_loaded_document().has_value());
    // Both failures share one warning, a line per file in the order given.
    ASSERT_EQ(prompter_->asked.size(), 1u);
    const QStringList lines = prompter_->asked[0].text.split(u'\n');
    // An assertion, because both lines are read by index next.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("pipe.txt: "));
    EXPECT_TRUE(lines[1].startsWith("folder.pdf: "));
}

}  // namespace
}  // namespace ui::testing
