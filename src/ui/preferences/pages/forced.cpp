/*
 * Sets up the word-list page for the forced words through another settings key and description,
 * and returns those stored words as a set without repeats.
 */
#include "ui/preferences/pages/forced.h"

#include "config/settings_keys.h"

namespace ui {

namespace keys = config::settings_keys;

ForcedPage::ForcedPage(QWidget *parent)
    : ExclusionsPage(keys::PERMANENT_FORCED_ANONYMIZATIONS.key,
                     "dialog.forced_anonymizations.desc", parent) {}

QSet<QString> ForcedPage::get_permanent_forced() {
    const QStringList words = stored_words(keys::PERMANENT_FORCED_ANONYMIZATIONS.key);
    return QSet<QString>(words.begin(), words.end());
}

}  // namespace ui
