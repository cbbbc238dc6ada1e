/*
 * Checks the start-up window and its helpers, from the size arithmetic to the pixels it paints,
 * the version it shows and the icon it loads. The first two tests call pure geometry functions.
 * The fixture tests work on process-wide state: the application's settings, the text catalogue,
 * the resources folder and two environment variables. They set that state first and build the
 * splash afterwards, because its picture, size and tagline are fixed by the time the constructor
 * returns. The fixture then puts the settings, folder and variables back so that the next test
 * starts from the installed resources.
 */
#include "base/paths.h"
#include "config/settings_keys.h"
#include "core/i18n.h"
#include "ui/splash/app_icon.h"
#include "ui/splash/splash_internal.h"
#include "ui/splash/startup_splash.h"

#include <QDir>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ui::splash;
namespace keys = config::settings_keys;

namespace {

TEST(SplashSize, FollowsThePictureWithinTheBounds) {
    struct Case {
        QSize picture, window;
    };
    // Width is brought into 520 to 760 first, then height into 280 to 420, and the height bound
    // wins. 1600x400 at width 760 would be 190 high, so it grows to 1120x280; 500x1000 shrinks to
    // 210x420. 1920x1080 would be 427.5 high at width 760, so height 420 gives 746.67, cut to 746.
    // A null size gets the fixed 620x340.
    for (const Case &c : {Case{{1000, 500}, {760, 380}}, Case{{400, 300}, {520, 390}},
                          Case{{1920, 1080}, {746, 420}}, Case{{1600, 400}, {1120, 280}},
                          Case{{500, 1000}, {210, 420}}, Case{{}, {620, 340}}})
        EXPECT_EQ(internal::splash_size_for(c.picture), c.window) << c.picture.width();
}

TEST(SplashPaint, ThePictureCoversTheWidgetCentred) {
    // The larger of the two scales is used: 701/1000 is 0.701 and 400/500 is 0.8, so the picture
    // becomes 800x400. The surplus of 99 is split as -49.5 on the left, which must land on -50,
    // not -49.
    EXPECT_EQ(internal::cover_rect({701, 400}, {1000, 500}), QRect(-50, 0, 800, 400));
    EXPECT_EQ(internal::cover_rect({760, 380}, {1000, 500}), QRect(0, 0, 760, 380));
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops the first-start flag as well, so a splash built without further setup shows the
        // first-run tagline.
        QSettings().clear();
        core::init_i18n("en", QDir(base::app_dir()).filePath("locales"));
    }
    void TearDown() override {
        // An empty argument removes the override, and resources_dir() then gives the installed
        // folder again.
        internal::set_resources_dir({});
        QSettings().clear();
        qunsetenv("VELMORA_VERSION");
        qunsetenv("APP_VERSION");
    }
    // Copies the named files from the current resources folder into dir_ and then makes dir_ the
    // resources folder. The override must be off when this is called: with dir_ already active,
    // source and target would be the same file and QFile::copy, which does not overwrite, would
    // fail. Files from earlier calls in the same test stay in dir_.
    void use_resources(const QStringList &copies) {
        const QDir installed(internal::resources_dir());
        for (const QString &name : copies)
            ASSERT_TRUE(QFile::copy(installed.filePath(name), QDir(dir_.path()).filePath(name)));
        internal::set_resources_dir(dir_.path());
    }
    QTemporaryDir dir_;
};

TEST_F(SplashTest, WindowTextsAndLayout) {
    StartupSplash splash("1.2.3");
    EXPECT_EQ(splash.windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::SplashScreen),
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen);
    EXPECT_FALSE(splash.testAttribute(Qt::WA_TranslucentBackground));
    // The splash lives on the stack here, so a window that deleted itself on closing would be
    // destroyed twice.
    EXPECT_FALSE(splash.testAttribute(Qt::WA_DeleteOnClose));
    // Equal minimum and maximum mean that the user cannot resize the window.
    EXPECT_EQ(splash.minimumSize(), splash.maximumSize());
    EXPECT_FALSE(splash.background().isNull());
    EXPECT_EQ(splash.size(), internal::splash_size_for(splash.background().size()));
    EXPECT_FALSE(splash.windowIcon().isNull());

    auto *layout = qobject_cast<QVBoxLayout *>(splash.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(18, 16, 18, 24));
    EXPECT_EQ(layout->spacing(), 6);
    // Must hold before the items are inspected, since itemAt() returns null past the end and the
    // next lines dereference it.
    ASSERT_EQ(layout->count(), 4);
    EXPECT_NE(layout->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(layout->itemAt(1)->widget(), splash.title_label());
    EXPECT_EQ(layout->itemAt(3)->widget(), splash.tagline_label());
    EXPECT_EQ(splash.title_label()->text(), "Velmora");
    EXPECT_EQ(splash.version_label()->text(), "v1.2.3");
    EXPECT_TRUE(splash.tagline_label()->wordWrap());
    auto *shadow =
        qobject_cast<QGraphicsDropShadowEffect *>(splash.title_label()->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->blurRadius(), 12.0);
    EXPECT_EQ(shadow->offset(), QPointF(0.0, 1.5));
    EXPECT_EQ(shadow->color(), QColor(2, 8, 18, 220));

    splash.show();
    splash.finish();
    EXPECT_FALSE(splash.isVisible());
}

