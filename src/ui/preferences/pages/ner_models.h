#pragma once

// The NER models page: the model variant of each working language, with its accuracy, speed and
// size, and the questions a transformer variant raises before it is stored.

#include "ui/preferences/preferences_page.h"

#include <QMap>
#include <QSet>
#include <QString>

class QComboBox;
class QLabel;

namespace ui {

class NerModelsPage : public PreferencesPage {
    Q_OBJECT
public:
    explicit NerModelsPage(QWidget *parent = nullptr);

    // Selects each language's stored variant. A stored variant that the list does not offer
    // (the transformer variant without its runtime) stays stored: the combo shows its first
    // item, and OK leaves that language's choice alone until the user picks another item.
    void load() override;
    // Asks the transformer question that applies; false when the user declined it. Stages the
    // variant of every language shown except one still showing an unoffered stored variant.
    bool save(PreferencesStage &stage) override;

    // By language code, for the languages shown.
    const QMap<QString, QComboBox *> &combos() const { return combos_; }
    const QMap<QString, QLabel *> &descriptions() const { return descriptions_; }

    // The rich text describing the variant, as the description label shows it.
    static QString describe(const QString &language_code, const QString &variant_key);

private:
    void build_ui();
    void update_description(const QString &language_code);

    QStringList codes_;  // shown languages, in catalogue order
    QMap<QString, QComboBox *> combos_;
    QMap<QString, QLabel *> descriptions_;
    // Languages whose stored variant is not offered and whose combo the user has not changed.
    QSet<QString> untouched_hidden_;
    bool loading_ = false;
};

}  // namespace ui
