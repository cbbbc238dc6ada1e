#pragma once

// The one top-level window of the desktop program: the input panel on the left (typed text or
// loaded documents), the anonymize and de-anonymize tabs on the right, the session with its
// anonymizer, and the File, Tools and Help menus.
//
// The class is split over files by concern: main_window.cpp (frame, menus, closing),
// main_window_input.cpp (input panel and input source), main_window_output.cpp (output modes and
// rendering), main_window_loading.cpp (reading documents), main_window_session.cpp (session
// lifecycle and mapping export), main_window_tabs.cpp (the anonymize and de-anonymize tabs),
// main_window_anonymize.cpp (NER language and the anonymize flow), main_window_status.cpp (status
// footer, mapping views, document warnings), main_window_deanonymize.cpp (de-anonymize flow),
// main_window_mapping_events.cpp (the mapping viewer's events), main_window_save.cpp (copying and saving text output),
// main_window_preserved_save.cpp (DOCX and PDF in the source's look), main_window_preview.cpp
// (the large input preview), main_window_tools.cpp (Tools and Help actions),
// main_window_updates.cpp (update check and installer download).
//
// GUI thread only. Reading documents and anonymizing run on a worker thread while the window
// shows the wait cursor and takes no input (ui/app/busy_work.h); a long anonymization shows its
// step and can be cancelled. The update check and the
// installer download run on worker threads of their own; the window stops and waits for them
// before it goes away.

#include "core/anonymization/alias_provider.h"
#include "core/anonymization/anonymizer.h"
#include "core/anonymization/deanonymizer.h"
#include "core/anonymization/session.h"
#include "core/documents/readers/document_models.h"
#include "ui/app/guarded.h"
#include "ui/main_window/main_window_services.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressDialog;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTextEdit;

namespace ui {

namespace components {
class EmptyState;
class StatusFooter;
}  // namespace components

struct AnonymizeOutcome;
struct AnonymizeRequest;
class DocumentPreviewWindow;
class DropZone;
class MappingViewer;

namespace updater {
class DownloadUpdateThread;
class UpdateCheckerThread;
}  // namespace updater

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using LoadedDocument = core::documents::readers::LoadedDocument;
    using AnonymizedDocument = core::documents::readers::AnonymizedDocument;
    using OutputMode = core::documents::readers::OutputMode;

    // Language code → display name of the NER-language selector, in this order.
    static const std::array<std::pair<const char *, const char *>, 5> &NER_LANGUAGE_NAMES();

    // Builds the whole window (the first session loads the NER pipelines), loads the initial
    // files and starts the silent update check; it does not show the window. Failures of the
    // construction reach the caller.
    explicit MainWindow(const QStringList &initial_files = {},
                        MainWindowServices services = MainWindowServices::defaults());
    ~MainWindow() override;

    // The designed size 1400 x 900, made smaller where the screen's available area is.
    static QSize initial_size_for(const QSize &available);

    // State the other parts of the program and the tests read.
    const std::shared_ptr<core::anonymization::Session> &session() const { return session_; }
    const std::shared_ptr<core::anonymization::Anonymizer> &anonymizer() const {
        return anonymizer_;
    }
    const std::optional<LoadedDocument> &current_loaded_document() const {
        return current_loaded_document_;
    }
    const std::optional<AnonymizedDocument> &current_anonymized_document() const {
        return current_anonymized_document_;
    }
    const QString &input_source_kind() const { return input_source_kind_; }
    const QString &input_source_label_text() const { return input_source_label_text_; }
    bool input_has_rich_source() const { return input_has_rich_source_; }
    OutputMode input_widget_mode() const { return input_widget_mode_; }
    QSplitter *main_splitter() const { return main_splitter_; }
    // The preview windows opened and still kept, in opening order.
    std::vector<DocumentPreviewWindow *> preview_windows() const;
    // The workers and the progress dialog of the last update check and download (null before).
    updater::UpdateCheckerThread *update_checker() const { return update_checker_; }
    updater::DownloadUpdateThread *downloader() const { return downloader_; }
    QProgressDialog *download_progress() const { return download_progress_; }

    // --- frame (main_window.cpp) ---
    void _build_menu();
    void _build_central();
    QSplitter *_build_splitter();

    // --- input panel (main_window_input.cpp) ---
    QWidget *_build_left_panel();
    void _on_input_text_dropped(const QString &text);
    static QString _source_icon_for_format(const QString &source_format);
    void _set_input_source_banner_for_document(const std::vector<LoadedDocument> &loaded_documents,
                                               const QStringList &paths);
    void _set_input_source_banner_for_text();
    static bool _html_has_rich_content(const QString &html);
    void _on_input_editor_text_changed();
    bool _is_force_plain_enabled() const;
    void _on_force_plain_toggled(bool checked);
    // --- large input preview (main_window_preview.cpp) ---
    // Opens a new preview window with a snapshot of the input in the selected mode.
    void _open_input_preview();

