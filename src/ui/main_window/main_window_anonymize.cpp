/*
 * Takes the input from the window through one anonymization run and back, and keeps the NER
 * language choice in step between selector, detector and settings. A run passes through four
 * stages: pick the text, collect options and document on the GUI thread, process them on a worker
 * against a copy of the session, then install the result and redraw. The worker function touches
 * no widget; everything it needs is handed to it. An empty stored language code means automatic
 * detection throughout.
 */
#include "ui/main_window/main_window.h"

#include "base/errors.h"
#include "base/text.h"
#include "config/settings_keys.h"
#include "core/anonymization/document_outputs.h"
#include "core/anonymization/entity_catalogue.h"
#include "core/i18n.h"
#include "core/models/language_manager.h"
#include "ui/app/busy_work.h"
#include "ui/main_window/anonymize_request.h"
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

// On the worker thread: the language, then the anonymization of every form of the document.
MainWindow::AnonymizedDocument anonymize_off_gui_thread(const AnonymizeRequest &request,
                                                        core::anonymization::Anonymizer &anonymizer,
                                                        WorkProgress &progress) {
    // Language precedence: a non-empty override, then the detected language, then the primary one.
    // With primary "it" and override "de" the run uses "de" and never reports the detection step.
    core::anonymization::AnonymizeOptions options = request.options;
    options.language = request.primary_language;
    if (request.override_language && !request.override_language->isEmpty()) {
        options.language = *request.override_language;
    } else {
        progress.step(request.steps[0]);
        // Detection is optional: a standard exception from it leaves the run on the primary
        // language instead of ending it.
        try {
            options.language =
                anonymizer.detector()->detect_language(request.source_text, request.primary_language);
        } catch (const std::exception &) {
            options.language = request.primary_language;
        }
    }
    progress.step(request.steps[1]);
    MainWindow::AnonymizedDocument anonymized =
        core::anonymization::anonymize_loaded_document(request.loaded, anonymizer, options);
    progress.step(request.steps[2]);
    // The rendered forms get the same exclusions as the run: the chosen mappings and the permanent
    // ones are merged for the scrub.
    const ScrubOptions scrub{options.excluded_mappings | options.permanent_exclusions,
                             options.excluded_categories};
    // Read after the anonymization, so the list includes the pairs this run has added.
    const std::vector<core::anonymization::Mapping> &mappings =
        anonymizer.session()->iter_mappings();
    anonymized.markdown_text = scrub_rendered_markdown(anonymized.markdown_text, mappings, scrub);
    anonymized.rich_text_html = scrub_rendered_html(anonymized.rich_text_html, mappings, scrub);
    return anonymized;
}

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
    // Clearing and refilling moves the current index; the blocker keeps that from being taken for
    // a choice by the user.
    const QSignalBlocker blocker(ner_language_combo_);
    ner_language_combo_->clear();
    // The first entry carries no item data, and _on_ner_language_changed recognises automatic
    // detection by that invalid variant.
    ner_language_combo_->addItem(t(QStringLiteral("settings.auto_detect")));
    for (const QString &code : core::models::get_working_languages()) {
        // With working languages it, en and de and a detector for it and de, the selector offers
        // automatic, Italiano and Deutsch.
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
    core::detection::EntityDetector &detector = *anonymizer_->detector();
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
        // A refused language puts all three places back to automatic: the detector here, the
        // selector with its signals blocked so this handler is not entered again, and the setting
        // through the emptied code below.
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

// Brings the detector in line with the setting first, then the selector, which may not exist yet
// when a session is made before the widgets.
void MainWindow::_apply_saved_ner_override() {
    if (!anonymizer_ || !anonymizer_->detector())
        return;
    core::detection::EntityDetector &detector = *anonymizer_->detector();
    QSettings settings;
    QString saved_lang = stored_ner_language(settings);
    if (!saved_lang.isEmpty()) {
        try {
            detector.set_override_language(saved_lang);
        } catch (const base::ValueError &) {
            detector.clear_override_language();
            // Erased, so that a code the detector refuses is not tried again on the next call.
            settings.setValue(keys::NER_LANGUAGE_OVERRIDE.name(), QString());
            saved_lang.clear();
        }
    } else {
        detector.clear_override_language();
    }
    if (!ner_language_combo_)
        return;
    // Refilled before the search, because the entries and thus their indexes depend on the current
    // detector.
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
    const std::optional<QString> source_text = anonymize_source_text();
    if (!source_text)
        return;
    const WaitCursor wait;
    try {
        std::optional<AnonymizeOutcome> outcome =
            run_anonymize_request(collect_anonymize_request(*source_text, apply_exclusions));
        // Nothing returned is reported as a cancelled run with a four-second note; an exception
        // goes to the error box below.
        if (!outcome) {
            statusBar()->showMessage(t(QStringLiteral("msg.anonymize_cancelled")), 4000);
            return;
        }
        show_anonymize_outcome(std::move(*outcome), apply_exclusions);
    } catch (const std::exception &e) {
        prompter().critical(this, t(QStringLiteral("msg.anonymize_error_title")),
                            t(QStringLiteral("msg.anonymize_error"),
                              {{QStringLiteral("error"), base::error_message(e)}}));
    }
}

std::optional<QString> MainWindow::anonymize_source_text() {
    QString source_text;
    // A loaded document's own text wins over the editor, which may show a rendered form of it; a
    // document with only blank text falls back to the editor. Stripping serves the test alone, so
    // the text goes on with its outer spaces.
    if (current_loaded_document_ &&
        !base::text::strip(current_loaded_document_->plain_text).isEmpty())
        source_text = current_loaded_document_->plain_text;
    else
        source_text = input_edit_->toPlainText();
    if (base::text::strip(source_text).isEmpty()) {
        prompter().warning(this, t(QStringLiteral("msg.input_empty_title")),
                           t(QStringLiteral("msg.input_empty_anonymize")));
        return std::nullopt;
    }
    return source_text;
}

AnonymizeRequest MainWindow::collect_anonymize_request(const QString &source_text,
                                                       bool apply_exclusions) const {
    AnonymizeRequest request{.loaded = _resolve_loaded_document_for_input(source_text),
                             .source_text = source_text};
    const QSettings settings;
    QStringList enabled;
    for (const QString &name :
         core::anonymization::get_entity_types_for_selected_languages(&settings)) {
        if (keys::value(settings, keys::ENTITY_ENABLED, name).toBool())
            enabled.append(name);
    }
    request.options.enabled_entity_types = enabled;
    // The viewer's exclusions count only when the user applies them; a plain run leaves them out,
    // while forced words and the permanent lists count in both cases.
    if (apply_exclusions) {
        request.options.excluded_mappings = mapping_viewer_->get_excluded_mappings();
        request.options.excluded_categories = mapping_viewer_->get_excluded_categories();
    }
    request.options.permanent_exclusions = ExclusionsPage::get_permanent_exclusions();
    request.options.forced_words = mapping_viewer_->get_forced_words();
    request.options.permanent_forced_words = ForcedPage::get_permanent_forced();

    const QStringList selected_languages = core::models::get_working_languages();
    request.primary_language =
        selected_languages.isEmpty() ? QStringLiteral("it") : selected_languages.front();
    request.override_language = anonymizer_->detector()->get_override_language();
    // Order matters: anonymize_off_gui_thread addresses these texts as 0, 1 and 2. They are
    // translated here, before the worker starts.
    request.steps = {t(QStringLiteral("busy.step.language")),
                     t(QStringLiteral("busy.step.detect")),
                     t(QStringLiteral("busy.step.forms"))};
    return request;
}

std::optional<AnonymizeOutcome> MainWindow::run_anonymize_request(const AnonymizeRequest &request) {
    // The work runs on a copy of the session, so that a cancelled run leaves no alias behind
    // and the window's session changes only when the run completes.
    auto scratch_session = std::make_shared<core::anonymization::Session>(*session_);
    auto scratch = std::make_shared<core::anonymization::Anonymizer>(
        scratch_session, anonymizer_->alias_provider(), anonymizer_->detector());
    // Shared ownership and capture by value keep request, anonymizer and result alive for a
    // cancelled worker that finishes after this function has returned.
    auto document = std::make_shared<std::optional<AnonymizedDocument>>();
    const bool completed = run_cancellable_off_gui_thread(
        this, t(QStringLiteral("busy.anonymize_title")),
        [request, scratch, document](WorkProgress &progress) {
            *document = anonymize_off_gui_thread(request, *scratch, progress);
        });
    if (!completed || !*document)
        return std::nullopt;
    return AnonymizeOutcome{request.loaded, std::move(**document), std::move(*scratch_session)};
}

// Assigns into the existing session object instead of replacing the pointer, so other holders of
// it see the new pairs. State is stored before anything is drawn, since the render and refresh
// calls depend on it.
void MainWindow::show_anonymize_outcome(AnonymizeOutcome outcome, bool apply_exclusions) {
    *session_ = std::move(outcome.session);
    // Typed input has no loaded document to keep, so only a document run stores the resolved one.
    if (input_source_kind_ == u"document")
        current_loaded_document_ = outcome.loaded;
    current_anonymized_document_ = std::move(outcome.document);

    _update_input_mode_selector();
    _render_input_preview();
    _render_anonymized_output();
    _show_document_warnings(current_anonymized_document_->warnings,
                            t(QStringLiteral("dialog.anon_warnings.title")));
    _refresh_mapping_views();
    _update_status();
    if (apply_exclusions) {
        const qsizetype excluded_count = mapping_viewer_->get_excluded_mappings().size();
        statusBar()->showMessage(t(QStringLiteral("status.variations_applied"),
            {{QStringLiteral("count"), QString::number(excluded_count)}}),
                                 3000);
    }
}

}  // namespace ui
