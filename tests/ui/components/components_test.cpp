/*
 * Checks the shared widgets by walking their layouts item by item, so the order, spacing, object
 * names and style properties are all part of what is tested. Most tests build a widget and look at
 * it without showing it. The application's style sheet, the icon cache and the text catalogue are
 * global to the process, so the tests that change them reset them for those that follow.
 */
#include "ui/components/components.h"
#include "base/errors.h"
#include "base/paths.h"
#include "core/i18n.h"
#include "expect_error.h"
#include "ui/theme/icons.h"
#include "ui/theme/qss_template.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ui::components;

namespace {

// Spacers and nested layouts have no widget, and qobject_cast passes the null on, so they give an
// empty string like any widget that is not a label. The item itself must exist: check the layout's
// count first.
QString text_of(QLayoutItem *item) {
    auto *label = qobject_cast<QLabel *>(item->widget());
    return label ? label->text() : QString();
}

// The title is empty here and still gets its label, whereas a missing subtitle adds nothing: the
// count is 2, not 3.
TEST(EmptyState, TitleAloneGivesIconAndTitleOnly) {
    EmptyState state("file-text", "");
    auto *outer = qobject_cast<QVBoxLayout *>(state.layout());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->alignment(), Qt::AlignCenter);
    EXPECT_EQ(outer->spacing(), 12);
    EXPECT_EQ(outer->contentsMargins(), QMargins(32, 32, 32, 32));
    ASSERT_EQ(outer->count(), 2);
    auto *icon = qobject_cast<QLabel *>(outer->itemAt(0)->widget());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->objectName(), "emptyStateIcon");
    EXPECT_EQ(icon->size(), QSize(56, 56));
    EXPECT_EQ(outer->itemAt(0)->alignment(), Qt::AlignHCenter);
    EXPECT_EQ(icon->pixmap().size(), QSize(24, 24));
    EXPECT_EQ(outer->itemAt(1)->widget()->objectName(), "emptyStateTitle");
    EXPECT_TRUE(state.objectName().isEmpty());
    // An empty step list is no step list.
    EXPECT_EQ(EmptyState("file-text", "t", "", {}).layout()->count(), 2);
}

TEST(EmptyState, SubtitleAndStepsFollowInOrder) {
    // The subtitle is a single space and one step is empty on purpose: only a truly empty subtitle
    // is left out, and an empty step keeps its card and its number.
    EmptyState state("file-text", "Title", " ", {"Open", "", "Share"});
    auto *outer = state.layout();
    ASSERT_EQ(outer->count(), 4);
    auto *sub = qobject_cast<QLabel *>(outer->itemAt(2)->widget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->text(), " ");
    EXPECT_EQ(sub->property("role").toString(), "muted");
    EXPECT_TRUE(sub->wordWrap());

    auto *row = qobject_cast<QHBoxLayout *>(outer->itemAt(3)->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->spacing(), 6);
    // Three cards with an arrow between neighbours: 3 + 2 = 5 items.
    ASSERT_EQ(row->count(), 5);
    QStringList sequence;
    for (int i = 0; i < row->count(); ++i) {
        QWidget *w = row->itemAt(i)->widget();
        // QLabel derives from QFrame, so arrows must be sorted out before the cast to QFrame,
        // which would accept them as cards too.
        if (auto *arrow = qobject_cast<QLabel *>(w)) {
            EXPECT_EQ(arrow->property("role").toString(), "muted");
            sequence << arrow->text();
            continue;
        }
        auto *card = qobject_cast<QFrame *>(w);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->objectName(), "emptyStateStep");
        // Equal minimum and maximum fix the width, whatever the length of the step's text.
        EXPECT_EQ(card->minimumWidth(), 140);
        EXPECT_EQ(card->maximumWidth(), 140);
        EXPECT_EQ(card->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        ASSERT_EQ(card->layout()->count(), 2);
        EXPECT_EQ(card->layout()->itemAt(0)->widget()->objectName(), "emptyStateStepNum");
        EXPECT_EQ(card->layout()->itemAt(1)->widget()->property("role").toString(), "muted");
        // A card is noted as "number:text", so the one string list below checks the numbering, the
        // texts and the places of the arrows together.
        sequence << text_of(card->layout()->itemAt(0)) + ":" + text_of(card->layout()->itemAt(1));
    }
    EXPECT_EQ(sequence, QStringList({"1:Open", "\u2192", "2:", "\u2192", "3:Share"}));

    EmptyState one("file-text", "Title", "", {"Only"});
    // Without a subtitle the row of steps moves up to index 2, right after the title; a single
    // step has no arrow.
    auto *single = one.layout()->itemAt(2)->layout();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->count(), 1);
}

