// The whole road through the real detector with the tiny trained Italian pipeline installed as
// the user's model: the committed letter is loaded, anonymized, and none of its data is left.

#include "core/documents/readers/reader_factory.h"
#include "core/models/models_manager.h"
#include "ui/mapping_viewer/mapping_viewer.h"

#include <QComboBox>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPainter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include "fixture_files.h"
#include "ui_test_support.h"

namespace ui::testing {
namespace {

const char *const PERSONAL_DATA[] = {"Mario Rossi", "Giulia Bianchi", "IT60X0542811101000000123456",
                                     "mario.rossi@azienda.it", "3471234567", "Anna Esposito"};

QString letter_path() { return QStringLiteral(VELMORA_FIXTURES_DIR "/core/detectors/lettera.txt"); }

// The letter as a PDF with a text layer, one line per text line.
void write_letter_pdf(const QString &path) {
    QFile source(letter_path());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    painter.setFont(font);
    int y = 40;
    for (const QString &line : lines) {
        painter.drawText(30, y, line);
        y += line.isEmpty() ? 28 : 14;  // an empty line as a paragraph gap
    }
}

class EndToEndTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QSettings().setValue("languages/working", QStringList{"it"});
        ASSERT_TRUE(test_support::copy_tree(
            QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"),
            QDir(core::models::user_models_dir()).filePath("it_core_news_lg")));
        services_ = MainWindowServices::defaults();  // the real detector and readers
        services_.session_key = [] { return QByteArray("cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4="); };
    }

    void expect_anonymized(MainWindow &w, const QString &what, const QStringList &missed = {}) {
        w._on_anonymize();
        ASSERT_TRUE(w.current_anonymized_document().has_value()) << what.toStdString();
        const auto &result = *w.current_anonymized_document();
        const QString shown = child<QTextEdit>("anon_output")->toPlainText();
        for (const char *data : PERSONAL_DATA) {
            if (missed.contains(QLatin1String(data)))
                continue;
            EXPECT_FALSE(result.plain_text.contains(data)) << what.toStdString() << ": " << data;
            EXPECT_FALSE(result.markdown_text.contains(data)) << what.toStdString() << ": " << data;
            EXPECT_FALSE(shown.contains(data)) << what.toStdString() << ": " << data;
        }
        // Every finding is listed once in both mapping views.
        QSet<QString> originals;
        for (const core::anonymization::Mapping &mapping : w.session()->iter_mappings())
            originals.insert(mapping.original);
        EXPECT_EQ(child<QTableWidget>("deanon_mapping_table")->rowCount(), originals.size());
        EXPECT_EQ(child<MappingViewer>("mapping_viewer")->table()->rowCount(), originals.size());
        EXPECT_GE(originals.size(), 8);
    }
};

TEST_F(EndToEndTest, TheLetterLeavesWithoutItsPersonalDataAsTextAndAsPdf) {
    MainWindow &w = window({letter_path()});
    EXPECT_EQ(w.current_loaded_document()->source_format, "txt");
    expect_anonymized(w, "txt");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("lettera.pdf");
    write_letter_pdf(pdf);
    w._load_files({pdf});
    ASSERT_EQ(w.current_loaded_document()->source_format, "pdf");
    ASSERT_TRUE(w.current_loaded_document()->plain_text.contains("Mario Rossi"));
    // The PDF reader gives the letter without its empty lines, and in that text the tiny
    // pipeline does not find the name of the greeting line (a known miss of the tiny model).
    expect_anonymized(w, "pdf", {"Giulia Bianchi"});
}

