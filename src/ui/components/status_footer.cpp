/*
 * Holds no state but the texts of its two labels: each setter rebuilds one label's whole text, and
 * the getters read it back from there.
 */
#include "ui/components/status_footer.h"

#include "core/i18n.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ui::components {

// Until the first call of each setter, the labels show a dash as placeholder.
StatusFooter::StatusFooter(QWidget *parent)
    : QWidget(parent),
      session_lbl_(new QLabel(QStringLiteral("\u2014"))),
      ner_lbl_(new QLabel(QStringLiteral("NER \u2014"))) {
    setObjectName(QStringLiteral("statusFooter"));
    // A QWidget subclass paints its style-sheet background and border only with this.
    setAttribute(Qt::WA_StyledBackground);
    // Set before the first show, so the style sheet's property selector matches without a
    // re-polish.
    session_lbl_->setProperty("role", QStringLiteral("muted"));
    ner_lbl_->setProperty("role", QStringLiteral("muted"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(16);
    // The labels are created without a parent; adding them to the installed layout makes the
    // footer their owner.
    layout->addWidget(session_lbl_);
    layout->addStretch(1);
    layout->addWidget(ner_lbl_);
}

void StatusFooter::set_session(const QString &session_id, int mapping_count) {
    session_lbl_->setText(core::t(QStringLiteral("status.session"),
                                  {{QStringLiteral("id"), session_id},
                                   {QStringLiteral("count"), mapping_count},
                                   {QStringLiteral("excluded"), QString()}}));
}

void StatusFooter::set_ner_lang(const QString &lang_code, const QString &engine) {
    // For example, "it" with engine "x" gives "NER IT · x"; without an engine, "NER IT".
    QString text = QStringLiteral("NER ") + lang_code.toUpper();
    if (!engine.isEmpty())
        text += QStringLiteral(" \u00b7 ") + engine;
    ner_lbl_->setText(text);
}

QString StatusFooter::session_text() const { return session_lbl_->text(); }

QString StatusFooter::ner_text() const { return ner_lbl_->text(); }

}  // namespace ui::components
