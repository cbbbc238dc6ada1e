/*
 * Builds one combo box and one description label per working language and stages the chosen
 * variants on save. The constructor builds the controls and then loads the stored choices into
 * them; codes_, combos_ and descriptions_ are filled together and share the language code as key.
 * A change of a combo's index runs update_description(), which gets its text from describe().
 * save() asks at most one question before it stages anything, and leaves out the codes held in
 * untouched_hidden_.
 */
#include "ui/preferences/pages/ner_models.h"

#include "core/i18n.h"
#include "core/models/language_manager.h"
#include "core/models/transformer_deps.h"
#include "ui/components/catalogue_names.h"
#include "ui/preferences/pages/ner_models_internal.h"
#include "ui/preferences/preferences_stage.h"
#include "ui/prompter/prompter.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace ner_models_internal {

// Hands out the function-local static itself, so an assignment through the reference affects later
// calls. Which items a page offers is decided in build_ui(), so a replaced trf_available counts
// only for pages constructed afterwards; the other two checks are asked each time they are needed.
TransformerChecks &transformer_checks() {
    static TransformerChecks checks{&core::models::is_trf_available,
                                    &core::models::is_spacy_transformers_installed,
                                    &core::models::has_cuda_gpu};
    return checks;
}

// Replaces all three bindings at once. They repeat the initializer in transformer_checks(), so a
// change to one list belongs in the other too.
void reset_transformer_checks() {
    transformer_checks() = {&core::models::is_trf_available,
                            &core::models::is_spacy_transformers_installed,
                            &core::models::has_cuda_gpu};
}

}  // namespace ner_models_internal

namespace {

using ner_models_internal::transformer_checks;
using components::language_name;
using components::variant_text;
using core::t;

constexpr QLatin1StringView TRF("trf");

// Expects 0 to 4 stars and then gives four characters: 3 makes three filled stars and one hollow.
QString star_bar(int stars) {
    return QString(stars, QChar(0x2605)) + QString(4 - stars, QChar(0x2606));
}

// The runtime download in GB with one decimal: 2500 MB gives "2.5".
QString deps_size_gb() {
    return QString::number(core::models::TRANSFORMER_DEPS_SIZE_MB / 1000.0, 'f', 1);
}

}  // namespace

// load() walks codes_ and looks up combos_, so it has to come after build_ui() has filled them.
NerModelsPage::NerModelsPage(QWidget *parent) : PreferencesPage(parent) {
    build_ui();
    load();
}

void NerModelsPage::build_ui() {
    const auto [content, layout] = make_scrollable_body(12);

    auto *intro = new QLabel(core::t(QStringLiteral("dialog.language_models.desc")), content);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addSpacing(16);

    // The rows are fixed here, at construction. A language that becomes a working one later gets
    // no row from load(), which only passes over codes that have stopped being working languages.
    const QStringList working = core::models::get_working_languages();
    const bool trf_offered = transformer_checks().trf_available();
    for (const core::models::LanguageModel &language : core::models::AVAILABLE_LANGUAGES()) {
        const QString code = language.code;
        if (!working.contains(code))
            continue;
        auto *header =
            new QLabel(QStringLiteral("<b>%1</b>").arg(language_name(language)), content);
        auto *combo = new QComboBox(content);
        combo->setObjectName(QStringLiteral("ner_variant_") + code);
        for (const core::models::ModelVariant &variant :
             core::models::get_model_variants_for_language(code)) {
            if (variant.variant_key == TRF && !trf_offered)
                continue;
            // The item shows the label but carries the variant key as its data; load() searches by
            // that key and save() stages it.
            combo->addItem(variant_text(variant, QStringLiteral("label"), variant.label),
                           variant.variant_key);
        }
        auto *description = new QLabel(content);
        description->setWordWrap(true);
        description->setTextFormat(Qt::RichText);
        // The theme gives the colour, readable on either background.
        description->setProperty("role", QStringLiteral("description"));
        description->setStyleSheet(QStringLiteral("font-size: 0.9em; margin-bottom: 12px;"));
        // A label with a style sheet of its own counts as framed and would indent its text.
        description->setIndent(0);
        // Connected after filling, so the first item's selection renders nothing.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, code](int) {
            // An index change outside load() counts as a choice, so save() will stage this
            // language from then on. Changes made by load() still refresh the description.
            if (!loading_)
                untouched_hidden_.remove(code);
            update_description(code);
        });
        layout->addWidget(header);
        layout->addWidget(combo);
        layout->addWidget(description);
        codes_.append(code);
        combos_.insert(code, combo);
        descriptions_.insert(code, description);
    }
    layout->addStretch();
}

