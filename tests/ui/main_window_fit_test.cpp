// The window as it meets a person's screen: timed messages that can be read, mapping tables
// that show enough rows to review, a size that fits the screen, and a loaded session that shows
// its mapping.

#include "ui/components/status_footer.h"
#include "ui/mapping_viewer/mapping_viewer.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/qss_template.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

// With the program's style sheet, which sets the rows' and controls' heights.
class FitTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        qApp->setStyleSheet(theme::build_qss(theme::token_map(theme::LIGHT_TOKENS)));
    }
    void TearDown() override {
        WindowTest::TearDown();
        qApp->setStyleSheet({});
    }

    MainWindow &shown() {
        MainWindow &w = window();
        w.show();
        QApplication::processEvents();
        return w;
    }
};

// Rows of a table that the viewport shows whole.
int whole_rows_shown(const QTableWidget *table) {
    const int height = table->viewport()->height();
    int rows = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->rowViewportPosition(row) + table->rowHeight(row) <= height)
            ++rows;
    }
    return rows;
}

// A timed message is drawn in the width that the footer leaves at the status bar's left.
TEST_F(FitTest, TimedMessagesHaveRoomBesideTheFooter) {
    MainWindow &w = shown();
    QTemporaryDir dir;
    const QString saved = dir.filePath("anonimizzato.txt");
    const std::vector<std::pair<const char *, std::function<void()>>> actions{
        {"copy", [&] { w._copy_to_clipboard("testo"); }},
        {"save",
         [&] {
             prompter_->paths = {{saved}};
             w._save_text_to_file("testo", "anonimizzato.txt");
         }},
    };
    for (const auto &[name, action] : actions) {
        action();
        QApplication::processEvents();
        const QString message = w.statusBar()->currentMessage();
        ASSERT_FALSE(message.isEmpty()) << name;
        EXPECT_TRUE(message.startsWith(QStringLiteral("\u2713 "))) << name;
        const auto *footer = w.findChild<components::StatusFooter *>("status_footer");
        const int room = footer->geometry().left();
        EXPECT_GE(room, w.statusBar()->fontMetrics().horizontalAdvance(message))
            << name << ": \"" << qPrintable(message) << "\" has " << room << " px";
        EXPECT_TRUE(footer->isVisible());
    }
}

// At the designed size both mapping tables show at least eight whole rows.
TEST_F(FitTest, BothMappingTablesShowEightRowsAtTheDesignedSize) {
    MainWindow &w = shown();
    ASSERT_EQ(w.size(), QSize(1400, 900));
    for (int i = 0; i < 20; ++i)
        w.session()->register_("PERSON", QStringLiteral("Persona %1").arg(i),
                               QStringLiteral("Alias %1").arg(i));
    w._refresh_mapping_views();
    auto *tabs = child<QTabWidget>("right_tabs");
    const std::vector<std::pair<int, QTableWidget *>> tables{
        {0, child<MappingViewer>("mapping_viewer")->table()},
        {1, child<QTableWidget>("deanon_mapping_table")},
    };
    for (const auto &[tab, table] : tables) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        EXPECT_GE(whole_rows_shown(table), 8) << "tab " << tab;
    }
}

// Both tables take their rows in one insertion: a view lays out all its rows again on each
// insertion, which made a refresh of thousands of rows quadratic while the window was shown.
TEST_F(FitTest, MappingTablesTakeTheirRowsInOneInsertion) {
    MainWindow &w = shown();
    for (int i = 0; i < 50; ++i)
        w.session()->register_("PERSON", QStringLiteral("Persona %1").arg(i),
                               QStringLiteral("Alias %1").arg(i));
    QTableWidget *viewer_table = child<MappingViewer>("mapping_viewer")->table();
    auto *deanon_table = child<QTableWidget>("deanon_mapping_table");
    QSignalSpy viewer_inserts(viewer_table->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy deanon_inserts(deanon_table->model(), &QAbstractItemModel::rowsInserted);
    w._refresh_mapping_views();
    EXPECT_EQ(viewer_table->rowCount(), 50);
    EXPECT_EQ(deanon_table->rowCount(), 50);
    EXPECT_EQ(viewer_inserts.count(), 1);
    EXPECT_EQ(deanon_inserts.count(), 1);
}

TEST_F(FitTest, ALoadedSessionShowsItsMappingOnTheAnonymizeTab) {
    MainWindow &w = shown();
    core::anonymization::Session loaded(QStringLiteral("ABCD1234"));
    loaded.register_("PERSON", "Mario Rossi", "Luca Bianchi");
    loaded.register_("LOCATION", "Milano", "Torino");
    w._apply_loaded_session(loaded);
    QApplication::processEvents();
    auto *stack = child<QStackedWidget>("anon_stack");
    EXPECT_EQ(stack->currentIndex(), 1) << "the empty state hides the mapping";
    EXPECT_EQ(child<MappingViewer>("mapping_viewer")->table()->rowCount(), 2);
    EXPECT_TRUE(child<QTextEdit>("anon_output")->toPlainText().isEmpty());

    prompter_->buttons = {QMessageBox::Yes};
    w._on_new_session();  // nothing to review: the empty state again
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(FitTest, TheDesignedSizeShrinksToTheScreen) {
    const std::vector<std::pair<QSize, QSize>> cases{
        {{1920, 1080}, {1400, 900}},
        {{1280, 720}, {1280, 720}},
        {{1366, 768}, {1366, 768}},
        {{1600, 860}, {1400, 860}},
    };
    for (const auto &[available, expected] : cases)
        EXPECT_EQ(MainWindow::initial_size_for(available), expected)
            << available.width() << "x" << available.height();
}

// What the layouts need leaves room for a title bar and a panel on a 1280 x 720 screen.
TEST_F(FitTest, TheMinimumSizeFitsASmallScreen) {
    MainWindow &w = shown();
    const QSize minimum = w.minimumSizeHint().expandedTo(w.minimumSize());
    EXPECT_LE(minimum.width(), 1280);
    EXPECT_LE(minimum.height(), 720 - 80);
}

}  // namespace
}  // namespace ui::testing