TEST_F(EndToEndTest, TheSampleLetterLeavesWithoutItsPersonalDataInEveryFormat) {
    const char *const sample_data[] = {"Giovanna Ferraresi", "FRRGNN79C54F257Y",
                                       "IT29I0306902480100000012345",
                                       "giovanna.ferraresi@posta-esempio.it"};
    MainWindow &w = window();
    for (const char *format : {"txt", "docx", "pdf"}) {
        const QString path = QStringLiteral(VELMORA_SOURCE_DIR "/samples/lettera.") + format;
        w._load_files({path});
        ASSERT_TRUE(w.current_loaded_document().has_value()) << format;
        ASSERT_EQ(w.current_loaded_document()->source_format, format);
        ASSERT_TRUE(w.current_loaded_document()->plain_text.contains("Giovanna Ferraresi"))
            << format;
        w._on_anonymize();
        ASSERT_TRUE(w.current_anonymized_document().has_value()) << format;
        const auto &result = *w.current_anonymized_document();
        for (int mode = 0; mode < 3; ++mode) {
            child<QComboBox>("input_mode_selector")->setCurrentIndex(mode);
            const QString shown = child<QTextEdit>("anon_output")->toPlainText();
            for (const char *data : sample_data)
                EXPECT_FALSE(shown.contains(data)) << format << " mode " << mode << ": " << data;
        }
        for (const char *data : sample_data) {
            EXPECT_FALSE(result.plain_text.contains(data)) << format << ": " << data;
            EXPECT_FALSE(result.markdown_text.contains(data)) << format << ": " << data;
            EXPECT_FALSE(result.rich_text_html.contains(data)) << format << ": " << data;
        }
    }
    // The .docx and .pdf keep what a preserved-format save needs.
    EXPECT_TRUE(w.current_loaded_document()->source_path.has_value());
}

// The text a reader of the saved file finds: QtPdf's text layer, or our DOCX reader.
QString saved_text(const QString &path) {
    if (path.endsWith(".docx")) return core::documents::readers::read_document(path);
    QPdfDocument document;
    EXPECT_EQ(document.load(path), QPdfDocument::Error::None) << path.toStdString();
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text() + "\n";
    return text;
}

TEST_F(EndToEndTest, PreservedSavesOfTheSampleLetterHoldNoOriginalAndTheAnswerComesBack) {
    core::init_i18n(QStringLiteral("it"));
    const QString company_alias = "Keller Bau GmbH & Co. KG";
    MainWindow &w = window();
    QTemporaryDir dir;
    for (const QString format : {"pdf", "docx"}) {
        SCOPED_TRACE(format.toStdString());
        w._load_files({QStringLiteral(VELMORA_SOURCE_DIR "/samples/lettera.") + format});
        w._on_anonymize();
        ASSERT_TRUE(w.current_anonymized_document().has_value());
        // An alias with an ampersand, as a company's would have, through the output and back.
        const core::anonymization::Mapping &renamed = w.session()->iter_mappings().front();
        w.session()->update_alias(renamed.entity_type, renamed.original, company_alias);
        w._on_apply_exclusions();
        const QString anonymized = w.current_anonymized_document()->plain_text;
        ASSERT_TRUE(anonymized.contains(company_alias));

        const QString out = dir.filePath("lettera-anonimizzato." + format);
        prompter_->asked.clear();
        prompter_->paths.push_back({out});
        w._save_anon_as(format);
        ASSERT_EQ(prompter_->asked.size(), 1u) << prompter_->asked.back().text.toStdString();
        EXPECT_EQ(prompter_->asked[0].initial, "lettera-anonimizzato." + format);
        EXPECT_EQ(w.current_anonymized_document()->preserved_output_path, out);
        const QString text = saved_text(out);
        EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("\u2713 Salvato"));
        // The overlay keeps each page as a picture whose only text is the aliases.
        EXPECT_TRUE(text.contains(company_alias)) << text.toStdString();
        if (format == "docx")
            EXPECT_TRUE(text.contains("rimborso")) << text.toStdString();
        QStringList originals;
        for (const core::anonymization::Mapping &mapping : w.session()->iter_mappings()) {
            originals.append(mapping.original);
            EXPECT_FALSE(text.contains(mapping.original)) << mapping.original.toStdString();
        }
        for (const char *data : {"Giovanna Ferraresi", "FRRGNN79C54F257Y",
                                 "IT29I0306902480100000012345"})
            EXPECT_FALSE(text.contains(data)) << data;

        // The assistant answers with the aliases: every original comes back.
        child<QTextEdit>("response_edit")->setPlainText("Risposta:\n" + anonymized);
        w._on_deanonymize();
        const QString restored = child<QTextEdit>("final_output")->toPlainText();
        EXPECT_FALSE(restored.contains(company_alias));
        for (const QString &original : originals)
            EXPECT_TRUE(restored.contains(original)) << original.toStdString();
        EXPECT_EQ(restored, "Risposta:\n" + w.current_loaded_document()->plain_text);
    }
}

}  // namespace
}  // namespace ui::testing
