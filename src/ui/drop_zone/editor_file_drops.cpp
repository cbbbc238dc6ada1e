/*
 * Sits in front of the editor's viewport as an event filter: returning true consumes a drag event,
 * returning false lets the editor handle it as usual.
 */
#include "ui/drop_zone/editor_file_drops.h"

#include "ui/drop_zone/drop_zone.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTextEdit>

namespace ui {

EditorFileDrops::EditorFileDrops(QTextEdit *editor) : QObject(editor) {
    editor->viewport()->installEventFilter(this);
}

bool EditorFileDrops::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    // Moves are answered like the entry, since the viewport would otherwise judge each move by the
    // editor's own rules.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (dropped_local_paths(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = dropped_local_paths(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->acceptProposedAction();
        emit files_dropped(paths);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace ui
