#pragma once

// A large, separate, read-only view of a text: a top-level window whose one editor shows HTML,
// else Markdown, else plain text in the system's fixed-pitch font. Its content is fixed when it
// is built; it does not follow later changes of whatever it was taken from.
//
// GUI thread only.

#include <QString>
#include <QWidget>

class QTextEdit;

namespace ui {

class DocumentPreviewWindow : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString html;
        QString plain_text;
        QString markdown_text;
    };

    // Builds and fills the window (900 x 700 pixels, no parent) without showing it. The first
    // non-empty of `html` and `markdown_text` is shown rendered; when both are empty,
    // `plain_text` is shown as it stands.
    explicit DocumentPreviewWindow(const QString &title, const Content &content = {});

    QTextEdit *preview_edit() const { return preview_edit_; }

private:
    QTextEdit *preview_edit_;
};

}  // namespace ui
