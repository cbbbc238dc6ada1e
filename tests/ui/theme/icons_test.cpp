/*
 * Checks how SVG files become tinted icons and how the results are cached. The fixture points the
 * loader at a temporary folder with one known drawing, and the tests then read pixels and the
 * cache's entry count. The folder override and the cache are shared by the whole process, so both
 * are reset around each fixture test. The last test works without the fixture and goes through the
 * installed icons instead.
 */
#include "base/errors.h"
#include "ui/theme/icons.h"
#include "ui/theme/icons_internal.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "scratch_files.h"

using namespace ui::theme;

namespace {

// Left half painted with currentColor twice (fill and stroke), right half in its own colour.
constexpr const char *TWO_HALVES =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">)"
    R"(<rect x="0" y="0" width="10" height="20" fill="currentColor" stroke="currentColor"/>)"
    R"(<rect x="10" y="0" width="10" height="20" fill="#00ff00"/></svg>)";

class IconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        internal::set_icons_dir(dir_.path());
        // The cache outlives a test, and the counts checked below assume that it starts empty.
        clear_icon_cache();
        write("halves", TWO_HALVES);
    }
    void TearDown() override {
        internal::set_icons_dir({});
        clear_icon_cache();
    }
    void write(const QString &name, const QByteArray &content) {
        test_support::write_file(QDir(dir_.path()).filePath(name + ".svg"), content);
    }
    // Renders the icon at the given size and converts it to plain ARGB, where colours are not
    // premultiplied by alpha, so pixels can be compared with exact colours.
    static QImage image(const QIcon &icon, int size) {
        return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    QTemporaryDir dir_;
};

TEST_F(IconsTest, EveryCurrentColorTakesTheRequestedColourAndOwnColoursStay) {
    const QImage red = image(Icon("halves", 20, "#ff0000"), 20);
    ASSERT_EQ(red.size(), QSize(20, 20));
    // The view box is 20 units wide and the icon 20 pixels, so one unit is one pixel. Column 4
    // lies well inside the left half, and column 15 is clear of the stroke, which reaches half a
    // unit past the edge at 10.
    EXPECT_EQ(red.pixelColor(4, 10), QColor("#ff0000"));
    EXPECT_EQ(red.pixelColor(0, 0), QColor("#ff0000"));  // the stroke, too
    EXPECT_EQ(red.pixelColor(15, 10), QColor("#00ff00"));

    // Without size and colour: 16 × 16 in the fixed default colour.
    const QImage plain = image(Icon("halves"), 16);
    ASSERT_EQ(plain.size(), QSize(16, 16));
    // At 16 pixels the scale is 0.8 and the left half covers columns 0 to 7.
    EXPECT_EQ(plain.pixelColor(3, 8), QColor(QString::fromLatin1(DEFAULT_ICON_COLOR)));
}

TEST_F(IconsTest, TheCacheReadsAFileOncePerNameSizeAndColour) {
    const QIcon first = Icon("halves", 20, "#ff0000");
    // With the file gone, a successful lookup can only come from the cache, and an exception shows
    // that the disk was tried.
    QFile::remove(QDir(dir_.path()).filePath("halves.svg"));
    // Same key: served from the cache although the file is gone.
    EXPECT_EQ(Icon("halves", 20, "#ff0000").cacheKey(), first.cacheKey());
    EXPECT_EQ(internal::icon_cache_size(), 1);
    // Another size, or the colour written in capitals, reads the file again.
    EXPECT_THROW(Icon("halves", 24, "#ff0000"), base::FileNotFoundError);
    // The colour is part of the key as text, so two spellings of the same colour are two entries.
    EXPECT_THROW(Icon("halves", 20, "#FF0000"), base::FileNotFoundError);
    // The failed lookups have left nothing behind in the cache.
    EXPECT_EQ(internal::icon_cache_size(), 1);

    write("halves", TWO_HALVES);
    Icon("halves", 24, "#ff0000");
    // One entry for size 20, kept since the start, and one for size 24.
    EXPECT_EQ(internal::icon_cache_size(), 2);
    clear_icon_cache();
    EXPECT_EQ(internal::icon_cache_size(), 0);
    // Icons already handed out keep their pixels.
    EXPECT_EQ(image(first, 20).pixelColor(4, 10), QColor("#ff0000"));
}

TEST_F(IconsTest, BadFilesFail) {
    EXPECT_THROW(Icon("missing"), base::FileNotFoundError);
    // The byte E9 followed by a space is not valid UTF-8, so the file is rejected while decoding,
    // before any drawing.
    write("latin1", "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- \xe9 --></svg>");
    EXPECT_THROW(Icon("latin1"), base::ValueError);
    EXPECT_EQ(internal::icon_cache_size(), 0);

    // Not an SVG: a transparent icon of the requested size, cached like any other.
    write("garbage", "not an svg at all");
    const QImage empty = image(Icon("garbage", 12), 12);
    EXPECT_EQ(empty.size(), QSize(12, 12));
    EXPECT_EQ(empty.pixelColor(6, 6).alpha(), 0);
    EXPECT_EQ(internal::icon_cache_size(), 1);
}

TEST(InstalledIcons, EveryIconFileRendersInTheRequestedColour) {
    const QDir folder(internal::icons_dir());
    const QStringList files = folder.entryList({"*.svg"}, QDir::Files);
    // Without this check an empty or wrong folder would give an empty list, and the loop would
    // pass without testing anything.
    ASSERT_TRUE(files.contains("file-text.svg")) << qPrintable(folder.path());
    for (const QString &file : files) {
        // Cuts off ".svg", so "file-text.svg" is requested as "file-text".
        const QString name = file.chopped(4);
        const QImage pixels = Icon(name, 48, "#ff0000").pixmap(48, 48).toImage();
        int painted = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const QColor c = pixels.pixelColor(x, y);
                // Edge pixels are partly transparent through antialiasing and their colour may be
                // rounded, so only fully opaque ones are compared.
                if (c.alpha() == 255) {
                    ++painted;
                    EXPECT_EQ(c, QColor("#ff0000")) << qPrintable(name);
                }
            }
        // Catches icons that load but draw nothing: more than 20 of the 2304 pixels must be solid.
        EXPECT_GT(painted, 20) << qPrintable(name);
    }
    clear_icon_cache();
}

}  // namespace
