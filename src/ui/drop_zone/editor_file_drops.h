#pragma once

// Files dropped on a text editor that sits beside a drop zone are handed on as files, as a drop
// on the zone would be, instead of being pasted as their file:// addresses; text drops keep the
// editor's own handling.

#include <QObject>
#include <QStringList>

class QTextEdit;

namespace ui {

class EditorFileDrops : public QObject {
    Q_OBJECT
public:
    // Watches the editor's viewport, which receives its drag and drop events; owned by the editor.
    explicit EditorFileDrops(QTextEdit *editor);

signals:
    // Existing local files and folders, in the order of the dragged URLs.
    void files_dropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace ui