// The colours of the fully opaque pixels of the icon label's pixmap.
QSet<QRgb> opaque_colours(const QLabel *icon) {
    // ARGB32 is not premultiplied, so colours compare directly with the theme's. Smoothed edge
    // pixels are partly transparent and are skipped, since their rounded colours could differ
    // slightly.
    const QImage image = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y));
    return colours;
}

TEST(EmptyState, TheIconTakesTheAccentOfTheInstalledTheme) {
    using namespace ui::theme;
    qApp->setStyleSheet(build_qss(token_map(LIGHT_TOKENS)));
    EmptyState state("file-text", "Title");
    auto *icon = state.findChild<QLabel *>("emptyStateIcon");
    ASSERT_NE(icon, nullptr);
    // A set of exactly one colour also proves that no pixel kept the colour of the icon's source
    // or of another theme.
    EXPECT_EQ(opaque_colours(icon), QSet<QRgb>({QColor("#4f46e5").rgb()}));

    // The same widget stays alive across the change of theme: its icon has to be redrawn, not just
    // be right at construction.
    qApp->setStyleSheet(build_qss(token_map(DARK_TOKENS)));
    // Lets the events posted by the style change reach the widget before its pixmap is read.
    QApplication::processEvents();
    EXPECT_EQ(icon->pixmap().size(), QSize(24, 24));
    EXPECT_EQ(opaque_colours(icon), QSet<QRgb>({QColor("#818cf8").rgb()}));
    qApp->setStyleSheet({});
    ui::theme::clear_icon_cache();
}

TEST(EmptyState, AMissingIconFails) {
    EXPECT_THROW(EmptyState("no-such-icon", "Title"), base::FileNotFoundError);
}

// SessionTextComesFromTheCatalogue leaves the catalogue loaded from a temporary folder. TearDown
// runs even after a failed ASSERT, so later tests get the real English texts back.
class StatusFooterTest : public ::testing::Test {
protected:
    void TearDown() override { core::init_i18n("en", QDir(base::app_dir()).filePath("locales")); }
};

TEST_F(StatusFooterTest, StartsWithDashesAndPlacesTheTextsAtBothEnds) {
    StatusFooter footer;
    EXPECT_EQ(footer.objectName(), "statusFooter");
    EXPECT_EQ(footer.session_text(), "\u2014");
    EXPECT_EQ(footer.ner_text(), "NER \u2014");
    auto *layout = qobject_cast<QHBoxLayout *>(footer.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(8, 0, 8, 0));
    EXPECT_EQ(layout->spacing(), 16);
    ASSERT_EQ(layout->count(), 3);
    EXPECT_EQ(text_of(layout->itemAt(0)), "\u2014");
    EXPECT_NE(layout->itemAt(1)->spacerItem(), nullptr);
    // The spacer alone stretches, which pushes the two labels to opposite ends.
    EXPECT_EQ(layout->stretch(1), 1);
    EXPECT_EQ(text_of(layout->itemAt(2)), "NER \u2014");
    for (int i : {0, 2})
        EXPECT_EQ(layout->itemAt(i)->widget()->property("role").toString(), "muted");
}

