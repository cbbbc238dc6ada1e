/*
 * Manages the life of the anonymization session: creating, saving, loading, replacing and
 * exporting it. install_session is the single place here where session_ changes, together with the
 * anonymizer and deanonymizer that share it. saved_mappings_ is a snapshot of the last saved
 * state; comparing it with the live mappings tells whether work would be lost, and
 * _may_drop_session asks before a session is replaced. Handlers then clear the documents and views
 * that belonged to the old session.
 */
#include "ui/main_window/main_window.h"

#include "base/errors.h"
#include "config/settings_keys.h"
#include "core/documents/readers/reader_factory.h"
#include "core/i18n.h"
#include "ui/mapping_viewer/mapping_viewer.h"
#include "ui/prompter/prompter.h"

#include <QCheckBox>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>

namespace ui {

using core::t;
namespace keys = config::settings_keys;

namespace {

// Order matters: the same mappings in another sequence count as different. The four-iterator form
// of std::equal also returns false for different lengths, so neither vector is read past its end.
// Fields other than these three do not count as a change.
bool same_mappings(const std::vector<core::anonymization::Mapping> &a,
                   const std::vector<core::anonymization::Mapping> &b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const core::anonymization::Mapping &x, const core::anonymization::Mapping &y) {
            return x.entity_type == y.entity_type && x.original == y.original && x.alias == y.alias;
        });
}

}  // namespace

// A stored text that cannot be parsed falls back to PLAUSIBLE, so a bad preference does not stop a
// session from being installed.
core::anonymization::AliasStyle MainWindow::read_alias_style() const {
    const QString stored = keys::value(QSettings(), keys::ALIAS_STYLE).toString();
    try {
        return core::anonymization::alias_style_from_text(stored);
    } catch (const base::ValueError &) {
        return core::anonymization::AliasStyle::PLAUSIBLE;
    }
}

// The alias style is read once here, so the provider made for this session does not follow a later
// change of the preference by itself. session_ must be set before the objects that share it are
// built and before mark_session_saved reads it. A session just installed therefore starts without
// unsaved changes, whether it is new or loaded.
void MainWindow::install_session(std::shared_ptr<core::anonymization::Session> session) {
    auto provider = std::make_shared<core::anonymization::AliasProvider>(read_alias_style());
    session_ = std::move(session);
    anonymizer_ =
        std::make_shared<core::anonymization::Anonymizer>(session_, provider, services_.detector());
    deanonymizer_ = std::make_shared<core::anonymization::DeAnonymizer>(session_);
    mark_session_saved();
}

// Needs a session. Call it only when the current mappings are known to be stored or need no
// saving.
void MainWindow::mark_session_saved() { saved_mappings_ = session_->iter_mappings(); }

// A session without mappings never counts as unsaved, even when the snapshot still holds some.
bool MainWindow::_has_unsaved_mappings() const {
    return session_ && session_->mapping_count() > 0 &&
           !same_mappings(session_->iter_mappings(), saved_mappings_);
}

