/*
 * Collects the screens in one list and wraps bare widgets in a dialog.
 */
#include "screen_registry.h"

#include <QDialog>
#include <QVBoxLayout>

namespace screenshots {

namespace {

// Created on first use, so add_screens() works during static initialisation whichever source file
// comes first.
std::vector<Screen> &registry() {
    static std::vector<Screen> all;
    return all;
}

}  // namespace

bool add_screens(std::vector<Screen> screens) {
    for (Screen &screen : screens)
        registry().push_back(std::move(screen));
    return true;
}

const std::vector<Screen> &screens() { return registry(); }

std::unique_ptr<QWidget> in_dialog(QWidget *content, int margin) {
    auto dialog = std::make_unique<QDialog>();
    auto *layout = new QVBoxLayout(dialog.get());
    layout->setContentsMargins(margin, margin, margin, margin);
    // Makes the dialog the parent of `content`, which is then deleted with it.
    layout->addWidget(content);
    return dialog;
}

}  // namespace screenshots