    // --- output modes and rendering (main_window_output.cpp) ---
    static QString _mode_label(OutputMode mode);
    OutputMode _selected_input_mode() const;
    static OutputMode _preferred_mode_for_loaded_document(const LoadedDocument &loaded);
    void _update_input_mode_selector();
    void _on_input_mode_changed();
    void _capture_input_source_if_plain();
    LoadedDocument _resolve_loaded_document_for_input(const QString &text) const;
    void _render_input_preview();
    void _apply_input_preview_style(OutputMode mode);
    void _render_anonymized_output();
    void _apply_output_render_style(OutputMode mode);
    void _update_anon_stack();
    bool _can_save_preserved_docx() const;
    bool _can_save_preserved_pdf() const;
    bool _can_save_preserved_output() const;
    void _update_docx_save_action();

    // --- document loading (main_window_loading.cpp) ---
    void _on_open_files();
    void _load_files(const QStringList &paths);
    void _load_response_files(const QStringList &paths);

    // --- session lifecycle (main_window_session.cpp) ---
    void _new_session();
    void _on_new_session();
    // Returns whether the session was written (false when cancelled or failed).
    bool _on_save_session();
    void _on_load_session();
    void _apply_loaded_session(core::anonymization::Session loaded_session);
    void _on_export_mappings();
    // Whether the session holds mappings that no saved or loaded file has.
    bool _has_unsaved_mappings() const;
    // Before the current session is replaced or the window closes: true when it holds no
    // unsaved mapping, or the user saved it or chose to discard it.
    bool _may_drop_session();

    // --- tabs (main_window_tabs.cpp), NER language and anonymize flow (main_window_anonymize.cpp) ---
    QTabWidget *_build_right_tabs();
    QWidget *_build_anon_tab();
    QWidget *_build_anon_toolbar();
    QWidget *_build_anon_content();
    QWidget *_build_deanon_tab();
    void _populate_ner_language_combo();
    void _on_ner_language_changed(int index);
    void _apply_saved_ner_override();
    void _on_anonymize();
    void _on_apply_exclusions();
    void _anonymize_with_options(bool apply_exclusions);
    void _copy_anon_as(const QString &fmt);
    void _save_anon_as(const QString &fmt, const QString &strategy = QStringLiteral("auto"));
    // The output view's context menu, built anew for each request; the request shows it there.
    std::unique_ptr<QMenu> _build_anon_output_context_menu();
    void _anon_output_context_menu(const QPoint &pos);
    // --- copying and saving (main_window_save.cpp) ---
    void _copy_to_clipboard(const QString &text);
    void _save_text_to_file(const QString &text, const QString &default_name,
                            const QString &file_filter = QStringLiteral("File di testo (*.txt)"));
    // --- de-anonymize flow (main_window_deanonymize.cpp), viewer events (..._mapping_events) ---
    void _on_deanonymize();
    void _on_exclusion_changed(const QString &original, bool is_excluded);
    void _on_alias_changed(const QString &original, const QString &alias);
    void _on_permanent_exclusions_updated();
    void _on_mapping_imported();

    // --- status, mapping views and warnings (main_window_status.cpp) ---
    void _build_status();
    void _update_status();
    void _update_deanon_button_state();
    void _refresh_mapping_views();
    void _refresh_deanon_mapping_table();
    void _show_document_warnings(const QStringList &warnings,
                                 const QString &title = QStringLiteral("Avvisi documento"));

    // --- preserved-format save (main_window_preserved_save.cpp) ---
    void _save_preserved_output(const QString &strategy = QStringLiteral("auto"));
    // The strategy chosen to try next, or none when cancelled or none is left.
    std::optional<QString> _ask_pdf_retry_strategy(const QString &error_message,
                                                   const QStringList &available_strategies);

    // --- Tools and Help ---
    void _on_preferences();
    // Offers to delete installed models that no working language selects any more.
    void _check_and_cleanup_obsolete_models();
    void _on_run_setup();
    void _on_view_logs();
    void _on_about();

