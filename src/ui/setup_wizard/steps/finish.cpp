/*
 * Builds a static page of a centred title over a muted, word-wrapped description. It overrides
 * none of the SetupStep methods, so the inherited is_complete() answers true at once. Both texts
 * are translated once, in the constructor.
 */
#include "ui/setup_wizard/steps/finish.h"

#include "core/i18n.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

FinishStep::FinishStep(QWidget *parent) : SetupStep(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(core::t(QStringLiteral("wizard.step.finish.title")));
    title->setObjectName(QStringLiteral("emptyStateTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *description = new QLabel(core::t(QStringLiteral("wizard.step.finish.desc")));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(description);
}

}  // namespace ui
