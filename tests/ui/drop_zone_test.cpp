// The drop zone: which drags it takes, its hover state, and what a drop reports.

#include "ui/drop_zone/drop_zone.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace ui {
namespace {

// Sends synthetic drag events straight to a DropZone and checks what it accepts, which hover state
// it shows and which signal it emits. One helper performs the enter and the drop, checks the state
// after each, and returns the outcome in this struct, where each entry of files or texts is the
// argument list of one emission. The tests then compare those entries: local paths that exist win,
// else the text form is reported, and an image with neither is refused. Events go through
// sendEvent, so no real mouse is needed.
struct Drop {
    bool entered;    // the drag enter was accepted
    bool accepted;   // the drop was accepted
    QList<QVariantList> files;
    QList<QVariantList> texts;
};

// The drop is sent even when the enter was refused, so a refusal has to hold for both events.
Drop drag_and_drop(DropZone &zone, const QMimeData &data) {
    QSignalSpy files(&zone, &DropZone::files_dropped);
    QSignalSpy texts(&zone, &DropZone::text_dropped);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&zone, &enter);
    const bool entered = enter.isAccepted();
    EXPECT_EQ(zone.drag_state(), entered ? "hover" : "idle");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts from refused, so a true result can only come from the handling of the event.
    drop.setAccepted(false);
    QCoreApplication::sendEvent(&zone, &drop);
    EXPECT_EQ(zone.drag_state(), "idle");
    // Copies the recorded emissions out, since the spies end with this call.
    return {entered, drop.isAccepted(), files, texts};
}

TEST(DropZoneTest, BuiltWithItsPropertiesAndHint) {
    DropZone zone("Drop here");
    EXPECT_TRUE(zone.acceptDrops());
    EXPECT_EQ(zone.minimumHeight(), 120);
    EXPECT_EQ(zone.property("role").toString(), "dropzone");
    EXPECT_EQ(zone.drag_state(), "idle");
    zone.set_placeholder("Other hint");
    EXPECT_EQ(zone.property("role").toString(), "dropzone");
    EXPECT_EQ(zone.drag_state(), "idle");
}

TEST(DropZoneTest, DropsReportExistingFilesElseText) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.txt");
    QFile(file).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath("gone.txt");
    DropZone zone("Drop here");

    QMimeData files_and_text;
    // Four URLs give three paths: the missing one is left out, the directory counts as existing,
    // and the repeated file stays twice, in the order given.
    files_and_text.setUrls({QUrl::fromLocalFile(missing), QUrl::fromLocalFile(file),
                            QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(file)});
    files_and_text.setText("some text");
    Drop drop = drag_and_drop(zone, files_and_text);
    ASSERT_EQ(drop.files.size(), 1);
    EXPECT_EQ(drop.files[0][0].toStringList(), (QStringList{file, dir.path(), file}));
    EXPECT_TRUE(drop.texts.isEmpty());
    EXPECT_TRUE(drop.accepted);

    QMimeData link;  // a web link: remote URL with a text form
    link.setUrls({QUrl("https://example.org/page")});
    link.setText("https://example.org/page");
    drop = drag_and_drop(zone, link);
    EXPECT_TRUE(drop.entered);
    EXPECT_TRUE(drop.files.isEmpty());
    ASSERT_EQ(drop.texts.size(), 1);
    EXPECT_EQ(drop.texts[0][0].toString(), "https://example.org/page");

    // Only files that no longer exist: Qt gives URL data a text form, the URLs themselves.
    QMimeData only_missing;
    only_missing.setUrls({QUrl::fromLocalFile(missing)});
    drop = drag_and_drop(zone, only_missing);
    EXPECT_TRUE(drop.entered);
    EXPECT_TRUE(drop.files.isEmpty());
    ASSERT_EQ(drop.texts.size(), 1);
    EXPECT_EQ(drop.texts[0][0].toString(), only_missing.text());

    QMimeData image;
    // An image has neither URLs nor text, so both the enter and the drop must be turned down.
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    drop = drag_and_drop(zone, image);
    EXPECT_FALSE(drop.entered);
    EXPECT_FALSE(drop.accepted);
}

TEST(DropZoneTest, LeavingTheZoneEndsTheHover) {
    DropZone zone("Drop here");
    QMimeData text;
    text.setText("x");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // No drop follows, so only the leave event can end the hover.
    QCoreApplication::sendEvent(&zone, &enter);
    EXPECT_EQ(zone.drag_state(), "hover");
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&zone, &leave);
    EXPECT_EQ(zone.drag_state(), "idle");
}

}  // namespace
}  // namespace ui