TEST_F(SplashTest, FirstRunTaglineThenOneOfFive) {
    // Without any catalogue text, the built-in Italian one.
    QTemporaryDir empty;
    core::init_i18n("en", empty.path());
    EXPECT_EQ(StartupSplash("dev").tagline_label()->text(),
              "Primo avvio: configurazione del sistema in corso (potrebbe richiedere 1-2 "
              "minuti)...");
    // Loading a catalogue again replaces the texts at once, but a splash keeps the tagline it was
    // built with, hence a new one for each check.
    core::init_i18n("en", QDir(base::app_dir()).filePath("locales"));
    EXPECT_EQ(StartupSplash("dev").tagline_label()->text(),
              "First start: setting up the system (this may take 1-2 minutes)...");
    QSettings().setValue(keys::FIRST_ML_LOAD_DONE.name(), true);
    const QStringList later{
        "Everything stays on your computer: no data leaves your device.",
        "Works offline too: detection and anonymization run locally.",
        "Privacy by design, in line with the GDPR.",
        "Plausible aliases: readable texts, protected personal data.",
        "Anonymize your documents before sharing them with an AI assistant."};
    // The choice among the five is left open: each new splash must show one of them, but the loop
    // does not require that all of them turn up.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(later.contains(StartupSplash("dev").tagline_label()->text()));
}

TEST_F(SplashTest, WithoutPictureTheWindowIsSmallAndBlack) {
    // dir_ is still empty at this point, so neither a picture nor an icon can be found.
    internal::set_resources_dir(dir_.path());
    StartupSplash splash("dev");
    EXPECT_TRUE(splash.background().isNull());
    EXPECT_EQ(splash.size(), QSize(620, 340));
    EXPECT_TRUE(splash.windowIcon().isNull() ||
                splash.windowIcon().cacheKey() == QIcon().cacheKey());
    const QImage pixels = splash.grab().toImage();
    // The comparison with pure black is exact, so even a faint shade of #030A14 near the bottom
    // edge would be noticed.
    EXPECT_EQ(pixels.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(pixels.pixelColor(5, 330), QColor(Qt::black));  // no gradient
}

TEST_F(SplashTest, WithThePictureTheBottomIsShaded) {
    StartupSplash splash("dev");
    const QImage pixels = splash.grab().toImage();
    // Rebuilds the unshaded picture at window size as the reference. Ignoring the aspect ratio is
    // harmless because the window size was derived from this picture and differs from its ratio by
    // rounding at most.
    const QImage picture =
        splash.background().toImage().scaled(splash.size(), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
    // Alpha 0 at the top, 180 at the bottom of #030A14 over the picture.
    EXPECT_NEAR(pixels.pixelColor(2, 1).lightness(), picture.pixelColor(2, 1).lightness(), 6);
    // Alpha 180 of 255 leaves about 29% of the picture. A grey of 200 ends near 67: 59 from the
    // picture and 8 from the shade itself. The limit for it is 200 / 2 + 8 = 108, so a missing
    // gradient fails clearly while rounding does not.
    EXPECT_LT(pixels.pixelColor(2, splash.height() - 1).lightness(),
              picture.pixelColor(2, splash.height() - 1).lightness() / 2 + 8);
}

TEST_F(SplashTest, VersionFromTheEnvironment) {
    // Holds as long as neither variable supplies a version, which is why TearDown unsets both.
    EXPECT_EQ(_app_version_from_env(), "dev");
    qputenv("VELMORA_VERSION", "");
    qputenv("APP_VERSION", "1.2.3");
    EXPECT_EQ(_app_version_from_env(), "1.2.3");
    // APP_VERSION is still 1.2.3 here, so this shows which variable has priority, and that the
    // surrounding spaces are kept all the way to the label.
    qputenv("VELMORA_VERSION", " 2.0 ");
    EXPECT_EQ(_app_version_from_env(), " 2.0 ");
    EXPECT_EQ(_create_startup_splash()->version_label()->text(), "v 2.0 ");
}

TEST_F(SplashTest, AppIconFromEitherFile) {
    internal::set_resources_dir(dir_.path());
    EXPECT_TRUE(_load_app_icon().isNull());
    EXPECT_FALSE(_resolve_app_icon_path().has_value());

    // Back to the installed folder first, because use_resources() copies from whichever folder is
    // active.
    internal::set_resources_dir({});
    use_resources({"icon.png"});
    const QIcon png_only = _load_app_icon();
    ASSERT_FALSE(png_only.isNull());
    QList<int> sizes;
    for (const QSize &s : png_only.availableSizes())
        sizes << s.width();
    // The sizes are compared as an ordered list, so both the set and the ascending order matter.
    EXPECT_EQ(sizes, QList<int>({16, 20, 24, 32, 40, 48, 64, 96, 128, 256}));
    EXPECT_EQ(_resolve_app_icon_path(), QDir(dir_.path()).filePath("icon.png"));

    internal::set_resources_dir({});
    // icon.png is still in dir_ from the step before, so both files are present now and the .ico
    // is the one whose path is reported.
    use_resources({"icon.ico"});
    EXPECT_EQ(_resolve_app_icon_path(), QDir(dir_.path()).filePath("icon.ico"));
    const QIcon both = _load_app_icon();
    EXPECT_GT(both.availableSizes().size(), 10);  // the .ico's entries and the ten PNG sizes
    // QIcon does not scale a pixmap up, so a full 256x256 result means an entry of that size
    // exists.
    EXPECT_EQ(both.pixmap(256, 256).size(), QSize(256, 256));
}

// dir_ is new for each test, so the PNG copied by the previous test is not there to help.
TEST_F(SplashTest, AppIconFromTheIcoAlone) {
    internal::set_resources_dir({});
    use_resources({"icon.ico"});
    const QIcon ico = _load_app_icon();
    ASSERT_FALSE(ico.isNull());
    EXPECT_TRUE(ico.availableSizes().contains(QSize(32, 32)));
}

}  // namespace