TEST_F(StatusFooterTest, NerLanguageTexts) {
    StatusFooter footer;
    struct Case {
        const char *code, *engine, *shown;
    };
    // An empty engine drops the separator along with the name, and an empty code still leaves the
    // space after "NER".
    for (const Case &c : {Case{"it", "", "NER IT"}, Case{"it", "trf (HF)", "NER IT \u00b7 trf (HF)"},
                          Case{"", "", "NER "}}) {
        footer.set_ner_lang(c.code, c.engine);
        EXPECT_EQ(footer.ner_text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(StatusFooterTest, SessionTextComesFromTheCatalogue) {
    StatusFooter footer;
    core::init_i18n("en", QDir(base::app_dir()).filePath("locales"));
    footer.set_session("A1B2C3D4", 7);
    EXPECT_EQ(footer.session_text(), "Session A1B2C3D4 \u00b7 7 mappings");

    QTemporaryDir dir;
    // ASSERT_TRUE needs a function returning void and leaves only this lambda. The file is closed
    // when the lambda ends, so its text is on disk before init_i18n() reads it.
    auto write = [&](const char *name, const QByteArray &json) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    };
    write("en.json", R"({"other": "x"})");
    // {excluded} is a placeholder that set_session(id, count) has no argument for; it must come
    // out empty rather than stay in the text, hence "S 42 [] 0".
    write("it.json", R"({"status.session": "S {id} [{excluded}] {count}"})");
    core::init_i18n("it", dir.path());
    footer.set_session("42", 0);
    EXPECT_EQ(footer.session_text(), "S 42 [] 0");
    core::init_i18n("en", dir.path());
    footer.set_session("42", 0);
    // This en.json has no such key, so the key itself is shown.
    EXPECT_EQ(footer.session_text(), "status.session");
}

TEST(Badge, UpperCasesItsTextAndCarriesItsVariant) {
    Badge plain("new");
    EXPECT_EQ(plain.text(), "NEW");
    EXPECT_EQ(plain.variant(), "muted");
    EXPECT_EQ(plain.property("badge").toString(), "muted");
    EXPECT_EQ(plain.property("variant").toString(), "muted");
    EXPECT_EQ(plain.alignment(), Qt::AlignCenter);

    // The sharp s has no single capital in Unicode's standard upper-casing: it becomes "SS", and
    // six letters turn into seven.
    Badge street("straße", "success");
    EXPECT_EQ(street.text(), "STRASSE");
    EXPECT_EQ(street.property("badge").toString(), "success");
    EXPECT_EQ(Badge("", "info").property("badge").toString(), "info");
}

TEST(Badge, UnknownVariantsAreRejected) {
    EXPECT_EQ(test_support::error_message<base::ValueError>([&] { Badge("x", "primary"); }),
              "Invalid badge variant: 'primary'. Must be one of ('success', "
              "'warning', 'danger', 'info', 'muted')");
    // Variant names are case-sensitive: "success" is accepted, "Success" is not.
    EXPECT_THROW(Badge("x", "Success"), base::ValueError);
}

TEST(Card, WithoutHeaderOnlyTheBody) {
    // Without a header there is no place for the right widget, so the card must leave it alone. It
    // lives on the stack, and the card is destroyed first: a card that had become its parent would
    // delete it.
    QPushButton stray("stray");
    Card card(std::nullopt, &stray);
    EXPECT_EQ(card.objectName(), "card");
    auto *outer = qobject_cast<QVBoxLayout *>(card.layout());
    ASSERT_EQ(outer->count(), 1);
    EXPECT_EQ(outer->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(outer->spacing(), 0);
    // body_layout() belongs to an inner body widget, not to the card's own layout, so content
    // added to it never mixes with the header.
    EXPECT_EQ(outer->itemAt(0)->widget()->layout(), card.body_layout());
    EXPECT_EQ(stray.parent(), nullptr);
}

TEST(Card, HeaderRowHoldsTitleStretchAndRightWidget) {
    // Allocated with new because the header becomes its parent and deletes it along with the card.
    auto *right = new QPushButton("Go");
    Card card("Findings", right);
    auto *outer = card.layout();
    ASSERT_EQ(outer->count(), 3);
    QWidget *header = outer->itemAt(0)->widget();
    EXPECT_EQ(header->objectName(), "cardHeader");
    auto *row = qobject_cast<QHBoxLayout *>(header->layout());
    EXPECT_EQ(row->contentsMargins(), QMargins(12, 8, 12, 8));
    ASSERT_EQ(row->count(), 3);
    EXPECT_EQ(text_of(row->itemAt(0)), "FINDINGS");
    EXPECT_EQ(row->itemAt(0)->widget()->property("role").toString(), "panel-header");
    EXPECT_NE(row->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(2)->widget(), right);
    EXPECT_EQ(right->parent(), header);
    auto *sep = qobject_cast<QFrame *>(outer->itemAt(1)->widget());
    ASSERT_NE(sep, nullptr);
    EXPECT_EQ(sep->frameShape(), QFrame::HLine);
    EXPECT_EQ(sep->frameShadow(), QFrame::Plain);
    EXPECT_EQ(qobject_cast<QBoxLayout *>(outer)->stretch(2), 1);

    // The body takes the height the header leaves.
    card.body_layout()->addWidget(new QLabel("content"));
    card.resize(300, 400);
    // Showing the card activates its layouts; until then the children's geometry isn't settled.
    card.show();
    QWidget *body = outer->itemAt(2)->widget();
    // QRect::bottom() is the last row inside the rectangle, 399 for a height of 400. The body
    // therefore starts one row below the separator's bottom, with no gap or overlap.
    EXPECT_EQ(body->geometry().bottom(), card.rect().bottom());
    EXPECT_EQ(body->geometry().top(), sep->geometry().bottom() + 1);

    // An empty title is not the same as std::nullopt: the header and the separator are still
    // there, so the count is 3 instead of 1.
    Card empty_title("");
    ASSERT_EQ(empty_title.layout()->count(), 3);
    EXPECT_EQ(text_of(empty_title.layout()->itemAt(0)->widget()->layout()->itemAt(0)), "");
}

}  // namespace