    // --- update check and installer download (main_window_updates.cpp) ---
    // Starts a check unless one still runs; a silent one (`manual` false) shows only an offer.
    void _check_for_updates(bool manual = false);
    void _on_update_available(const QString &version, const QString &notes,
                              const QString &download_url);
    void _on_update_up_to_date(const QString &current_version);
    void _on_update_error(const QString &error);
    void _start_update_download(const QString &download_url);
    void _on_download_progress(qint64 downloaded, qint64 total);
    void _on_download_complete(const QString &dest_path);
    void _on_download_error(const QString &error);

protected:
    // Asks once before a session with unsaved mappings is lost; refuses while work runs.
    void closeEvent(QCloseEvent *event) override;

private:
    core::anonymization::AliasStyle read_alias_style() const;
    // The steps of the anonymize flow: the text to anonymize (none, after a warning, when it is
    // blank), the options and document collected for the worker, the run on the worker (none
    // when cancelled), and the window brought up to date with what the run made.
    std::optional<QString> anonymize_source_text();
    AnonymizeRequest collect_anonymize_request(const QString &source_text,
                                               bool apply_exclusions) const;
    std::optional<AnonymizeOutcome> run_anonymize_request(const AnonymizeRequest &request);
    void show_anonymize_outcome(AnonymizeOutcome outcome, bool apply_exclusions);
    // Whether the input editor's content is formatted (lists, headings, tables, links, or
    // characters with a format of their own), as typed or plainly pasted text never is.
    bool editor_has_formatting() const;
    void install_session(std::shared_ptr<core::anonymization::Session> session);
    // Cancels the update workers and waits for them, without any of their signals arriving.
    void stop_update_workers();
    void mark_session_saved();
    // Connects a signal to a member operation through the slot guard.
    template <typename Sender, typename Signal, typename Slot>
    void connect_guarded(Sender *sender, Signal signal, Slot slot);

    MainWindowServices services_;

    // Window state, in the order the constructor sets it.
    std::shared_ptr<core::anonymization::Session> session_;
    std::shared_ptr<core::anonymization::Anonymizer> anonymizer_;
    std::shared_ptr<core::anonymization::DeAnonymizer> deanonymizer_;
    std::optional<LoadedDocument> current_loaded_document_;
    std::optional<AnonymizedDocument> current_anonymized_document_;
    QString input_plain_source_;
    QString input_rich_html_source_;
    bool input_has_rich_source_ = false;
    QString input_source_kind_ = QStringLiteral("text");
    QString input_source_label_text_;
    bool is_rendering_input_preview_ = false;
    OutputMode input_widget_mode_ = OutputMode::PLAIN;
    std::optional<QString> last_warning_fingerprint_;
    // The mappings as last saved or loaded, to tell whether closing would lose any.
    std::vector<core::anonymization::Mapping> saved_mappings_;
    std::vector<std::unique_ptr<DocumentPreviewWindow>> preview_windows_;
    // Children of the window; replaced by the next check or download.
    updater::UpdateCheckerThread *update_checker_ = nullptr;
    updater::DownloadUpdateThread *downloader_ = nullptr;
    QProgressDialog *download_progress_ = nullptr;

    // Widgets, created once by the builders.
    QSplitter *main_splitter_ = nullptr;
    QLabel *input_source_label_ = nullptr;
    DropZone *input_drop_ = nullptr;
    QComboBox *input_mode_selector_ = nullptr;
    QCheckBox *force_plain_checkbox_ = nullptr;
    QTextEdit *input_edit_ = nullptr;
    QPushButton *anon_btn_ = nullptr;
    QComboBox *ner_language_combo_ = nullptr;
    QAction *save_docx_action_ = nullptr;
    QMenu *save_pdf_submenu_ = nullptr;
    QAction *save_pdf_auto_action_ = nullptr;
    QAction *save_pdf_precise_action_ = nullptr;
    QAction *save_pdf_visual_action_ = nullptr;
    QAction *save_pdf_remove_action_ = nullptr;
    QAction *save_pdf_scrambler_action_ = nullptr;
    QStackedWidget *anon_stack_ = nullptr;
    components::EmptyState *anon_empty_ = nullptr;
    QTextEdit *anon_output_ = nullptr;
    MappingViewer *mapping_viewer_ = nullptr;
    DropZone *response_drop_ = nullptr;
    QTextEdit *response_edit_ = nullptr;
    QTableWidget *deanon_mapping_table_ = nullptr;
    QPushButton *deanon_btn_ = nullptr;
    QTextEdit *final_output_ = nullptr;
    components::StatusFooter *status_footer_ = nullptr;
};

template <typename Sender, typename Signal, typename Slot>
void MainWindow::connect_guarded(Sender *sender, Signal signal, Slot slot) {
    connect(sender, signal, this, guarded(std::move(slot)));
}

}  // namespace ui
