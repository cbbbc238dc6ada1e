// The frame: title, size, menus with their shortcuts and separators, the splitter, the state
// right after construction, and a layout that fits its initial size.

#include "core/i18n.h"
#include "ui/drop_zone/drop_zone.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/qss_template.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::t;

// "text|shortcut" per entry, "-" per separator, "menu:" before a submenu's title.
QStringList describe(const QMenu *menu) {
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        // A separator is itself an action in the menu's list. Testing for it first keeps it from
        // being listed as an entry without text, a bare "|".
        if (action->isSeparator())
            entries.append(QStringLiteral("-"));
        else
            entries.append(action->text() + u'|' + action->shortcut().toString());
    }
    return entries;
}

// The suite adds nothing of its own; the window, the detector and the prompter come through
// WindowTest.
class FrameTest : public WindowTest {};

TEST_F(FrameTest, MenusHoldTheirEntriesShortcutsAndSeparatorsInOrder) {
    // Some expected entries are Italian literals, so the language is set before window() is
    // called, and t() gives the other titles from the same catalogue.
    core::init_i18n(QStringLiteral("it"));
    const QList<QAction *> menus = window().menuBar()->actions();
    // An assertion, because entries 0 to 2 are read by index below.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), t("menu.file"));
    EXPECT_EQ(menus[1]->text(), t("menu.tools"));
    EXPECT_EQ(menus[2]->text(), t("menu.help"));
    // The whole lists are compared, so a missing, extra or moved entry fails. An entry without a
    // shortcut ends in a bare "|".
    EXPECT_EQ(describe(menus[0]->menu()),
              (QStringList{t("menu.new_session") + "|Ctrl+N", "-", t("menu.open_file") + "|Ctrl+O",
                           "-", t("menu.save_session") + "|Ctrl+Shift+S",
                           t("menu.load_session") + "|Ctrl+Shift+O",
                           t("menu.export_mappings") + "|", "-", t("menu.quit") + "|Ctrl+Q"}));
    EXPECT_EQ(describe(menus[1]->menu()),
              (QStringList{t("menu.preferences") + "|", "-", t("menu.run_setup") + "|", "-",
                           "Visualizza Log Filtri|"}));
    EXPECT_EQ(describe(menus[2]->menu()),
              (QStringList{"Verifica aggiornamenti...|", "-", t("menu.about") + "|"}));
}

