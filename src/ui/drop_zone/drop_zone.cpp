/*
 * A drag is judged twice. On entry the mere presence of URLs or text is enough to accept it and
 * switch the frame to its hover look; on release the stricter dropped_local_paths decides between
 * files_dropped and text_dropped. Leaving and dropping both return the `drag` property to idle.
 */
#include "ui/drop_zone/drop_zone.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

QStringList dropped_local_paths(const QMimeData *data) {
    QStringList paths;
    if (!data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // Web addresses and paths that do not exist are skipped, so three URLs with one such entry
        // give two paths.
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            paths.append(url.toLocalFile());
    }
    return paths;
}

DropZone::DropZone(const QString &placeholder_text, QWidget *parent) : QFrame(parent) {
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(120);
    setProperty("role", QStringLiteral("dropzone"));
    setProperty("drag", QStringLiteral("idle"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    label_ = new QLabel(placeholder_text);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(label_);
}

void DropZone::set_placeholder(const QString &text) { label_->setText(text); }

QString DropZone::drag_state() const { return property("drag").toString(); }

void DropZone::_set_drag_state(bool hovering) {
    setProperty("drag", hovering ? QStringLiteral("hover") : QStringLiteral("idle"));
    // Qt does not re-evaluate style sheet selectors when a dynamic property changes; without
    // unpolish and polish the frame would keep its previous look.
    style()->unpolish(this);
    style()->polish(this);
}

void DropZone::dragEnterEvent(QDragEnterEvent *event) {
    const QMimeData *data = event->mimeData();
    if (data->hasUrls() || data->hasText()) {
        event->acceptProposedAction();
        _set_drag_state(true);
    }
}

void DropZone::dragLeaveEvent(QDragLeaveEvent *event) {
    _set_drag_state(false);
    QFrame::dragLeaveEvent(event);
}

void DropZone::dropEvent(QDropEvent *event) {
    _set_drag_state(false);
    const QMimeData *data = event->mimeData();
    const QStringList paths = dropped_local_paths(data);
    if (!paths.isEmpty()) {
        emit files_dropped(paths);
        event->acceptProposedAction();
        return;
    }
    // Reached when no URL named an existing local path, for example a dragged web link that also
    // carries text.
    if (data->hasText()) {
        emit text_dropped(data->text());
        event->acceptProposedAction();
    }
}

}  // namespace ui
