/*
 * Checks the single theme manager: how it picks a theme from the stored preference and the
 * system's scheme, and what installing a theme does to the application's style sheet, icon cache
 * and fonts. A fake scheme source stands in for the system; the manager gets it from a factory
 * when it is created, so settings and scheme must be set before instance() is first called. After
 * that, tests change the preference or switch the fake and look at the sheet and the theme_changed
 * signal. The last tests let Qt itself parse and apply the finished sheets.
 */
#include "base/errors.h"
#include "config/settings_keys.h"
#include "expect_error.h"
#include "ui/theme/icons.h"
#include "ui/theme/icons_internal.h"
#include "ui/theme/qss_template.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_manager_internal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include "scratch_files.h"

using namespace ui::theme;
namespace keys = config::settings_keys;

namespace {

// The operating system's scheme as the test sets it.
class FakeColorScheme : public ColorSchemeSource {
public:
    ColorScheme color_scheme() const override { return scheme; }
    bool available() const override { return true; }
    // Stores the scheme before emitting, so a slot that calls color_scheme() gets the new value.
    // The signal goes out even when the scheme stays the same, which the tests use to send
    // repeated notifications.
    void switch_to(ColorScheme next) {
        scheme = next;
        emit color_scheme_changed();
    }
    ColorScheme scheme = ColorScheme::Light;
};

class ThemeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        internal::reset_instance();
        // The lambda captures the fixture, so it must not outlive it; TearDown replaces the
        // factory for that reason. It runs when a manager is created, not here.
        internal::set_color_scheme_source_factory([this] {
            auto source = std::make_unique<FakeColorScheme>();
            source->scheme = os_scheme_;
            // Keeps a plain pointer before ownership leaves with the unique_ptr. It is valid for
            // as long as the new owner keeps the source, and it is set again for each new manager.
            fake_ = source.get();
            return source;
        });
        qApp->setStyleSheet({});
    }
    void TearDown() override {
        internal::reset_instance();
        internal::set_color_scheme_source_factory({});
        QSettings().clear();
        qApp->setStyleSheet({});
    }
    // Returns the one manager, creating it on first use. The scheme passed in has an effect only
    // when this call creates it; with a manager already in place it merely changes os_scheme_, so
    // tests that need another scheme call reset_instance() first.
    ThemeManager &manager(ColorScheme os = ColorScheme::Light) {
        os_scheme_ = os;
        return ThemeManager::instance();
    }
    static QString stored() { return QSettings().value(keys::APPEARANCE_THEME.name()).toString(); }
    // Compares the installed sheet with a fresh build as whole strings, so a sheet with anything
    // added or left out does not count.
    static bool sheet_is(const TokenTable &table) {
        return qApp->styleSheet() == build_qss(token_map(table));
    }

    ColorScheme os_scheme_ = ColorScheme::Light;
    FakeColorScheme *fake_ = nullptr;
};

TEST_F(ThemeManagerTest, AutoFollowsTheSystemScheme) {
    struct Case {
        ColorScheme os;
        const char *theme;
    };
    // No preference is stored, so the scheme alone decides, and a system that cannot tell its
    // scheme gets the light theme.
    for (const Case &c : {Case{ColorScheme::Dark, "dark"}, Case{ColorScheme::Light, "light"},
                          Case{ColorScheme::Unknown, "light"}}) {
        internal::reset_instance();
        EXPECT_EQ(manager(c.os).user_pref(), "auto");
        EXPECT_EQ(current_theme(), c.theme);
    }
}

TEST_F(ThemeManagerTest, AStoredChoiceWinsAndOddValuesActAsAuto) {
    QSettings().setValue(keys::APPEARANCE_THEME.name(), "dark");
    ThemeManager &dark = manager(ColorScheme::Light);
    EXPECT_EQ(dark.current(), "dark");
    QSignalSpy spy(&dark, &ThemeManager::theme_changed);
    // The system reports light while dark is stored; with an explicit choice the notification must
    // not lead to a theme change.
    fake_->switch_to(ColorScheme::Light);
    EXPECT_EQ(spy.count(), 0);

    // A wrong capital, an unknown word and a number: the match is exact, and anything else is
    // treated as auto. With a dark system the result must then be dark.
    for (const QVariant &odd : {QVariant("Dark"), QVariant("system"), QVariant(7)}) {
        // A new manager is needed because the preference is read on creation. The reference taken
        // above belongs to the earlier one and is not used from here on.
        internal::reset_instance();
        QSettings().setValue(keys::APPEARANCE_THEME.name(), odd);
        EXPECT_EQ(manager(ColorScheme::Dark).user_pref(), "auto") << qPrintable(odd.toString());
        EXPECT_EQ(current_theme(), "dark");
        // Falling back to auto leaves the odd value in the settings as it was.
        EXPECT_EQ(QSettings().value(keys::APPEARANCE_THEME.name()), odd.toString());
    }
}

