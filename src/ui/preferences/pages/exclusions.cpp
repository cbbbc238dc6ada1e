/*
 * Shows a stored word list and lets the user add and remove words, writing the whole list back
 * after each change. The settings key and the description are constructor arguments, so a derived
 * page can reuse everything on another list. Sorting and storing are free functions, so that other
 * code can write a list in the same form.
 */
#include "ui/preferences/pages/exclusions.h"

#include "config/settings_keys.h"
#include "core/i18n.h"
#include "ui/app/guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace keys = config::settings_keys;

void sort_words(QStringList &words) {
    // Compares code points, not UTF-16 units: "Z" (90) comes before "a" (97), and a character
    // beyond U+FFFF sorts after all those below it, which its surrogate units would not ensure.
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) {
        return a.toUcs4() < b.toUcs4();
    });
}

void store_words(const char *settings_key, const QStringList &words) {
    QSettings settings;
    settings.setValue(QString::fromLatin1(settings_key), words);
    settings.sync();
}

ExclusionsPage::ExclusionsPage(QWidget *parent)
    : ExclusionsPage(keys::PERMANENT_EXCLUSIONS.key, "dialog.permanent_exclusions.desc", parent) {}

// The key is kept as a pointer and not copied, so it must outlive the page, as a constant does. It
// is set before load(), which reads through it.
ExclusionsPage::ExclusionsPage(const char *settings_key, const char *description_key,
                               QWidget *parent)
    : QWidget(parent), settings_key_(settings_key) {
    build_ui(description_key);
    load();
}

QSet<QString> ExclusionsPage::get_permanent_exclusions() {
    const QStringList words = stored_words(keys::PERMANENT_EXCLUSIONS.key);
    return QSet<QString>(words.begin(), words.end());
}

QStringList ExclusionsPage::stored_words(const char *settings_key) {
    // A value that is no list of texts (a hand-edited store) counts as no words.
    const QVariant stored = QSettings().value(QString::fromLatin1(settings_key), QStringList{});
    // A single text converts as well and counts as a list of one word.
    return stored.canConvert<QStringList>() ? stored.toStringList() : QStringList{};
}

void ExclusionsPage::build_ui(const char *description_key) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto *description = new QLabel(core::t(QString::fromLatin1(description_key)));
    description->setWordWrap(true);
    layout->addWidget(description);
    list_widget_ = new QListWidget;
    layout->addWidget(list_widget_);

    auto *row = new QHBoxLayout;
    input_field_ = new QLineEdit;
    input_field_->setPlaceholderText(core::t(QStringLiteral("placeholder.word_to_add")));
    connect(input_field_, &QLineEdit::returnPressed, this, guarded([this] { _on_add(); }));
    row->addWidget(input_field_);
    auto *add = new QPushButton(core::t(QStringLiteral("btn.add")));
    connect(add, &QPushButton::clicked, this, guarded([this] { _on_add(); }));
    row->addWidget(add);
    layout->addLayout(row);

    auto *remove = new QPushButton(core::t(QStringLiteral("btn.remove_selected")));
    connect(remove, &QPushButton::clicked, this, guarded([this] { _on_remove(); }));
    layout->addWidget(remove);
}

// The list is cleared first, so loading again replaces the rows instead of doubling them.
void ExclusionsPage::load() {
    QStringList words = stored_words(settings_key_);
    sort_words(words);
    list_widget_->clear();
    list_widget_->addItems(words);
}

// Blank and already listed words are ignored, with the input left as typed. Case counts: "Paris"
// and "paris" can both be listed. A new word goes to the end, and the next load() sorts it in.
void ExclusionsPage::_on_add() {
    const QString word = input_field_->text().trimmed();
    if (word.isEmpty() || !list_widget_->findItems(word, Qt::MatchExactly | Qt::MatchCaseSensitive)
                               .isEmpty())
        return;
    list_widget_->addItem(word);
    input_field_->clear();
    persist();
}

void ExclusionsPage::_on_remove() {
    QListWidgetItem *current = list_widget_->currentItem();
    if (!current)
        return;
    // takeItem() hands over ownership of the item, so it has to be deleted here.
    delete list_widget_->takeItem(list_widget_->row(current));
    persist();
}

// The rows shown are the source: the stored list is replaced by them in their present order. After
// the last word is removed an empty list is stored.
void ExclusionsPage::persist() {
    QStringList words;
    for (int row = 0; row < list_widget_->count(); ++row)
        words.append(list_widget_->item(row)->text());
    store_words(settings_key_, words);
}

}  // namespace ui
