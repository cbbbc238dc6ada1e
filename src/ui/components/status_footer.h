#pragma once

// The one-line footer of the main window's status bar: the current session on the left, the NER
// language on the right. Object name "statusFooter"; both texts carry `role` = "muted".

#include <QWidget>

class QLabel;

namespace ui::components {

class StatusFooter : public QWidget {
    Q_OBJECT
public:
    explicit StatusFooter(QWidget *parent = nullptr);

    // The catalogue text "status.session" filled with `id`, `count` and an empty `excluded`.
    void set_session(const QString &session_id, int mapping_count);
    // "NER " and the code in upper case, then " · " and `engine` when it is not empty.
    void set_ner_lang(const QString &lang_code, const QString &engine = {});

    QString session_text() const;
    QString ner_text() const;

private:
    QLabel *session_lbl_;
    QLabel *ner_lbl_;
};

}  // namespace ui::components