TEST_F(ThemeManagerTest, ChangingThePreferenceStoresInstallsAndSignalsOnlyRealChanges) {
    ThemeManager &m = manager(ColorScheme::Light);
    m.apply();
    EXPECT_TRUE(sheet_is(LIGHT_TOKENS));
    QSignalSpy spy(&m, &ThemeManager::theme_changed);

    // With the sheet blanked, a second installation can be told apart from one left over from
    // apply().
    qApp->setStyleSheet({});
    // The preference moves from auto to light, but the resulting theme is light before and after.
    set_user_pref("light");  // same theme: stored and installed again, nothing emitted
    EXPECT_EQ(stored(), "light");
    EXPECT_TRUE(sheet_is(LIGHT_TOKENS));
    EXPECT_EQ(spy.count(), 0);

    qApp->setStyleSheet({});
    set_user_pref("light");  // already the preference: nothing at all
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    set_user_pref("dark");
    EXPECT_EQ(stored(), "dark");
    EXPECT_TRUE(sheet_is(DARK_TOKENS));
    // The count must be right before the next line indexes into the spy, where at(0).at(0) is the
    // first argument of the first emission.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "dark");
    EXPECT_EQ(m.property("current").toString(), "dark");
    EXPECT_EQ(m.property("user_pref").toString(), "dark");
}

TEST_F(ThemeManagerTest, AnInvalidPreferenceChangesNothing) {
    manager(ColorScheme::Light).apply();
    // The value is refused before anything is stored, so the preference, the settings and the
    // sheet checked below are all as they were.
    EXPECT_EQ(test_support::error_message<base::ValueError>([&] { set_user_pref("system"); }),
              "Invalid theme preference: 'system'");
    EXPECT_EQ(user_pref(), "auto");
    EXPECT_FALSE(QSettings().contains(keys::APPEARANCE_THEME.name()));
    EXPECT_TRUE(sheet_is(LIGHT_TOKENS));
}

TEST_F(ThemeManagerTest, SystemSwitchesAreFollowedWhileAuto) {
    ThemeManager &m = manager(ColorScheme::Light);
    m.apply();
    QSignalSpy spy(&m, &ThemeManager::theme_changed);
    fake_->switch_to(ColorScheme::Dark);
    EXPECT_TRUE(sheet_is(DARK_TOKENS));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "dark");

    qApp->setStyleSheet({});
    fake_->switch_to(ColorScheme::Dark);  // unchanged: installed again, not emitted
    EXPECT_TRUE(sheet_is(DARK_TOKENS));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ThemeManagerTest, InstallingEmptiesTheIconCache) {
    QTemporaryDir icons;
    test_support::write_file(QDir(icons.path()).filePath("dot.svg"),
                             R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2 2"><rect width="2" height="2" fill="currentColor"/></svg>)");
    // The fixture does not handle the icon folder, so this test sets it and puts it back itself
    // before the temporary folder disappears.
    internal::set_icons_dir(icons.path());
    Icon("dot");
    ASSERT_EQ(internal::icon_cache_size(), 1);
    // The sheet and the icons' default look belong together, so installing a theme makes later
    // Icon() calls read their files again.
    manager().apply();
    EXPECT_EQ(internal::icon_cache_size(), 0);
    internal::set_icons_dir({});
}

TEST_F(ThemeManagerTest, EveryImageTheSheetNamesLoadsOnceInstalled) {
    manager().apply();
    // Captures what stands between the parentheses of url(...), which is then opened directly as
    // an image path.
    static const QRegularExpression url(QStringLiteral(R"(url\(([^)]+)\))"));
    int images = 0;
    for (const QRegularExpressionMatch &m : url.globalMatch(qApp->styleSheet())) {
        ++images;
        EXPECT_FALSE(QImage(m.captured(1)).isNull()) << qPrintable(m.captured(1));
    }
    // A sheet without any image reference would pass the loop unchecked.
    EXPECT_GT(images, 0);
}

TEST_F(ThemeManagerTest, OnlyOneManagerExists) {
    ThemeManager &first = manager();
    // The first manager already exists, so a direct construction has to throw, and the line below
    // shows that the failed attempt did not replace it.
    EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] { ThemeManager second; }),
              "Use ThemeManager.instance() instead of constructing directly");
    EXPECT_EQ(&ThemeManager::instance(), &first);
}

