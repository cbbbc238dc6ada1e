// The palette that goes with each theme's style sheet: ticked check boxes and radio buttons
// stand out from their box in both themes, and the system keeps the window colours.

#include "ui/theme/design_tokens.h"
#include "ui/theme/palette.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_manager_internal.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ui::theme;

namespace {

// Reports a fixed light scheme, so the results do not depend on the desktop on which the tests
// run.
class LightSystem : public ColorSchemeSource {
public:
    ColorScheme color_scheme() const override { return ColorScheme::Light; }
    bool available() const override { return true; }
};

class ThemePaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        // Taken before a theme is applied, this copy serves both as the reference for the window
        // colours and as the state that TearDown restores.
        system_palette_ = QApplication::palette();
        internal::reset_instance();
        // The factory has to be in place before set_user_pref() is first called, because the
        // manager asks for its source when it is created.
        internal::set_color_scheme_source_factory([] { return std::make_unique<LightSystem>(); });
    }
    void TearDown() override {
        internal::reset_instance();
        internal::set_color_scheme_source_factory({});
        // The palette and sheet belong to the application and would otherwise carry over into
        // later tests.
        qApp->setStyleSheet({});
        QApplication::setPalette(system_palette_);
        QSettings().clear();
    }

    // The largest difference in grey level between the button drawn ticked and unticked: only
    // the mark differs.
    template <typename Button>
    static int mark_contrast() {
        Button button(QStringLiteral("Italiano (ita)"));
        // The button sits in no layout, so it takes its preferred size here; both grabs then have
        // the same size and line up pixel by pixel.
        button.resize(button.sizeHint());
        button.setChecked(false);
        const QImage off = button.grab().toImage();
        button.setChecked(true);
        const QImage on = button.grab().toImage();
        int contrast = 0;
        // Bounding by the smaller image keeps pixel() inside both.
        for (int y = 0; y < std::min(on.height(), off.height()); ++y) {
            for (int x = 0; x < std::min(on.width(), off.width()); ++x)
                contrast = std::max(contrast, std::abs(qGray(on.pixel(x, y)) -
                                                       qGray(off.pixel(x, y))));
        }
        return contrast;
    }

    QPalette system_palette_;
};

TEST_F(ThemePaletteTest, TickedBoxesAndRadioButtonsStandOutInBothThemes) {
    // Light comes twice so that the way back from dark is covered as well. Neighbouring values
    // differ, which matters because setting the current preference again does nothing.
    for (const char *theme : {"light", "dark", "light"}) {
        set_user_pref(QString::fromLatin1(theme));
        // Grey levels run from 0 to 255, so the mark must differ from the empty box by nearly half
        // the range in at least one pixel.
        EXPECT_GT(mark_contrast<QCheckBox>(), 120) << theme;
        EXPECT_GT(mark_contrast<QRadioButton>(), 120) << theme;
    }
}

TEST_F(ThemePaletteTest, TheThemeSetsTheControlColoursAndLeavesTheWindowToTheSystem) {
    // Each theme is paired with its own table, so the expected colours follow the tokens and need
    // no change here when a token value does.
    for (const auto &[theme, table] : {std::pair{"dark", &DARK_TOKENS},
                                       std::pair{"light", &LIGHT_TOKENS}}) {
        set_user_pref(QString::fromLatin1(theme));
        const TokenMap tokens = token_map(*table);
        const QPalette palette = QApplication::palette();
        EXPECT_EQ(palette.color(QPalette::Base), QColor(tokens.value("color.surface"))) << theme;
        EXPECT_EQ(palette.color(QPalette::Text), QColor(tokens.value("color.text"))) << theme;
        EXPECT_EQ(palette.color(QPalette::Highlight), QColor(tokens.value("color.primary")));
        EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text),
                  QColor(tokens.value("color.text-muted")));
        // Compared with the palette saved in SetUp, not with a token: these two roles must come
        // through both themes unchanged.
        EXPECT_EQ(palette.color(QPalette::Window), system_palette_.color(QPalette::Window));
        EXPECT_EQ(palette.color(QPalette::WindowText),
                  system_palette_.color(QPalette::WindowText));
    }
}

}  // namespace
