// Files dropped on the input editor or the answer editor load as a drop on their drop zone
// would; text dropped on them is inserted as before.

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

// Sends complete drags to the input and answer editors and checks whether a drop loads a file or
// inserts its text. The loader stubs note that they were called and return fixed texts, so an
// editor's content tells which way the drop went. An existing local file goes to the loader, a
// different one for each editor; plain text and a file that is gone end up as inserted text.
class EditorDropTest : public WindowTest {};

// A whole drag over the editor's viewport, as the platform delivers it.
void drag_and_drop(QTextEdit *editor, const QMimeData &data) {
    // A scroll area such as QTextEdit receives drag events on its viewport, so events sent to the
    // editor itself would take another path.
    QWidget *target = editor->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

TEST_F(EditorDropTest, AFileDroppedOnEitherEditorLoadsAsOnItsDropZone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lettera.txt");
    // An empty file is enough: it only has to exist, since the stubs supply the content.
    QFile(path).open(QIODevice::WriteOnly);
    QStringList loaded;
    services_.load_document = [&](const QString &file) {
        loaded.append(file);
        return core::documents::readers::LoadedDocument("Testo della lettera", "", "", "txt", file,
                                                        false, {});
    };
    services_.read_document = [&](const QString &file) {
        loaded.append(file);
        return QStringLiteral("Risposta letta");
    };
    MainWindow &w = window();
    w.show();
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(path)});
    file.setText(QUrl::fromLocalFile(path).toString());  // as file managers add it

    auto *input = child<QTextEdit>("input_edit");
    drag_and_drop(input, file);
    EXPECT_EQ(input->toPlainText(), "Testo della lettera");
    EXPECT_EQ(w.input_source_kind(), "document");

    auto *answer = child<QTextEdit>("response_edit");
    drag_and_drop(answer, file);
    EXPECT_EQ(answer->toPlainText(), "Risposta letta");
    // One load for each drop, the input editor's first, with no second read.
    EXPECT_EQ(loaded, QStringList({path, path}));
}

TEST_F(EditorDropTest, TextAndMissingFilesDroppedOnAnEditorAreInsertedAsText) {
    QTemporaryDir dir;
    bool read = false;
    services_.load_document = [&](const QString &file) {
        read = true;
        return core::documents::readers::LoadedDocument("", "", "", "txt", file, false, {});
    };
    MainWindow &w = window();
    w.show();
    QMimeData text;
    text.setText("Mario Rossi");
    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(dir.filePath("gone.txt"))});
    missing.setText("gone.txt");
    auto *input = child<QTextEdit>("input_edit");
    // Pointers, because QMimeData is a QObject and cannot be copied.
    for (const QMimeData *data : {&text, &missing}) {
        // Emptied each round, so the comparison sees just the text of this drop.
        input->clear();
        drag_and_drop(input, *data);
        EXPECT_EQ(input->toPlainText(), data->text());
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(w.input_source_kind(), "text");
}

}  // namespace
}  // namespace ui::testing
