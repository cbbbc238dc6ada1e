/*
 * Collects settings and model variants in lists of key and value pairs, then writes them out in
 * commit(). Lists rather than maps keep the staging order, which commit() follows.
 */
#include "ui/preferences/preferences_stage.h"

#include "core/models/language_manager.h"

#include <QSettings>

namespace ui {

namespace {

// Replacing in place keeps the key's first position: staging a, b and a again leaves a before b,
// with the newer value.
template <typename Value>
void put(QList<std::pair<QString, Value>> &entries, const QString &key, const Value &value) {
    for (auto &entry : entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    entries.append({key, value});
}

template <typename Value>
Value find(const QList<std::pair<QString, Value>> &entries, const QString &key) {
    for (const auto &entry : entries) {
        if (entry.first == key)
            return entry.second;
    }
    return {};
}

}  // namespace

void PreferencesStage::set(const QString &key, const QVariant &value) { put(values_, key, value); }

void PreferencesStage::set_variant(const QString &language_code, const QString &variant_key) {
    put(variants_, language_code, variant_key);
}

void PreferencesStage::after_commit(std::function<void()> action) {
    after_commit_.append(std::move(action));
}

QVariant PreferencesStage::value(const QString &key) const { return find(values_, key); }

QString PreferencesStage::variant(const QString &language_code) const {
    return find(variants_, language_code);
}

// Leaves the lists as they are, so a second call would write everything and run the actions again.
void PreferencesStage::commit() const {
    {
        // The inner scope ends this QSettings object before the variants are stored and the
        // actions run.
        QSettings settings;
        for (const auto &[key, value] : values_)
            settings.setValue(key, value);
        settings.sync();
    }
    for (const auto &[code, variant_key] : variants_)
        core::models::set_selected_variant(code, variant_key);
    for (const auto &action : after_commit_)
        action();
}

}  // namespace ui
