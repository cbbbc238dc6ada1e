// The keys a person expects of dialogs: Enter presses the preferences' OK and the wizard's
// Next, Escape closes the large preview, and leaving the preferences without OK puts back the
// theme that was in force when they opened.

#include "ui/document_preview_window/document_preview_window.h"
#include "ui/preferences/dialog.h"
#include "ui/preferences/pages/appearance.h"
#include "ui/setup_wizard/setup_wizard.h"
#include "ui/setup_wizard/steps/languages.h"
#include "ui/theme/theme.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

// Drives real dialogs with key presses and button clicks and checks the visible result: a button
// pressed, a window closed, a theme kept or put back. Widgets are found by object name or through
// page accessors, and signal spies count the clicks a key causes. The theme preference outlives
// each dialog, so the theme test sets its start value every round and "auto" at its end.
class KeysTest : public WindowTest {};

TEST_F(KeysTest, EnterPressesTheDefaultButtonOfThePreferencesAndOfTheWizard) {
    PreferencesDialog preferences;
    preferences.show();
    auto *ok = preferences.findChild<QPushButton *>("ok_button");
    QSignalSpy ok_pressed(ok, &QPushButton::clicked);
    // The key goes to the dialog itself, not to the button, so the click shows that OK is the
    // default.
    QTest::keyClick(&preferences, Qt::Key_Return);
    EXPECT_EQ(ok_pressed.count(), 1);

    QSettings().setValue("ocr/skipped", true);
    SetupWizard wizard(nullptr, /*force_language_step=*/true);
    wizard.show();
    // A language is ticked before Next is asserted to be enabled, because a disabled button takes
    // no click. The cast is unchecked and relies on step 0 being the languages step.
    static_cast<LanguagesStep *>(wizard.steps()[0])->language_checkboxes()[0].second->setChecked(true);
    auto *next = wizard.findChild<QPushButton *>("wizard_next_btn");
    ASSERT_TRUE(next->isEnabled());
    QSignalSpy next_pressed(next, &QPushButton::clicked);
    // Key_Enter is the keypad's key and Key_Return above the main one, so the test covers both.
    QTest::keyClick(&wizard, Qt::Key_Enter);
    EXPECT_EQ(next_pressed.count(), 1);
    EXPECT_EQ(wizard.current_index(), 1);
}

TEST_F(KeysTest, LeavingThePreferencesWithoutOkPutsTheThemeBack) {
    struct Way {
        const char *name;
        std::function<void(PreferencesDialog &)> leave;
        const char *theme_after;
    };
    const std::vector<Way> ways{
        {"Cancel", [](PreferencesDialog &d) { d.findChild<QPushButton *>("cancel_button")->click(); },
         "light"},
        {"Escape", [](PreferencesDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, "light"},
        {"close button", [](PreferencesDialog &d) { d.close(); }, "light"},
        {"OK", [](PreferencesDialog &d) { d.findChild<QPushButton *>("ok_button")->click(); },
         "dark"},
    };
    for (const Way &way : ways) {
        theme::set_user_pref("light");
        PreferencesDialog dialog(nullptr, "appearance");
        dialog.show();
        static_cast<AppearancePage *>(dialog.page("appearance"))->dark_radio()->click();
        // If the click changed nothing here, the three "light" rows would pass with nothing to put
        // back.
        ASSERT_EQ(theme::user_pref(), "dark") << "the page shows a choice at once";
        way.leave(dialog);
        EXPECT_FALSE(dialog.isVisible()) << way.name;
        EXPECT_EQ(theme::user_pref(), way.theme_after) << way.name;
        EXPECT_EQ(theme::current_theme(), way.theme_after) << way.name;
    }
    theme::set_user_pref("auto");
}

TEST_F(KeysTest, EscapeClosesTheLargePreview) {
    DocumentPreviewWindow preview("Anteprima documento - Testo semplice", {.plain_text = "testo"});
    preview.show();
    preview.activateWindow();
    // The key is sent only once the window is active; a window that stays inactive ends the test
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
}

}  // namespace
}  // namespace ui::testing
