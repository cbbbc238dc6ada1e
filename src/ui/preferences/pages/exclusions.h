#pragma once

// The preferences page of the permanent exclusions: words never anonymized, in every session.
// Each add and remove is stored at once, so save() has nothing left to do and cancelling the
// dialog undoes nothing. ForcedPage is the same page on the permanent forced words.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace ui {

class ExclusionsPage : public QWidget {
    Q_OBJECT
public:
    explicit ExclusionsPage(QWidget *parent = nullptr);

    // The stored words as a set (empty when the key is absent); read at each call.
    static QSet<QString> get_permanent_exclusions();

    // Everything was stored when it changed: always true.
    bool save() { return true; }
    // Fills the list from the store, sorted; writes nothing.
    void load();

    QListWidget *list_widget() const { return list_widget_; }
    QLineEdit *input_field() const { return input_field_; }

    void _on_add();
    void _on_remove();

protected:
    // The page on the list stored under `settings_key`, introduced by the text of `description_key`.
    ExclusionsPage(const char *settings_key, const char *description_key, QWidget *parent);

    // The words stored under the key, in stored order.
    static QStringList stored_words(const char *settings_key);

private:
    void build_ui(const char *description_key);
    void persist();

    const char *settings_key_;
    QListWidget *list_widget_ = nullptr;
    QLineEdit *input_field_ = nullptr;
};

// Sorts words by code point, as both lists are shown and the viewer stores the exclusions:
// upper case before lower case.
void sort_words(QStringList &words);
// Stores the words under the key, an empty list included, and syncs the store at once.
void store_words(const char *settings_key, const QStringList &words);

}  // namespace ui
