#include "ui/main_window/main_window.h"

#include "base/errors.h"
#include "base/text.h"
#include "config/settings_keys.h"
#include "core/detectors/entity_catalogue.h"
#include "core/document_outputs.h"
#include "core/i18n.h"
#include "core/language_manager.h"
#include "ui/app/busy_work.h"
#include "ui/main_window/rich_text_scrub.h"
#include "ui/mapping_viewer/mapping_viewer.h"
#include "ui/preferences/pages/exclusions.h"
#include "ui/preferences/pages/forced.h"
#include "ui/prompter/prompter.h"

#include <QComboBox>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>

namespace ui {

using core::t;
namespace keys = config::settings_keys;

namespace {

// The stored NER language: a text, else "" (automatic detection).
QString stored_ner_language(const QSettings &settings) {
    const QVariant value = keys::value(settings, keys::NER_LANGUAGE_OVERRIDE);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

}  // namespace

void MainWindow::_populate_ner_language_combo() {
    if (!ner_language_combo_)
        return;
    QStringList supported;
    if (anonymizer_ && anonymizer_->detector())
        supported = anonymizer_->detector()->supported_languages();
    const QSignalBlocker blocker(ner_language_combo_);
    ner_language_combo_->clear();
    ner_language_combo_->addItem(t(QStringLiteral("settings.auto_detect")));
    for (const QString &code : core::get_working_languages()) {
        if (!supported.contains(code))
            continue;
        QString label = code;
        for (const auto &[name_code, name] : NER_LANGUAGE_NAMES()) {
            if (code == QLatin1String(name_code))
                label = QString::fromUtf8(name);
        }
        ner_language_combo_->addItem(label, code);
    }
}

void MainWindow::_on_ner_language_changed(int index) {
    if (!anonymizer_ || !anonymizer_->detector())
        return;
    core::detectors::EntityDetector &detector = *anonymizer_->detector();
    const QVariant data = ner_language_combo_->itemData(index);
    std::optional<QString> selected_lang_code;
    if (data.isValid())
        selected_lang_code = data.toString();
    try {
        if (selected_lang_code)
            detector.set_override_language(selected_lang_code);
        else
            detector.clear_override_language();
    } catch (const base::ValueError &) {
        detector.clear_override_language();
        {
            const QSignalBlocker blocker(ner_language_combo_);
            ner_language_combo_->setCurrentIndex(0);
        }
        selected_lang_code.reset();
        prompter().warning(this, t(QStringLiteral("msg.error")),
                           t(QStringLiteral("msg.ner_language_not_available")));
    }
    QSettings().setValue(keys::NER_LANGUAGE_OVERRIDE.name(), selected_lang_code.value_or(QString()));
}

void MainWindow::_apply_saved_ner_override() {
    if (!anonymizer_ || !anonymizer_->detector())
        return;
    core::detectors::EntityDetector &detector = *anonymizer_->detector();
    QSettings settings;
    QString saved_lang = stored_ner_language(settings);
    if (!saved_lang.isEmpty()) {
        try {
            detector.set_override_language(saved_lang);
        } catch (const base::ValueError &) {
            detector.clear_override_language();
            settings.setValue(keys::NER_LANGUAGE_OVERRIDE.name(), QString());
            saved_lang.clear();
        }
    } else {
        detector.clear_override_language();
    }
    if (!ner_language_combo_)
        return;
    _populate_ner_language_combo();
    const QSignalBlocker blocker(ner_language_combo_);
    int target_index = 0;
    if (!saved_lang.isEmpty()) {
        for (int i = 0; i < ner_language_combo_->count(); ++i) {
            if (ner_language_combo_->itemData(i).toString() == saved_lang) {
                target_index = i;
                break;
            }
        }
    }
    ner_language_combo_->setCurrentIndex(target_index);
}

void MainWindow::_on_anonymize() { _anonymize_with_options(false); }

void MainWindow::_on_apply_exclusions() { _anonymize_with_options(true); }

void MainWindow::_anonymize_with_options(bool apply_exclusions) {
    if (!anonymizer_ || !session_) {
        prompter().critical(this, t(QStringLiteral("msg.error")),
                            t(QStringLiteral("msg.session_not_initialized")));
        return;
    }
    QString source_text;
    if (current_loaded_document_ &&
        !base::text::strip(current_loaded_document_->plain_text).isEmpty())
        source_text = current_loaded_document_->plain_text;
    else
        source_text = input_edit_->toPlainText();
    if (base::text::strip(source_text).isEmpty()) {
        prompter().warning(this, t(QStringLiteral("msg.input_empty_title")),
                           t(QStringLiteral("msg.input_empty_anonymize")));
        return;
    }

    const WaitCursor wait;
    try {
        const LoadedDocument loaded = _resolve_loaded_document_for_input(source_text);
        const QSettings settings;
        core::AnonymizeOptions options;
        QStringList enabled;
        for (const QString &name :
             core::detectors::get_entity_types_for_selected_languages(&settings)) {
            if (keys::value(settings, keys::ENTITY_ENABLED, name).toBool())
                enabled.append(name);
        }
        options.enabled_entity_types = enabled;
        if (apply_exclusions) {
            options.excluded_mappings = mapping_viewer_->get_excluded_mappings();
            options.excluded_categories = mapping_viewer_->get_excluded_categories();
        }
        options.permanent_exclusions = ExclusionsPage::get_permanent_exclusions();
        options.forced_words = mapping_viewer_->get_forced_words();
        options.permanent_forced_words = ForcedPage::get_permanent_forced();

        const QStringList selected_languages = core::get_working_languages();
        const QString primary_language =
            selected_languages.isEmpty() ? QStringLiteral("it") : selected_languages.front();
        std::optional<QString> override_language;
        const std::shared_ptr<core::detectors::EntityDetector> detector = anonymizer_->detector();
        if (detector)
            override_language = detector->get_override_language();

        if (input_source_kind_ == u"document")
            current_loaded_document_ = loaded;

        // Detection and anonymization run on a worker thread; the window only repaints.
        std::optional<AnonymizedDocument> result;
        core::Anonymizer &anonymizer = *anonymizer_;
        run_off_gui_thread([&] {
            options.language = primary_language;
            if (override_language && !override_language->isEmpty()) {
                options.language = *override_language;
            } else if (detector) {
                try {
                    options.language = detector->detect_language(source_text, primary_language);
                } catch (const std::exception &) {
                    options.language = primary_language;
                }
            }
            AnonymizedDocument anonymized =
                core::anonymize_loaded_document(loaded, anonymizer, options);
            const ScrubOptions scrub{options.excluded_mappings | options.permanent_exclusions,
                                     options.excluded_categories};
            const std::vector<core::Mapping> &mappings = anonymizer.session()->iter_mappings();
            anonymized.markdown_text =
                scrub_rendered_markdown(anonymized.markdown_text, mappings, scrub);
            anonymized.rich_text_html =
                scrub_rendered_html(anonymized.rich_text_html, mappings, scrub);
            result = std::move(anonymized);
        });
        current_anonymized_document_ = std::move(result);

        _update_input_mode_selector();
        _render_input_preview();
        _render_anonymized_output();
        _show_document_warnings(current_anonymized_document_->warnings,
                                t(QStringLiteral("dialog.anon_warnings.title")));
        _refresh_mapping_views();
        _update_status();
        if (apply_exclusions) {
            const qsizetype excluded_count = mapping_viewer_->get_excluded_mappings().size();
            statusBar()->showMessage(
                QStringLiteral("\u2713 Variazioni applicate all'anonimizzazione (") +
                    QString::number(excluded_count) + QStringLiteral(" esclusioni)"),
                3000);
        }
    } catch (const std::exception &e) {
        prompter().critical(this, t(QStringLiteral("msg.anonymize_error_title")),
                            t(QStringLiteral("msg.anonymize_error"),
                              {{QStringLiteral("error"), base::error_message(e)}}));
    }
}

}  // namespace ui
