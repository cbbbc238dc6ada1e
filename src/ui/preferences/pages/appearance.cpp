/*
 * Offers automatic, light and dark as radio buttons, and applies the choice through the theme
 * manager as soon as a button becomes checked. The button for the preference in force is checked
 * while signals are held back, so showing or reloading the page changes nothing by itself.
 */
#include "ui/preferences/pages/appearance.h"

#include "core/i18n.h"
#include "ui/theme/theme_manager.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ui {

using core::t;

AppearancePage::AppearancePage(QWidget *parent) : PreferencesPage(parent) { build_ui(); }

void AppearancePage::build_ui() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto *title = new QLabel(t(QStringLiteral("prefs.page.appearance")), this);
    title->setProperty("role", QStringLiteral("panel-header"));
    layout->addWidget(title);
    auto *hint = new QLabel(t(QStringLiteral("prefs.appearance.hint")), this);
    hint->setProperty("role", QStringLiteral("muted"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto_radio_ = new QRadioButton(t(QStringLiteral("prefs.appearance.auto")), this);
    light_radio_ = new QRadioButton(t(QStringLiteral("prefs.appearance.light")), this);
    dark_radio_ = new QRadioButton(t(QStringLiteral("prefs.appearance.dark")), this);
    // The group makes the three buttons exclusive; it owns none of them, as they are children of
    // the page.
    group_ = new QButtonGroup(this);
    const std::pair<QRadioButton *, QString> choices[] = {{auto_radio_, QStringLiteral("auto")},
                                                          {light_radio_, QStringLiteral("light")},
                                                          {dark_radio_, QStringLiteral("dark")}};
    for (const auto &[button, pref] : choices)
        group_->addButton(button);
    load();
    // Connected after the initial check, so that opening the page applies nothing; the button
    // losing its check reports false and is ignored.
    for (const auto &[button, pref] : choices) {
        // The preference is captured by value because the local array is gone when the signal
        // fires. Passing the page as context ends the connection with it.
        connect(button, &QRadioButton::toggled, this, [pref](bool checked) {
            if (checked)
                theme::ThemeManager::instance().set_user_pref(pref);
        });
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

void AppearancePage::load() {
    const QString pref = theme::ThemeManager::instance().user_pref();
    // Anything other than "light" or "dark" falls to the automatic button, so one is always
    // checked.
    QRadioButton *button = pref == QLatin1String("light")  ? light_radio_
                           : pref == QLatin1String("dark") ? dark_radio_
                                                           : auto_radio_;
    // Silences just the button being checked. The one losing its check may still report false,
    // which the handler ignores.
    const QSignalBlocker blocker(button);
    button->setChecked(true);
}

}  // namespace ui
