#pragma once

// A framed drop target for files and text with a centred hint. It highlights while a usable drag
// is over it and reports a drop as existing local paths or, failing that, as text; it never reads
// or filters what was dropped.

#include <QFrame>
#include <QStringList>

class QLabel;
class QMimeData;

namespace ui {

// The dragged URLs that name existing local files or folders, in their order.
QStringList dropped_local_paths(const QMimeData *data);

class DropZone : public QFrame {
    Q_OBJECT
public:
    explicit DropZone(const QString &placeholder_text, QWidget *parent = nullptr);

    void set_placeholder(const QString &text);
    // "hover" or "idle", the property the style sheet selects on.
    QString drag_state() const;

signals:
    // Existing local files and folders, in the order of the dragged URLs.
    void files_dropped(const QStringList &paths);
    void text_dropped(const QString &text);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void _set_drag_state(bool hovering);

    QLabel *label_;
};

}  // namespace ui