// Returns true when the session may be replaced: nothing is unsaved, the user discards it, or the
// save succeeds. Choosing Save and then cancelling the file dialog, or a failed write, returns
// false, so the session stays.
bool MainWindow::_may_drop_session() {
    if (!_has_unsaved_mappings())
        return true;
    const QMessageBox::StandardButton answer = prompter().message(
        this, Prompter::Kind::Question, t(QStringLiteral("msg.unsaved_session_title")),
        t(QStringLiteral("msg.unsaved_session")),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return answer == QMessageBox::Discard || (answer == QMessageBox::Save && _on_save_session());
}

// Resets the state without asking and without clearing the text widgets; _on_new_session does both
// around this call.
void MainWindow::_new_session() {
    install_session(std::make_shared<core::anonymization::Session>());
    _apply_saved_ner_override();
    current_loaded_document_.reset();
    current_anonymized_document_.reset();
    // Forgetting the fingerprint lets a warning already shown in the old session open its dialog
    // again.
    last_warning_fingerprint_.reset();
    input_plain_source_.clear();
    input_rich_html_source_.clear();
    input_has_rich_source_ = false;
    input_source_kind_ = QStringLiteral("text");
    input_source_label_text_ = t(QStringLiteral("label.source_free_text"));
    if (force_plain_checkbox_)
        force_plain_checkbox_->setChecked(false);
}

void MainWindow::_on_new_session() {
    // Unsaved mappings get the question that closing asks; it confirms the new session too.
    if (_has_unsaved_mappings()) {
        if (!_may_drop_session())
            return;
    } else if (prompter().question(this, t(QStringLiteral("msg.confirm_title")),
                                   t(QStringLiteral("msg.confirm_new_session"))) !=
               QMessageBox::Yes) {
        return;
    }
    _new_session();
    input_edit_->clear();
    anon_output_->clear();
    response_edit_->clear();
    final_output_->clear();
    mapping_viewer_->reset_forced_words();
    _refresh_mapping_views();
    current_loaded_document_.reset();
    current_anonymized_document_.reset();
    input_plain_source_.clear();
    input_rich_html_source_.clear();
    input_has_rich_source_ = false;
    input_widget_mode_ = OutputMode::PLAIN;
    _set_input_source_banner_for_text();
    _update_input_mode_selector();
    _render_input_preview();
    _update_anon_stack();
    _update_status();
    // The preserved-format save entries follow the (now absent) anonymized document.
    _update_docx_save_action();
}

// Returns true only when the file was written, because _may_drop_session relies on it before a
// session is given up.
bool MainWindow::_on_save_session() {
    const QString proposed = QStringLiteral("session-") + session_->id() +
                             QStringLiteral(".vmsession");
    const QString path = prompter().save_file_name(
        this, t(QStringLiteral("dialog.save_session.title")), proposed,
        t(QStringLiteral("dialog.save_session.filter")));
    if (path.isEmpty())
        return false;
    try {
        session_->save_encrypted(path, services_.session_key());
        // Must follow the write: if save_encrypted throws, the mappings still count as unsaved.
        mark_session_saved();
        statusBar()->showMessage(t(QStringLiteral("status.session_saved"),
            {{QStringLiteral("path"), path}}), 3500);
        return true;
    } catch (const std::exception &e) {
        prompter().critical(this, t(QStringLiteral("msg.error")),
                            QStringLiteral("Impossibile salvare la sessione:\n") +
                                base::error_message(e));
        return false;
    }
}

// Asks about unsaved mappings before the file dialog opens.
void MainWindow::_on_load_session() {
    if (!_may_drop_session())
        return;
    const QString path = prompter().open_file_name(
        this, t(QStringLiteral("dialog.load_session.title")), QString(),
        t(QStringLiteral("dialog.save_session.filter")));
    if (path.isEmpty())
        return;
    try {
        // Loaded into a local object first, so a file that cannot be read or decrypted leaves the
        // current session and the views untouched. The key comes from the same service that
        // _on_save_session uses.
        core::anonymization::Session loaded =
            core::anonymization::Session::load_encrypted(path, services_.session_key());
        _apply_loaded_session(std::move(loaded));
        statusBar()->showMessage(t(QStringLiteral("status.session_loaded"),
            {{QStringLiteral("id"), session_->id()},
             {QStringLiteral("count"), QString::number(session_->mapping_count())}}),
                                 4000);
    } catch (const std::exception &e) {
        prompter().critical(this, t(QStringLiteral("msg.error")),
                            QStringLiteral("Impossibile caricare la sessione:\n") +
                                base::error_message(e));
    }
}

// Unlike a new session, this keeps the loaded input document and the input text. The anonymized
// text, the response and the final output are cleared because they belong to the aliases of the
// previous session.
void MainWindow::_apply_loaded_session(core::anonymization::Session loaded_session) {
    install_session(std::make_shared<core::anonymization::Session>(std::move(loaded_session)));
    current_anonymized_document_.reset();
    last_warning_fingerprint_.reset();
    anon_output_->clear();
    response_edit_->clear();
    final_output_->clear();
    mapping_viewer_->reset_forced_words();
    _refresh_mapping_views();
    _update_docx_save_action();
    _update_anon_stack();
    _update_status();
}

// Exporting does not call mark_session_saved, so mappings that were only exported still lead to
// the question about unsaved work.
void MainWindow::_on_export_mappings() {
    const QString title = t(QStringLiteral("dialog.export.title"));
    if (session_->mapping_count() == 0) {
        prompter().warning(this, title, t(QStringLiteral("msg.export.empty_session")));
        return;
    }
    const QString filter = QStringList{t(QStringLiteral("dialog.export.filter_csv")),
                                       t(QStringLiteral("dialog.export.filter_json")),
                                       t(QStringLiteral("dialog.export.filter_all"))}
                               .join(QStringLiteral(";;"));
    QString selected_filter;
    const QString path = prompter().save_file_name(this, title, QString(), filter,
                                                   &selected_filter);
    if (path.isEmpty())
        return;
    try {
        // Either the suffix or the chosen filter is enough for JSON: "names.json" gives JSON under
        // any filter, and a name without a suffix does so when the filter text contains "JSON".
        // Everything else becomes CSV. Translations of the JSON filter must therefore keep that
        // word in capitals.
        const bool json = core::documents::readers::_suffix(path) == u".json" ||
                          selected_filter.contains(QLatin1String("JSON"));
        if (json)
            services_.export_to_json(*session_, path);
        else
            services_.export_to_csv(*session_, path);
        prompter().information(this, title,
                               t(QStringLiteral("msg.export.success"),
                                 {{QStringLiteral("path"), path}}));
    } catch (const std::exception &e) {
        prompter().critical(this, title,
                            t(QStringLiteral("msg.export.error"),
                              {{QStringLiteral("error"), base::error_message(e)}}));
    }
}

}  // namespace ui
