#pragma once

// The preferences dialog: a navigation list, the pages, and Cancel and OK. On OK every page
// stages its values; only when none refused are they written, all together. A refusal or Cancel
// leaves the settings store as it was, except for the word lists that their pages store at once;
// the theme that the appearance page shows at once goes back on Cancel.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QListWidget;
class QStackedWidget;

namespace ui {

class PreferencesStage;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // `initial_page`: a page key ("anonymization", "languages", "ner_models", "exclusions",
    // "forced", "appearance"); an unknown key opens the first page.
    explicit PreferencesDialog(QWidget *parent = nullptr,
                               const QString &initial_page = QStringLiteral("anonymization"));

    // Shows the page of the key, or the first page for an unknown key.
    void open_to(const QString &page_name);
    // The OK button: stages every page in order and stops at the first refusal; otherwise writes
    // the stage and accepts.
    void on_save();

    QListWidget *nav() const { return nav_; }
    QStackedWidget *stack() const { return stack_; }
    const QList<QWidget *> &pages() const { return page_widgets_; }
    // The page of the key, or null.
    QWidget *page(const QString &page_name) const;
    // Cancel, Escape and the close button: the theme in force when the dialog opened comes back.
    void reject() override;

private:
    void build_ui();

    QList<QWidget *> page_widgets_;
    QList<std::function<bool(PreferencesStage &)>> page_saves_;
    QListWidget *nav_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    const QString theme_at_open_;
};

// Runs the dialog at `page`; the result is not looked at.
void open_preferences(QWidget *parent = nullptr, const QString &page = QStringLiteral("appearance"));

}  // namespace ui