TEST_F(FrameTest, WindowStartsWithSplitterEmptyStateAndDisabledPreservedSaves) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = window();
    EXPECT_EQ(w.windowTitle(), t("app.title"));
    EXPECT_EQ(w.size(), QSize(1400, 900));
    QSplitter *splitter = w.main_splitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(splitter->count(), 2);
    EXPECT_TRUE(splitter->isCollapsible(0));
    EXPECT_TRUE(splitter->isCollapsible(1));
    EXPECT_TRUE(splitter->opaqueResize());
    // With no minimum width and an ignored size hint, the content of a pane cannot stop the
    // splitter from making it narrower.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(splitter->widget(i)->minimumWidth(), 0);
        EXPECT_EQ(splitter->widget(i)->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    }
    // The sizes are read after show(), once the splitter has been laid out.
    w.show();
    const QList<int> sizes = splitter->sizes();
    // The share is compared, not the pixels, since the handle takes part of the width: 450 / 1400
    // is about 0.321, so 0.301 to 0.341 passes.
    EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), 450.0 / 1400.0, 0.02);
    // A width of 0 holds only for a collapsible pane; any other would be kept at its minimum size.
    splitter->setSizes({0, 1400});
    EXPECT_EQ(splitter->sizes()[0], 0);

    auto *tabs = child<QTabWidget>("right_tabs");
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), t("tab.anonymize"));
    EXPECT_EQ(tabs->tabText(1), t("tab.deanonymize"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Page 0 is the empty state, shown until there is a mapping or an output.
    EXPECT_EQ(child<QStackedWidget>("anon_stack")->currentIndex(), 0);
    EXPECT_EQ(child<QPushButton>("anon_btn")->property("role").toString(), "primary");

    // The menu is flattened into one list: "+" marks an enabled entry, "-" a disabled one, and the
    // entries of a submenu follow its title.
    auto *save_menu = child<QMenu>("anon_save_menu");
    QStringList enabled;
    for (const QAction *action : save_menu->actions()) {
        if (action->isSeparator())
            continue;
        enabled.append(action->text() + (action->isEnabled() ? "+" : "-"));
        if (action->menu()) {
            for (const QAction *pdf : action->menu()->actions())
                enabled.append(pdf->text() + (pdf->isEnabled() ? "+" : "-"));
        }
    }
    // Without a document the three text saves work, while Word and each entry of the PDF submenu
    // are off. The submenu's own title stays enabled, so the list has "PDF (.pdf)+" followed by
    // "Auto (Intelligente)-".
    EXPECT_EQ(enabled, (QStringList{t("menu.save_as_file_txt") + "+", t("menu.save_as_file_md") + "+",
                                    t("menu.save_as_file_html") + "+", "Word (.docx)-",
                                    "PDF (.pdf)+", "Auto (Intelligente)-",
                                    "Preciso (Stream Replacement)-",
                                    "Visual Overlay (copertura testo)-",
                                    t("settings.pdf.remove_fields") + "-",
                                    "Character Scrambler (stessa lunghezza)-"}));
    EXPECT_EQ(w.input_source_kind(), "text");
    EXPECT_FALSE(w.current_loaded_document().has_value());
}

TEST_F(FrameTest, QuitClosesAtOnceWithoutMappings) {
    MainWindow &w = window();
    w.show();
    // Quit is found by its place, last in the first menu, so the test does not depend on the
    // language.
    QAction *quit = w.menuBar()->actions()[0]->menu()->actions().last();
    quit->trigger();
    EXPECT_FALSE(w.isVisible());
    // A session without mappings has nothing to lose, so no question may be asked before closing.
    EXPECT_TRUE(prompter_->asked.empty());
}

// At the window's initial size, in every catalogue language (the themes differ only in
// colours), nothing is cut: Qt moves toolbar controls that do not fit behind an extension
// button, and a layout squeezes buttons and combo boxes below the width of their text.
TEST_F(FrameTest, NothingIsCutAtTheInitialSizeInAnyLanguage) {
    // The style sheet takes part in the sizes measured below. It applies to the whole application
    // and is removed at the end.
    qApp->setStyleSheet(theme::build_qss(theme::token_map(theme::LIGHT_TOKENS)));
    detector_->words = {{"PERSON", "Mario Rossi"}};
    for (const char *language : {"en", "it", "de", "fr", "es"}) {
        core::init_i18n(QString::fromLatin1(language));
        // The old window goes before the next is built, so that the texts come from the catalogue
        // just loaded.
        window_.reset();
        MainWindow &w = window();
        w.show();
        child<QTextEdit>("input_edit")->setPlainText("Mario Rossi scrive.");
        w._on_anonymize();  // the output and the mapping viewer in place of the empty state
        // Handles the pending show and layout events; widths read earlier could be those from
        // before the layout.
        QApplication::processEvents();
        auto *toolbar = child<QToolBar>("preview_toolbar");
        auto *extension = toolbar->findChild<QToolButton *>("qt_toolbar_ext_button");
        // The button may be absent or present but hidden; both mean that every control found room.
        EXPECT_TRUE(extension == nullptr || !extension->isVisible()) << language;
        for (QAction *action : toolbar->actions()) {
            // An action without a widget gives null and is passed over. A control that was moved
            // behind the extension button is hidden, which the visibility check catches.
            if (QWidget *control = toolbar->widgetForAction(action))
                EXPECT_TRUE(control->isVisible())
                    << language << " " << control->metaObject()->className();
        }
        auto *tabs = child<QTabWidget>("right_tabs");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            // Only the current tab's page is visible, so each tab is brought to the front and laid
            // out before its controls are measured.
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            for (QWidget *control : w.findChildren<QWidget *>()) {
                auto *button = qobject_cast<QAbstractButton *>(control);
                // A button without text has nothing to cut, so only buttons with text and combo
                // boxes count.
                const bool labelled = (button && !button->text().isEmpty()) ||
                                      qobject_cast<QComboBox *>(control);
                if (labelled && control->isVisible())
                    EXPECT_GE(control->width(), control->minimumSizeHint().width())
                        << language << " " << qPrintable(control->objectName())
                        << qPrintable(button ? button->text() : QString());
            }
        }
    }
    // The style sheet and the language belong to the whole process and would otherwise carry over
    // into later tests.
    qApp->setStyleSheet({});
    core::init_i18n(QStringLiteral("en"));
}

}  // namespace
}  // namespace ui::testing
