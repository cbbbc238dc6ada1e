// The viewer inside the main window: its events reach the status bar and the other views, and
// its exclusions reach the next anonymization when the user applies them.

#include "ui/components/status_footer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include "../ui_test_support.h"
#include "ui/mapping_viewer/mapping_viewer.h"
#include "scratch_files.h"

namespace ui::testing {
namespace {

using core::t;

class ViewerInWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        detector_->words = {{"PERSON", "Mario Rossi"}, {"LOCATION", "Milano"}};
    }
    MainWindow &anonymized() {
        MainWindow &w = window();
        child<QTextEdit>("input_edit")->setPlainText("Mario Rossi abita a Milano.");
        w._on_anonymize();
        return w;
    }
    int row_of(MappingViewer *viewer, const QString &original) {
        for (int row = 0; row < viewer->table()->rowCount(); ++row) {
            if (viewer->table()->item(row, 2)->text() == original)
                return row;
        }
        return -1;
    }
};

TEST_F(ViewerInWindowTest, AnExcludedFindingStaysInClearOnceTheVariationsAreApplied) {
    MainWindow &w = anonymized();
    auto *viewer = child<MappingViewer>("mapping_viewer");
    auto *output = child<QTextEdit>("anon_output");
    ASSERT_EQ(viewer->table()->rowCount(), 2);
    const QString milano_alias = *w.session()->get_alias("LOCATION", "Milano");
    EXPECT_FALSE(output->toPlainText().contains("Mario Rossi"));

    viewer->exclude_item(row_of(viewer, "Mario Rossi"))->setCheckState(Qt::Checked);
    EXPECT_EQ(w.statusBar()->currentMessage(), t("msg.variations_updated"));
    EXPECT_FALSE(output->toPlainText().contains("Mario Rossi")) << "not regenerated yet";

    child<QPushButton>("apply_variations_btn")->click();
    EXPECT_TRUE(output->toPlainText().contains("Mario Rossi"));
    EXPECT_FALSE(output->toPlainText().contains("Milano"));
    EXPECT_TRUE(output->toPlainText().contains(milano_alias));
}

TEST_F(ViewerInWindowTest, AliasEditsAndImportsReachTheOtherViewsAndTheFooter) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = anonymized();
    auto *viewer = child<MappingViewer>("mapping_viewer");
    auto *deanon = child<QTableWidget>("deanon_mapping_table");
    auto *footer = child<components::StatusFooter>("status_footer");

    viewer->table()->item(row_of(viewer, "Milano"), 3)->setText("Pavia");
    EXPECT_EQ(w.statusBar()->currentMessage(),
              "Alias aggiornato per 'Milano' -> 'Pavia'. Premi 'Applica variazioni' per "
              "rigenerare l'output.");
    QStringList deanon_aliases;
    for (int row = 0; row < deanon->rowCount(); ++row)
        deanon_aliases.append(deanon->item(row, 2)->text());
    EXPECT_TRUE(deanon_aliases.contains("Pavia")) << deanon_aliases.join(", ").toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath("more.csv");
    test_support::write_file(path, "entity_type,original,alias\nPERSON,Anna Verdi,Carla Neri\n");
    prompter_->paths = {{path}};
    prompter_->buttons = {QMessageBox::Yes};
    prompter_->on_dialog = [](QDialog &dialog) {
        dialog.findChild<QPushButton *>("merge_btn")->click();
    };
    viewer->_on_import();
    ASSERT_EQ(w.session()->mapping_count(), 3);
    EXPECT_EQ(deanon->rowCount(), 3);
    EXPECT_EQ(footer->session_text(),
              t("status.session", {{"id", w.session()->id()}, {"count", 3}, {"excluded", ""}}));
}

// The figure of a large import as the user meets it: parsing, the preview, the merge and the
// refresh of the viewer, the de-anonymize table and the footer.
TEST_F(ViewerInWindowTest, ALargeImportRefreshesTheWindowWithinAMoment) {
    MainWindow &w = anonymized();
    QTemporaryDir dir;
    // Two files of 20,000 rows with different aliases: each import has rows to replace.
    QStringList paths;
    for (const char *alias : {"Alias ", "Altro "}) {
        paths.append(dir.filePath(QString::number(paths.size()) + ".csv"));
        QFile file(paths.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("entity_type,original,alias\n");
        for (int i = 0; i < 20000; ++i)
            file.write("PERSON,Persona " + QByteArray::number(i) + "," + alias +
                       QByteArray::number(i) + "\n");
    }
    prompter_->on_dialog = [](QDialog &dialog) {
        dialog.findChild<QPushButton *>("replace_all_btn")->click();
    };
    // The first import replaces a table of two rows, the second one of 20,002 rows.
    for (const QString &path : paths) {
        prompter_->paths = {{path}};
        prompter_->buttons = {QMessageBox::Yes};
        QElapsedTimer timer;
        timer.start();
        child<MappingViewer>("mapping_viewer")->_on_import();
        // The rows the refresh replaced go when the loop next runs: that is part of the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 elapsed = timer.elapsed();
        std::printf("import of 20000 rows through the window: %lld ms\n",
                    static_cast<long long>(elapsed));
        std::fflush(stdout);
        EXPECT_EQ(child<QTableWidget>("deanon_mapping_table")->rowCount(), 20000);
        EXPECT_EQ(w.session()->mapping_count(), 20000);
        EXPECT_LT(elapsed, 20000);
    }
}

}  // namespace
}  // namespace ui::testing
