#pragma once

// What the pages of the preferences dialog want stored, collected before anything is written.
// The dialog writes the stage only when every page accepted its values, so a refusing page or a
// cancelled dialog leaves the settings store as it was.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace ui {

class PreferencesStage {
public:
    // A later value of the same key replaces the earlier one.
    void set(const QString &key, const QVariant &value);
    // The NER model variant of a language, stored through set_selected_variant().
    void set_variant(const QString &language_code, const QString &variant_key);
    // Run after the values were written (a notice that depends on them).
    void after_commit(std::function<void()> action);

    // The staged value of `key`, or an invalid QVariant.
    QVariant value(const QString &key) const;
    // The staged variant of a language, or an empty text.
    QString variant(const QString &language_code) const;

    // Writes every value, syncs the store, stores the variants, then runs the after-commit
    // actions, each in staging order.
    void commit() const;

private:
    QList<std::pair<QString, QVariant>> values_;
    QList<std::pair<QString, QString>> variants_;
    QList<std::function<void()>> after_commit_;
};

}  // namespace ui