void NerModelsPage::load() {
    loading_ = true;
    untouched_hidden_.clear();
    const QStringList working = core::models::get_working_languages();
    for (const QString &code : codes_) {
        if (!working.contains(code))
            continue;
        const std::optional<core::models::ModelVariant> selected =
            core::models::get_selected_variant(code);
        // With no selected variant the combo keeps the item it shows, and save() stages that item
        // like a picked one.
        if (!selected)
            continue;
        QComboBox *combo = combos_.value(code);
        const int index = combo->findData(selected->variant_key);
        if (index >= 0) {
            combo->setCurrentIndex(index);
            // The signal alone is not enough: after filling, item 0 is already current, and
            // setting the same index again emits nothing, which would leave the label empty.
            update_description(code);
        } else {
            untouched_hidden_.insert(code);
        }
    }
    loading_ = false;
}

// Searches the language's full variant list, including a transformer variant the combo leaves out.
// An unknown key gives an empty string.
QString NerModelsPage::describe(const QString &language_code, const QString &variant_key) {
    for (const core::models::ModelVariant &variant :
         core::models::get_model_variants_for_language(language_code)) {
        if (variant.variant_key != variant_key)
            continue;
        QString text = variant_text(variant, QStringLiteral("description"), variant.description) +
                       t(QStringLiteral("ner.figures"),
                           {{QStringLiteral("accuracy"), star_bar(variant.accuracy_stars)},
                            {QStringLiteral("speed"), star_bar(variant.speed_stars)},
                            {QStringLiteral("size"), QString::number(variant.size_mb)}});
        if (variant.requires_gpu)
            text += t(QStringLiteral("ner.gpu_advised"));
        // Checked at each rendering, so the download note is absent the next time the text is
        // built once the runtime is present.
        if (variant_key == TRF && !transformer_checks().runtime_installed()) {
            text += t(QStringLiteral("ner.extra_download"),
                {{QStringLiteral("size"), deps_size_gb()}});
        }
        return text;
    }
    return {};
}

// The code must be one of codes_, because a missing entry would give a null combo here. An empty
// result from describe() leaves the label's earlier text in place.
void NerModelsPage::update_description(const QString &language_code) {
    const QString text =
        describe(language_code, combos_.value(language_code)->currentData().toString());
    if (!text.isEmpty())
        descriptions_.value(language_code)->setText(text);
}

bool NerModelsPage::save(PreferencesStage &stage) {
    bool trf_selected = false;
    for (const QString &code : codes_) {
        // One transformer variant in any combo is enough; the question is put once for the page,
        // not once per language.
        if (combos_.value(code)->currentData().toString() == TRF)
            trf_selected = true;
    }
    // A missing runtime takes precedence: then only the download question is asked, whatever the
    // GPU. With the runtime present but no CUDA GPU the performance question is asked, and with
    // both there is none.
    if (trf_selected) {
        const bool runtime = transformer_checks().runtime_installed();
        if (!runtime) {
            const auto answer = prompter().message(
                this, Prompter::Kind::Warning, t(QStringLiteral("ner.ai_download_title")),
                t(QStringLiteral("ner.ai_download"), {{QStringLiteral("size"), deps_size_gb()}}),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes)
                return false;
        } else if (!transformer_checks().cuda_gpu()) {
            const auto answer = prompter().message(
                this, Prompter::Kind::Information, t(QStringLiteral("ner.ai_performance_title")),
                t(QStringLiteral("ner.ai_performance")),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes)
                return false;
        }
    }
    // Staging waits until the questions are answered, so a declined question adds none of this
    // page's variants to the stage.
    for (const QString &code : codes_) {
        if (!untouched_hidden_.contains(code))
            stage.set_variant(code, combos_.value(code)->currentData().toString());
    }
    return true;
}

}  // namespace ui
