#pragma once

// The protocol of a page of the preferences dialog: it reads its stored values when it is built
// and, on OK, stages what it wants stored.

#include <QWidget>

class QFormLayout;
class QVBoxLayout;

namespace ui {

class PreferencesStage;

class PreferencesPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Puts the stored values into the controls.
    virtual void load() = 0;
    // Stages the page's values; false refuses them, after the page told the user why. Writes
    // nothing itself.
    virtual bool save(PreferencesStage &stage) = 0;

protected:
    // The page's content area: a frameless scroll area filling the page, holding `body`, whose
    // vertical `layout` has `margin` on every side.
    struct ScrollableBody {
        QWidget *body;
        QVBoxLayout *layout;
    };
    ScrollableBody make_scrollable_body(int margin);
    // Sets each label of `form` level with the first line of its field. QFormLayout keeps a
    // label near the top of a taller row, a few pixels above the text of a styled combo box or
    // line edit; a label exactly as tall as that line shows its text in the line's middle. Call
    // once the rows are added.
    static void level_form_labels(QFormLayout *form);
};

}  // namespace ui
