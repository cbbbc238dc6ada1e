/*
 * Builds the preferences dialog from one table of pages, whose order fixes the navigation rows,
 * the stack indexes and the order of saving. Each page is wrapped with a save function of one
 * common signature, so pages that stage their values and pages that store at once are handled
 * alike. OK runs these functions over a shared stage and commits it once none has refused. Leaving
 * by reject() drops the edits not yet stored and puts back the theme recorded at opening.
 */
#include "ui/preferences/dialog.h"

#include "core/i18n.h"
#include "ui/preferences/pages/anonymization.h"
#include "ui/preferences/pages/appearance.h"
#include "ui/preferences/pages/exclusions.h"
#include "ui/preferences/pages/forced.h"
#include "ui/preferences/pages/languages.h"
#include "ui/preferences/pages/ner_models.h"
#include "ui/preferences/preferences_stage.h"
#include "ui/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

// A created page with its save step. The function holds a plain pointer to the page, so it must
// not be called after the page is destroyed; the dialog owns both.
struct BuiltPage {
    QWidget *widget;
    std::function<bool(PreferencesStage &)> save;
};

// `key` finds the page by name and forms its object name, `label_key` gives the navigation text,
// and `create` makes the page with the dialog as parent.
struct PageEntry {
    const char *key;
    const char *label_key;
    BuiltPage (*create)(QWidget *dialog);
};

// Wraps a page whose save() writes into the stage and may refuse by returning false.
template <typename Page>
BuiltPage staged(QWidget *dialog) {
    auto *page = new Page(dialog);
    return {page, [page](PreferencesStage &stage) { return page->save(stage); }};
}

// The word-list pages store each change at once; their save() only reports.
template <typename Page>
BuiltPage immediate(QWidget *dialog) {
    auto *page = new Page(dialog);
    return {page, [page](PreferencesStage &) { return page->save(); }};
}

// Navigation order, stack order and saving order.
constexpr PageEntry PAGES[] = {
    {"anonymization", "prefs.page.anonymization", &staged<AnonymizationPage>},
    {"languages", "prefs.page.languages", &staged<LanguagesPage>},
    {"ner_models", "prefs.page.ner_models", &staged<NerModelsPage>},
    {"exclusions", "prefs.page.exclusions", &immediate<ExclusionsPage>},
    {"forced", "prefs.page.forced", &immediate<ForcedPage>},
    {"appearance", "prefs.page.appearance", &staged<AppearancePage>},
};

// Returns the position in PAGES, which is also the navigation row and the stack index:
// "exclusions" gives 3. The comparison is case-sensitive, and an unknown name gives -1.
int page_index(const QString &page_name) {
    for (int i = 0; i < int(std::size(PAGES)); ++i) {
        if (page_name == QLatin1String(PAGES[i].key))
            return i;
    }
    return -1;
}

}  // namespace

// The theme is recorded before any page exists, since the appearance page can change it while the
// dialog is open. The page is selected last because that needs the filled navigation list.
PreferencesDialog::PreferencesDialog(QWidget *parent, const QString &initial_page)
    : QDialog(parent), theme_at_open_(theme::user_pref()) {
    setWindowTitle(core::t(QStringLiteral("prefs.title")));
    setMinimumSize(680, 480);
    resize(760, 520);
    build_ui();
    open_to(initial_page);
}

void PreferencesDialog::build_ui() {
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    nav_ = new QListWidget(this);
    nav_->setObjectName(QStringLiteral("prefsNav"));
    nav_->setFixedWidth(176);
    nav_->setSpacing(2);
    nav_->setFrameShape(QFrame::NoFrame);
    nav_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const PageEntry &entry : PAGES)
        nav_->addItem(core::t(QString::fromLatin1(entry.label_key)));
    root->addWidget(nav_);

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    root->addWidget(separator);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stack_ = new QStackedWidget(this);
    // The widget list, the save list and the stack grow in step, so one index means the same page
    // in all three.
    for (const PageEntry &entry : PAGES) {
        BuiltPage page = entry.create(this);
        page.widget->setObjectName(QString::fromLatin1(entry.key) + QStringLiteral("_page"));
        page_widgets_.append(page.widget);
        page_saves_.append(std::move(page.save));
        stack_->addWidget(page.widget);
    }
    column->addWidget(stack_, 1);
    // Connected before the constructor selects a page, so that first selection already switches
    // the stack.
    connect(nav_, &QListWidget::currentRowChanged, stack_, &QStackedWidget::setCurrentIndex);

    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("prefsFooter"));
    auto *footer_layout = new QHBoxLayout(footer);
    footer_layout->setContentsMargins(12, 8, 12, 8);
    footer_layout->addStretch();
    auto *cancel = new QPushButton(core::t(QStringLiteral("btn.cancel")), footer);
    cancel->setObjectName(QStringLiteral("cancel_button"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer_layout->addWidget(cancel);
    auto *ok = new QPushButton(core::t(QStringLiteral("btn.ok")), footer);
    ok->setObjectName(QStringLiteral("ok_button"));
    ok->setProperty("role", QStringLiteral("primary"));
    ok->setDefault(true);  // Enter saves, as in any dialog
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::on_save);
    footer_layout->addWidget(ok);
    column->addWidget(footer);
    root->addLayout(column, 1);
}

void PreferencesDialog::open_to(const QString &page_name) {
    // An unknown name gives -1, which max() lifts to 0, the first page.
    nav_->setCurrentRow(std::max(page_index(page_name), 0));
}

QWidget *PreferencesDialog::page(const QString &page_name) const {
    const int index = page_index(page_name);
    return index < 0 ? nullptr : page_widgets_.at(index);
}

// The stage is local to one press of OK. When a page refuses, commit() is not reached and the
// dialog stays open; the next press stages every page anew.
void PreferencesDialog::on_save() {
    PreferencesStage stage;
    for (const auto &save : page_saves_) {
        if (!save(stage))
            return;
    }
    // Commit comes before accept(), so actions a page left for after the commit run while the
    // dialog and its pages still exist.
    stage.commit();
    accept();
}

void PreferencesDialog::reject() {
    // The appearance page shows a theme at once; cancelling the dialog takes it back.
    if (theme::user_pref() != theme_at_open_)
        theme::set_user_pref(theme_at_open_);
    QDialog::reject();
}

void open_preferences(QWidget *parent, const QString &page) {
    // The dialog is modal and lives on the stack: exec() blocks, and the pages are destroyed on
    // return.
    PreferencesDialog dialog(parent, page);
    dialog.exec();
}

}  // namespace ui
