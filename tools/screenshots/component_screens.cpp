// The shared widgets.

#include "screen_registry.h"

#include "core/i18n.h"
#include "ui/components/components.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/theme.h"
#include "ui/theme/icons_internal.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace {

using screenshots::in_dialog;

// The texts are looked up when the screen is built, which is after main has loaded the language.
std::unique_ptr<QWidget> empty_state() {
    using core::t;
    return in_dialog(new ui::components::EmptyState(
        "file-text", t("empty.title"), t("empty.subtitle"),
        {t("empty.step1"), t("empty.step2"), t("empty.step3")}));
}

std::unique_ptr<QWidget> status_footer() {
    auto window = std::make_unique<QMainWindow>();
    // An empty central widget takes up the space above the status bar.
    window->setCentralWidget(new QWidget);
    auto *footer = new ui::components::StatusFooter;
    footer->set_session("3F9A1C7B", 12);
    footer->set_ner_lang("it", "trf (HF)");
    // The stretch of 1 lets the footer use the full width of the bar instead of its own minimum.
    window->statusBar()->addPermanentWidget(footer, 1);
    return window;
}

std::unique_ptr<QWidget> badges() {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Each badge shows the name of its variant, so the picture labels itself.
    for (const char *variant : {"success", "warning", "danger", "info", "muted"})
        layout->addWidget(new ui::components::Badge(variant, variant));
    // Takes up the spare width, so the badges keep their natural size at the left.
    layout->addStretch(1);
    return in_dialog(row);
}

std::unique_ptr<QWidget> card() {
    auto *card = new ui::components::Card("Findings", new ui::components::Badge("12 found", "info"));
    auto *body = new QLabel("Mario Rossi → Luca Bianchi\nVia Roma 12, Milano → Via Po 3, Torino");
    body->setContentsMargins(12, 10, 12, 12);
    card->body_layout()->addWidget(body);
    // Pushes the text to the top when the card is taller than its content.
    card->body_layout()->addStretch(1);
    return in_dialog(card);
}

// Every icon of resources/icons with its name, at the size the windows use, in the theme's
// secondary text colour.
std::unique_ptr<QWidget> icons() {
    // Asked on each build, because main renders every screen once per theme and the icon colour
    // has to follow.
    const bool dark = ui::theme::current_theme() == QLatin1String("dark");
    const QString color = ui::theme::token_map(dark ? ui::theme::DARK_TOKENS
                                                    : ui::theme::LIGHT_TOKENS)
                              .value("color.text-2");
    auto *sheet = new QWidget;
    auto *grid = new QGridLayout(sheet);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);
    const QStringList files =
        QDir(ui::theme::internal::icons_dir()).entryList({"*.svg"}, QDir::Files, QDir::Name);
    for (int i = 0; i < files.size(); ++i) {
        // Drops the ".svg" ending, so "file-text.svg" becomes "file-text".
        const QString name = files[i].chopped(4);
        auto *icon = new QLabel;
        icon->setPixmap(ui::theme::Icon(name, 24, color).pixmap(24, 24));
        auto *label = new QLabel(name);
        label->setProperty("role", "muted");
        // Four icons per row, each taking two columns for picture and name: the sixth file (i = 5)
        // goes to row 1, columns 2 and 3.
        grid->addWidget(icon, i / 4, (i % 4) * 2);
        grid->addWidget(label, i / 4, (i % 4) * 2 + 1);
    }
    return in_dialog(sheet);
}

// Registration runs before main and stores only the functions, since no widget may exist before
// the QApplication. An empty size makes main fit the window to its content.
const bool registered = screenshots::add_screens({
    {"empty-state", empty_state, QSize(720, 420)},
    {"status-footer", status_footer, QSize(640, 90)},
    {"badges", badges, {}},
    {"card", card, QSize(420, 180)},
    {"icons", icons, {}},
});

}  // namespace
