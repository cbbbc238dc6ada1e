#pragma once

// Every modal message box and file dialog of the windows goes through one Prompter, so that tests
// can script the answers and record what was asked. The default shows the Qt dialogs.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QDialog;
class QWidget;

namespace ui {

class Prompter {
public:
    enum class Kind { Information, Warning, Critical, Question };

    virtual ~Prompter() = default;

    // A modal box; returns the button chosen (NoButton or the escape button when closed).
    virtual QMessageBox::StandardButton message(
        QWidget *parent, Kind kind, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button = QMessageBox::NoButton) = 0;

    // File dialogs: an empty result means cancelled. `selected_filter`, when given, receives the
    // filter in force when the dialog closed.
    virtual QStringList open_file_names(QWidget *parent, const QString &caption,
                                        const QString &folder, const QString &filter) = 0;
    virtual QString open_file_name(QWidget *parent, const QString &caption, const QString &folder,
                                   const QString &filter) = 0;
    virtual QString save_file_name(QWidget *parent, const QString &caption,
                                   const QString &initial_path, const QString &filter,
                                   QString *selected_filter = nullptr) = 0;
    // A folder picker; the default shows Qt's dialog.
    virtual QString existing_folder(QWidget *parent, const QString &caption);

    // A warning box with one button per entry of `choices` (action role, in order) and a last
    // `cancel` button (reject role, the default); answers the index of the choice clicked, or -1
    // for cancel and for a box closed any other way.
    virtual int choose(QWidget *parent, const QString &title, const QString &text,
                       const QString &informative_text, const QStringList &choices,
                       const QString &cancel);
    // A single-line text question; no value when the user cancelled.
    virtual std::optional<QString> text_input(QWidget *parent, const QString &title,
                                              const QString &label, const QString &initial);
    // Runs a dialog of our own modally and returns its result code.
    virtual int run_dialog(QDialog &dialog);

    // The standard boxes with their single OK button, and the Yes/No question.
    void information(QWidget *parent, const QString &title, const QString &text);
    void warning(QWidget *parent, const QString &title, const QString &text);
    void critical(QWidget *parent, const QString &title, const QString &text);
    QMessageBox::StandardButton question(
        QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton default_button = QMessageBox::NoButton);
};

// Shows the Qt dialogs.
class QtPrompter : public Prompter {
public:
    QMessageBox::StandardButton message(QWidget *parent, Kind kind, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton default_button) override;
    QStringList open_file_names(QWidget *parent, const QString &caption, const QString &folder,
                                const QString &filter) override;
    QString open_file_name(QWidget *parent, const QString &caption, const QString &folder,
                           const QString &filter) override;
    QString save_file_name(QWidget *parent, const QString &caption, const QString &initial_path,
                           const QString &filter, QString *selected_filter) override;
};

// The box that Prompter::choose shows, not yet run; `choice_buttons`, when given, receives the
// buttons of `choices` in their order.
std::unique_ptr<QMessageBox> build_choice_box(QWidget *parent, const QString &title,
                                              const QString &text,
                                              const QString &informative_text,
                                              const QStringList &choices, const QString &cancel,
                                              std::vector<QAbstractButton *> *choice_buttons =
                                                  nullptr);

// The prompter in force for the whole program (a QtPrompter until one is installed).
Prompter &prompter();
// Installs `replacement` and returns the one it replaces; null restores the QtPrompter.
std::unique_ptr<Prompter> set_prompter(std::unique_ptr<Prompter> replacement);

}  // namespace ui
