/*
 * Puts message boxes, file dialogs and text input behind one replaceable object that callers reach
 * through prompter(). The information, warning, critical and question calls all end in message(),
 * which QtPrompter implements with a QMessageBox. choose() builds its own box through
 * build_choice_box() and turns the clicked button into an index. set_prompter() swaps the
 * installed object and hands back the earlier one.
 */
#include "ui/prompter/prompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace ui {

// Cancelling gives a null string, as the Qt call does.
QString Prompter::existing_folder(QWidget *parent, const QString &caption) {
    return QFileDialog::getExistingDirectory(parent, caption);
}

namespace {

// The first call creates the QtPrompter. The owning pointer itself is returned by reference so
// that set_prompter() can exchange the object.
std::unique_ptr<Prompter> &installed() {
    static std::unique_ptr<Prompter> current = std::make_unique<QtPrompter>();
    return current;
}

QMessageBox::Icon icon_of(Prompter::Kind kind) {
    switch (kind) {
    case Prompter::Kind::Information: return QMessageBox::Information;
    case Prompter::Kind::Warning: return QMessageBox::Warning;
    case Prompter::Kind::Critical: return QMessageBox::Critical;
    case Prompter::Kind::Question: return QMessageBox::Question;
    }
    // Reached only by a value outside the four cases; such a box shows no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

void Prompter::information(QWidget *parent, const QString &title, const QString &text) {
    message(parent, Kind::Information, title, text, QMessageBox::Ok);
}

void Prompter::warning(QWidget *parent, const QString &title, const QString &text) {
    message(parent, Kind::Warning, title, text, QMessageBox::Ok);
}

void Prompter::critical(QWidget *parent, const QString &title, const QString &text) {
    message(parent, Kind::Critical, title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton Prompter::question(QWidget *parent, const QString &title,
                                               const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton default_button) {
    return message(parent, Kind::Question, title, text, buttons, default_button);
}

std::optional<QString> Prompter::text_input(QWidget *parent, const QString &title,
                                            const QString &label, const QString &initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    // A cancelled dialog gives nullopt, which keeps it distinct from an empty text that the user
    // accepted.
    if (!ok)
        return std::nullopt;
    return text;
}

int Prompter::run_dialog(QDialog &dialog) { return dialog.exec(); }

QMessageBox::StandardButton QtPrompter::message(QWidget *parent, Kind kind, const QString &title,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton default_button) {
    QMessageBox box(icon_of(kind), title, text, buttons, parent);
    // NoButton leaves the choice of the default button to QMessageBox.
    if (default_button != QMessageBox::NoButton)
        box.setDefaultButton(default_button);
    // The cast holds because the box has standard buttons only, for which exec() returns the
    // button's own value.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Builds the box without showing it. The caller owns the box and the box owns its buttons, so the
// pointers put into choice_buttons are valid only while the box lives. They are appended in the
// order of choices; a null choice_buttons skips this.
std::unique_ptr<QMessageBox> build_choice_box(QWidget *parent, const QString &title,
                                              const QString &text,
                                              const QString &informative_text,
                                              const QStringList &choices, const QString &cancel,
                                              std::vector<QAbstractButton *> *choice_buttons) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, title, text,
                                             QMessageBox::NoButton, parent);
    box->setInformativeText(informative_text);
    for (const QString &choice : choices) {
        QAbstractButton *button = box->addButton(choice, QMessageBox::ActionRole);
        if (choice_buttons)
            choice_buttons->push_back(button);
    }
    // Cancel is the default button, so Enter does not take one of the choices, and as the only
    // button with the reject role it also answers Escape. It is not added to choice_buttons.
    box->setDefaultButton(box->addButton(cancel, QMessageBox::RejectRole));
    // A style sheet's min-width becomes each button's explicit minimum, and the box squeezes
    // its buttons to their minimum: each keeps room for its own text instead.
    box->ensurePolished();
    // The wider value wins: a minimum of 80 with a hint of 130 becomes 130, while a hint of 60
    // leaves 80.
    for (QAbstractButton *button : box->buttons())
        button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    return box;
}

// Returns the position of the clicked choice in choices, so the second of two gives 1. Cancel and
// Escape match no collected button and give -1.
int Prompter::choose(QWidget *parent, const QString &title, const QString &text,
                       const QString &informative_text, const QStringList &choices,
                       const QString &cancel) {
    std::vector<QAbstractButton *> buttons;
    const std::unique_ptr<QMessageBox> box =
        build_choice_box(parent, title, text, informative_text, choices, cancel, &buttons);
    // The result of exec() is not used, because for custom buttons it is an opaque value;
    // clickedButton() identifies the choice.
    box->exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box->clickedButton() == buttons[i])
            return static_cast<int>(i);
    }
    return -1;
}

// An empty list means the user cancelled; the two single-file calls below give an empty string
// then.
QStringList QtPrompter::open_file_names(QWidget *parent, const QString &caption,
                                        const QString &folder, const QString &filter) {
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString QtPrompter::open_file_name(QWidget *parent, const QString &caption, const QString &folder,
                                   const QString &filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

// Qt takes a non-null selected_filter as the filter to start with and writes the user's choice
// back into it.
QString QtPrompter::save_file_name(QWidget *parent, const QString &caption,
                                   const QString &initial_path, const QString &filter,
                                   QString *selected_filter) {
    return QFileDialog::getSaveFileName(parent, caption, initial_path, filter, selected_filter);
}

// The reference lasts only as long as the installed object, so fetch it anew instead of keeping it
// across set_prompter().
Prompter &prompter() { return *installed(); }

// Passing null installs a new QtPrompter, so prompter() has an object to return afterwards. The
// caller receives the previous one and can pass it back to restore it; dropping the result
// destroys it.
std::unique_ptr<Prompter> set_prompter(std::unique_ptr<Prompter> replacement) {
    std::unique_ptr<Prompter> previous = std::move(installed());
    installed() = replacement ? std::move(replacement) : std::make_unique<QtPrompter>();
    return previous;
}

}  // namespace ui
