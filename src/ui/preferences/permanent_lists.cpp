/*
 * Reads two stored string lists from the settings and returns each as a set, so repeats collapse
 * and the stored order is lost.
 */
#include "ui/preferences/permanent_lists.h"

#include "config/settings_keys.h"

#include <QSettings>
#include <QStringList>

namespace ui {

namespace keys = config::settings_keys;

namespace {
template <typename Entry>
QSet<QString> stored_set(const Entry &entry) {
    // The settings are read anew on each call; nothing is cached here.
    const QStringList list = keys::value(QSettings(), entry).toStringList();
    return QSet<QString>(list.begin(), list.end());
}
}  // namespace

QSet<QString> ExclusionsPage::get_permanent_exclusions() {
    return stored_set(keys::PERMANENT_EXCLUSIONS);
}

QSet<QString> ForcedPage::get_permanent_forced() {
    return stored_set(keys::PERMANENT_FORCED_ANONYMIZATIONS);
}

}  // namespace ui
