#pragma once

// The anonymization page: alias style of new sessions, default PDF save strategy and the entity
// types that detection looks for. Never refuses.

#include "ui/preferences/preferences_page.h"

#include <QMap>
#include <QStringList>

class QCheckBox;
class QComboBox;

namespace ui {

class AnonymizationPage : public PreferencesPage {
    Q_OBJECT
public:
    explicit AnonymizationPage(QWidget *parent = nullptr);

    void load() override;
    // Stages the style, the strategy and the enabled key of every listed type.
    bool save(PreferencesStage &stage) override;

    QComboBox *style_combo() const { return style_combo_; }
    QComboBox *pdf_combo() const { return pdf_combo_; }
    // By type name; entity_types() gives the shown order.
    const QMap<QString, QCheckBox *> &entity_checkboxes() const { return entity_checkboxes_; }
    const QStringList &entity_types() const { return entity_types_; }

private:
    void build_ui();

    QStringList entity_types_;
    QMap<QString, QCheckBox *> entity_checkboxes_;
    QComboBox *style_combo_ = nullptr;
    QComboBox *pdf_combo_ = nullptr;
};

}  // namespace ui