TEST_F(ThemeManagerTest, FontsAreRegisteredOnceInLowerCasedNameOrder) {
    QTemporaryDir fonts;
    // Empty files are enough, since only names are compared. By plain character codes "B" (66)
    // would come before "a" (97); lower-cased, a.TTF comes first. The suffix matches in either
    // case, while notes.txt and the folder sub.ttf are left out.
    for (const char *name : {"B.ttf", "a.TTF", "c.ttf", "notes.txt"}) {
        QFile f(QDir(fonts.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(fonts.path()).mkdir("sub.ttf"));
    QStringList names;
    for (const QString &path : internal::font_files(fonts.path()))
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names, QStringList({"a.TTF", "B.ttf", "c.ttf"}));

    // The flag lasts for the whole process and may already be set by an earlier test's apply().
    internal::reset_fonts_registered();
    internal::set_fonts_dir(QDir(fonts.path()).filePath("missing"));
    manager().apply();
    EXPECT_FALSE(internal::fonts_registered());  // looked for again next time
    internal::set_fonts_dir(fonts.path());
    manager().apply();
    // The files are empty and hold no usable font, yet the flag is set: it records that the folder
    // was gone through, not that a font was loaded.
    EXPECT_TRUE(internal::fonts_registered());
    internal::set_fonts_dir({});
}

// Collects Qt's warnings while widgets of every styled kind are polished with the sheet.
QStringList polish_warnings(const QString &qss) {
    // A message handler is a plain function pointer, so the lambda cannot capture the local list
    // and reaches it through this static pointer.
    static QStringList *sink = nullptr;
    QStringList warnings;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { sink->append(message); });
    qApp->setStyleSheet(qss);
    {
        // The inner block destroys the widgets while the handler is still installed, so warnings
        // from their destruction are collected too.
        QMainWindow window;
        window.menuBar()->addMenu("File")->addAction("Open");
        window.addToolBar("Tools")->addAction("Go");
        window.statusBar()->showMessage("ready");
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        auto *muted = new QLabel("muted");
        // Dynamic properties are set before the window is shown, because the sheet's property
        // selectors are evaluated when a widget is polished; a later change would need a new
        // polish.
        muted->setProperty("role", "muted");
        auto *badge = new QLabel("badge");
        badge->setProperty("badge", "success");
        auto *primary = new QPushButton("primary");
        primary->setProperty("role", "primary");
        auto *mono = new QPlainTextEdit;
        mono->setProperty("mode", "mono");
        auto *drop = new QFrame;
        drop->setProperty("role", "dropzone");
        drop->setProperty("drag", "hover");
        auto *table = new QTableWidget(2, 2);
        auto *tabs = new QTabWidget;
        tabs->addTab(new QWidget, "one");
        auto *list = new QListWidget;
        list->setObjectName("prefsNav");
        list->addItem("page");
        auto *combo = new QComboBox;
        combo->addItem("item");
        auto *splitter = new QSplitter;
        splitter->addWidget(new QLineEdit);
        splitter->addWidget(new QCheckBox("check"));
        auto *scroll = new QScrollArea;
        scroll->setWidget(new QLabel("inside"));
        for (QWidget *w : std::initializer_list<QWidget *>{muted, badge, primary, mono, drop, table,
                                                           tabs, list, combo, splitter, scroll})
            layout->addWidget(w);
        // The window takes over the central widget and, through it, the widgets in the layout, so
        // nothing created with new here has to be deleted by hand.
        window.setCentralWidget(central);
        window.show();
        // Declared after its parent, the dialog is destroyed first and removes itself from the
        // window, which therefore does not delete it a second time.
        QDialog dialog(&window);
        dialog.show();
        QApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    // Cleared because the list it points to is local to this call.
    sink = nullptr;
    return warnings;
}

TEST_F(ThemeManagerTest, QtParsesTheSheetOfEitherThemeWithoutComplaint) {
    for (const TokenTable *table : {&LIGHT_TOKENS, &DARK_TOKENS}) {
        const QStringList warnings = polish_warnings(build_qss(token_map(*table)));
        for (const QString &w : warnings)
            EXPECT_FALSE(w.contains("Could not parse")) << qPrintable(w);
    }
    // The check itself sees a broken sheet.
    const QStringList broken = polish_warnings("QLabel { color: ; ");
    EXPECT_TRUE(std::any_of(broken.begin(), broken.end(),
                            [](const QString &w) { return w.contains("Could not parse"); }));
}

TEST_F(ThemeManagerTest, PlainTextEditorsGetAFixedPitchFontInEitherTheme) {
    for (const TokenTable *table : {&LIGHT_TOKENS, &DARK_TOKENS}) {
        qApp->setStyleSheet(build_qss(token_map(*table)));
        QTextEdit mono;
        mono.setProperty("mode", "mono");
        QTextEdit rich;
        rich.setProperty("mode", "");
        // The widgets are never shown, so they have to be polished explicitly before the sheet's
        // font reaches them.
        mono.ensurePolished();
        rich.ensurePolished();
        // QFontInfo describes the font actually found on the system, whereas QFont would only
        // repeat the request.
        const QFontInfo mono_font(mono.font());
        const QFontInfo rich_font(rich.font());
        EXPECT_TRUE(mono_font.fixedPitch()) << qPrintable(mono_font.family());
        EXPECT_FALSE(rich_font.fixedPitch()) << qPrintable(rich_font.family());
    }
}

}  // namespace
