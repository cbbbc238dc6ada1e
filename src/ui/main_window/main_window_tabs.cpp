/*
 * Builds the widget tree of the tab area: one page that anonymizes and shows the result with its
 * mappings, and one that takes a response and turns the aliases back. _build_right_tabs calls the
 * page builders, which in turn call those for the toolbar and the content, and each returns a
 * parentless widget that the caller's layout or container adopts. Along the way the builders fill
 * pointer members of MainWindow, so a handler that uses such a widget must not run before its
 * builder has. Buttons and menus mostly forward to other MainWindow methods, told apart by a
 * format or strategy string.
 */
#include "ui/main_window/main_window.h"

#include "core/i18n.h"
#include "ui/components/empty_state.h"
#include "ui/drop_zone/drop_zone.h"
#include "ui/drop_zone/editor_file_drops.h"
#include "ui/mapping_viewer/mapping_viewer.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

using core::t;

namespace {

// The label has no parent until a layout takes it. "role" is a dynamic property, which a Qt style
// sheet can select on, and it is set before the label is first shown, so no restyling is needed.
QLabel *panel_header(const QString &text) {
    auto *label = new QLabel(text);
    label->setProperty("role", QStringLiteral("panel-header"));
    return label;
}

// A QToolBar has no stretch item as box layouts do, so an empty widget with an expanding policy
// takes the spare width and keeps the buttons before it together on the left.
QWidget *expanding_spacer() {
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return spacer;
}

}  // namespace

// The order of the addTab calls fixes the indexes: 0 is the anonymize page, 1 the deanonymize
// page. Code that selects a tab by index depends on it. The tab widget becomes the parent of both
// pages.
QTabWidget *MainWindow::_build_right_tabs() {
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("right_tabs"));
    tabs->addTab(_build_anon_tab(), t(QStringLiteral("tab.anonymize")));
    tabs->addTab(_build_deanon_tab(), t(QStringLiteral("tab.deanonymize")));
    return tabs;
}

QWidget *MainWindow::_build_anon_tab() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(_build_anon_toolbar());
    anon_stack_ = new QStackedWidget;
    anon_stack_->setObjectName(QStringLiteral("anon_stack"));
    anon_empty_ = new components::EmptyState(
        QStringLiteral("file-text"), t(QStringLiteral("empty.title")),
        t(QStringLiteral("empty.subtitle")),
        {t(QStringLiteral("empty.step1")), t(QStringLiteral("empty.step2")),
         t(QStringLiteral("empty.step3"))});
    anon_empty_->setObjectName(QStringLiteral("anon_empty"));
    // The first page added to a QStackedWidget is the one it shows, so the window opens on the
    // empty state at index 0. The output and mappings sit at index 1 and appear once the stack is
    // switched.
    anon_stack_->addWidget(anon_empty_);
    anon_stack_->addWidget(_build_anon_content());
    // Only the stack has a stretch factor, so the toolbar keeps its natural height and the stack
    // takes the rest.
    layout->addWidget(anon_stack_, 1);
    return page;
}

QWidget *MainWindow::_build_anon_toolbar() {
    auto *toolbar = new QToolBar;
    toolbar->setMovable(false);

    anon_btn_ = new QPushButton(t(QStringLiteral("btn.anonymize")));
    anon_btn_->setObjectName(QStringLiteral("anon_btn"));
    anon_btn_->setProperty("role", QStringLiteral("primary"));
    connect_guarded(anon_btn_, &QPushButton::clicked, [this] { _on_anonymize(); });
    toolbar->addWidget(anon_btn_);
    // A fixed-width empty widget stands in for spacing, which a toolbar cannot insert between two
    // chosen items.
    auto *gap = new QWidget;
    gap->setFixedWidth(16);
    toolbar->addWidget(gap);
    toolbar->addWidget(new QLabel(t(QStringLiteral("label.ner_language"))));

    ner_language_combo_ = new QComboBox;
    ner_language_combo_->setObjectName(QStringLiteral("ner_language_combo"));
    // The signal is connected while the combo is still empty. Adding the first item moves the
    // current index from -1 to 0, so filling the combo can already call the handler during
    // construction unless signals are blocked meanwhile.
    connect_guarded(ner_language_combo_, &QComboBox::currentIndexChanged,
                    [this](int index) { _on_ner_language_changed(index); });
    ner_language_combo_->setMaximumWidth(140);
    toolbar->addWidget(ner_language_combo_);
    // The combo is filled before the saved override is applied. After an accepted preferences
    // dialog _on_preferences repeats only the second step, so the entries made here have to serve
    // for that too.
    _populate_ner_language_combo();
    _apply_saved_ner_override();
    toolbar->addSeparator();

    // QPushButton::setMenu does not take ownership of the menu, so the window is made its parent
    // and deletes it.
    auto *copy_menu = new QMenu(this);
    copy_menu->setObjectName(QStringLiteral("anon_copy_menu"));
    // Each pair holds a translation key and the format name for the handler. std::pair deduces
    // const char * for both members, so literals of different lengths still give one common type
    // for the list.
    for (const auto &[key, fmt] : {std::pair{"menu.output_plain", "plain"},
                                   std::pair{"menu.output_markdown", "markdown"},
                                   std::pair{"menu.output_html", "html"}}) {
        QAction *action = copy_menu->addAction(t(QString::fromLatin1(key)));
        // The lambda keeps its own copy of the format because it runs long after the loop has
        // ended. Choosing the second entry, for example, calls _copy_anon_as with "markdown".
        const QString format = QString::fromLatin1(fmt);
        connect_guarded(action, &QAction::triggered, [this, format] { _copy_anon_as(format); });
    }
    auto *copy_button = new QPushButton(t(QStringLiteral("btn.copy_output")));
    copy_button->setMenu(copy_menu);
    toolbar->addWidget(copy_button);

    auto *save_menu = new QMenu(this);
    save_menu->setObjectName(QStringLiteral("anon_save_menu"));
    // The format names here are file extensions, "txt" and "md", where the copy menu passes
    // "plain" and "markdown". The two handlers take different sets of names, so the strings cannot
    // be shared between the loops.
    for (const auto &[key, fmt] : {std::pair{"menu.save_as_file_txt", "txt"},
                                   std::pair{"menu.save_as_file_md", "md"},
                                   std::pair{"menu.save_as_file_html", "html"}}) {
        QAction *action = save_menu->addAction(t(QString::fromLatin1(key)));
        const QString format = QString::fromLatin1(fmt);
        connect_guarded(action, &QAction::triggered, [this, format] { _save_anon_as(format); });
    }
    save_menu->addSeparator();
    // This entry and the PDF entries below start disabled and are kept in members so that they can
    // be enabled later. The three text formats above are usable from the start.
    save_docx_action_ = save_menu->addAction(QStringLiteral("Word (.docx)"));
    save_docx_action_->setEnabled(false);
    connect_guarded(save_docx_action_, &QAction::triggered,
                    [this] { _save_anon_as(QStringLiteral("docx")); });
    save_pdf_submenu_ = save_menu->addMenu(QStringLiteral("PDF (.pdf)"));
    // Adds one PDF entry to the submenu, which must exist by now. All of them save as "pdf" and
    // differ in the second argument: the precise entry ends in _save_anon_as("pdf",
    // "stream-replacement"). The action is returned so that the caller can keep it for enabling.
    const auto add_pdf = [this](const QString &text, const QString &strategy) {
        QAction *action = save_pdf_submenu_->addAction(text);
        action->setEnabled(false);
        connect_guarded(action, &QAction::triggered,
                        [this, strategy] { _save_anon_as(QStringLiteral("pdf"), strategy); });
        return action;
    };
    save_pdf_auto_action_ = add_pdf(t(QStringLiteral("menu.pdf.auto")), QStringLiteral("auto"));
    save_pdf_precise_action_ = add_pdf(t(QStringLiteral("menu.pdf.precise")),
                                       QStringLiteral("stream-replacement"));
    save_pdf_visual_action_ = add_pdf(t(QStringLiteral("menu.pdf.visual")),
                                      QStringLiteral("visual-overlay"));
    save_pdf_remove_action_ =
        add_pdf(t(QStringLiteral("settings.pdf.remove_fields")), QStringLiteral("remove-overlay"));
    save_pdf_scrambler_action_ = add_pdf(t(QStringLiteral("menu.pdf.scrambler")),
                                         QStringLiteral("char-scrambler"));
    auto *save_button = new QPushButton(t(QStringLiteral("btn.save")));
    save_button->setMenu(save_menu);
    toolbar->addWidget(save_button);
    toolbar->addWidget(expanding_spacer());
    return toolbar;
}

// Stacks the output over the mappings in a splitter, so that the user can shift height between
// them or collapse either one.
QWidget *MainWindow::_build_anon_content() {
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setChildrenCollapsible(true);

    auto *output_pane = new QWidget;
    auto *output_layout = new QVBoxLayout(output_pane);
    output_layout->setContentsMargins(8, 8, 8, 4);
    output_layout->addWidget(panel_header(t(QStringLiteral("label.anonymized_output"))));
    anon_output_ = new QTextEdit;
    anon_output_->setObjectName(QStringLiteral("anon_output"));
    anon_output_->setReadOnly(true);
    anon_output_->setPlaceholderText(t(QStringLiteral("label.anonymized_output")) +
                                     QStringLiteral("..."));
    // With the custom policy the editor emits a signal instead of opening its standard menu. For a
    // scroll area such as QTextEdit the position is in viewport coordinates, so the handler has to
    // map it before showing a menu on screen.
    anon_output_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect_guarded(anon_output_, &QTextEdit::customContextMenuRequested,
                    [this](const QPoint &pos) { _anon_output_context_menu(pos); });
    output_layout->addWidget(anon_output_, 1);

    auto *mapping_pane = new QWidget;
    auto *mapping_layout = new QVBoxLayout(mapping_pane);
    mapping_layout->setContentsMargins(8, 4, 8, 8);
    auto *header_row = new QHBoxLayout;
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->addWidget(panel_header(t(QStringLiteral("label.mappings"))));
    // The stretch between the header and the button pushes the button to the right edge.
    header_row->addStretch(1);
    auto *variations = new QPushButton(t(QStringLiteral("btn.apply_variations")));
    variations->setObjectName(QStringLiteral("apply_variations_btn"));
    variations->setToolTip(t(QStringLiteral("tooltip.apply_variations")));
    connect_guarded(variations, &QPushButton::clicked, [this] { _on_apply_exclusions(); });
    header_row->addWidget(variations);
    mapping_layout->addLayout(header_row);
    mapping_viewer_ = new MappingViewer;
    mapping_viewer_->setObjectName(QStringLiteral("mapping_viewer"));
    // The viewer names an entry by its original text and not by a table row, so these handlers do
    // not depend on how the table is sorted or filled.
    connect_guarded(mapping_viewer_, &MappingViewer::exclusion_changed,
                    [this](const QString &original, bool excluded) {
                        _on_exclusion_changed(original, excluded);
                    });
    connect_guarded(mapping_viewer_, &MappingViewer::alias_changed,
                    [this](const QString &original, const QString &alias) {
                        _on_alias_changed(original, alias);
                    });
    connect_guarded(mapping_viewer_, &MappingViewer::permanent_exclusions_changed,
                    [this] { _on_permanent_exclusions_updated(); });
    connect_guarded(mapping_viewer_, &MappingViewer::mapping_imported,
                    [this] { _on_mapping_imported(); });
    mapping_layout->addWidget(mapping_viewer_, 1);

    output_pane->setMinimumHeight(0);
    mapping_pane->setMinimumHeight(0);
    splitter->addWidget(output_pane);
    splitter->addWidget(mapping_pane);
    // Indexes follow the order of the addWidget calls, 0 for the output and 1 for the mappings, so
    // both panes must be in the splitter first. The sizes below pair up the same way and act as
    // weights: 220 to 520 gives the output about 30 percent of whatever height there is.
    splitter->setCollapsible(0, true);
    splitter->setCollapsible(1, true);
    // The mapping pane's controls around its table take about 230 px: this share leaves the
    // table eight rows to review at the designed window size.
    splitter->setSizes({220, 520});
    return splitter;
}

// Lays out the page from top to bottom: response input, active mappings, actions, result. The
// stretch factors are 1, 2, 5 and 2, ten in all, so the table gets about half of the spare height
// and the drop zone a tenth, as far as minimum sizes allow. Headers and the toolbar have no
// stretch.
QWidget *MainWindow::_build_deanon_tab() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(panel_header(t(QStringLiteral("label.ai_response"))));
    response_drop_ = new DropZone(t(QStringLiteral("label.drop_ai_response")));
    response_drop_->setObjectName(QStringLiteral("response_drop"));
    connect_guarded(response_drop_, &DropZone::files_dropped,
                    [this](const QStringList &paths) { _load_response_files(paths); });
    // The lambda reads response_edit_ when text is dropped, not now, which is why it can be
    // connected before the editor is created. The dropped text replaces the editor's content, and
    // markup in it stays literal.
    connect_guarded(response_drop_, &DropZone::text_dropped,
                    [this](const QString &text) { response_edit_->setPlainText(text); });
    layout->addWidget(response_drop_, 1);
    response_edit_ = new QTextEdit;
    response_edit_->setObjectName(QStringLiteral("response_edit"));
    response_edit_->setPlaceholderText(t(QStringLiteral("msg.input_empty_deanonymize")));
    // Files dropped on the editor are passed on as the drop zone's own signal, so both targets end
    // in the same _load_response_files call.
    connect(new EditorFileDrops(response_edit_), &EditorFileDrops::files_dropped, response_drop_,
            &DropZone::files_dropped);
    layout->addWidget(response_edit_, 2);

    layout->addWidget(panel_header(t(QStringLiteral("label.active_map"))));
    // The table starts with no rows. The column count has to match the three header labels and the
    // section indexes used below.
    deanon_mapping_table_ = new QTableWidget(0, 3);
    deanon_mapping_table_->setObjectName(QStringLiteral("deanon_mapping_table"));
    deanon_mapping_table_->setHorizontalHeaderLabels({t(QStringLiteral("mapping.col.type")),
                                                      t(QStringLiteral("mapping.col.original")),
                                                      t(QStringLiteral("mapping.col.alias"))});
    deanon_mapping_table_->verticalHeader()->setVisible(false);
    deanon_mapping_table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    deanon_mapping_table_->setAlternatingRowColors(false);
    // The mappings are only displayed here; the edit signals come from the viewer on the anonymize
    // page.
    deanon_mapping_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = deanon_mapping_table_->horizontalHeader();
    // The type column is as wide as its content, and the other two share the remaining width
    // equally.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    // The largest share of the height, so that the table shows eight rows at the designed size.
    layout->addWidget(deanon_mapping_table_, 5);

    auto *toolbar = new QToolBar;
    toolbar->setMovable(false);
    deanon_btn_ = new QPushButton(t(QStringLiteral("btn.deanonymize")));
    deanon_btn_->setObjectName(QStringLiteral("deanon_btn"));
    deanon_btn_->setProperty("role", QStringLiteral("primary"));
    connect_guarded(deanon_btn_, &QPushButton::clicked, [this] { _on_deanonymize(); });
    toolbar->addWidget(deanon_btn_);
    toolbar->addSeparator();
    // Every entry reads the result at the moment it is chosen.
    auto *copy_menu = new QMenu(this);
    // The final_output_ widget is created further down. Capturing this and not the pointer lets
    // the entry find it by the time it can be chosen.
    connect_guarded(copy_menu->addAction(t(QStringLiteral("menu.output_plain"))),
                    &QAction::triggered,
                    [this] { _copy_to_clipboard(final_output_->toPlainText()); });
    connect_guarded(copy_menu->addAction(t(QStringLiteral("menu.output_html"))),
                    &QAction::triggered, [this] { _copy_to_clipboard(final_output_->toHtml()); });
    auto *copy_button = new QPushButton(t(QStringLiteral("btn.copy_output")));
    copy_button->setObjectName(QStringLiteral("deanon_copy_btn"));
    copy_button->setMenu(copy_menu);
    toolbar->addWidget(copy_button);
    auto *save_menu = new QMenu(this);
    connect_guarded(save_menu->addAction(t(QStringLiteral("menu.save_as_file_txt"))),
                    &QAction::triggered, [this] {
                        _save_text_to_file(final_output_->toPlainText(),
                                           t(QStringLiteral("file.result_stem")) +
                                               QStringLiteral(".txt"));
                    });
    // The extra argument is a file filter in Qt's form, a translated name followed by the pattern
    // in parentheses. The plain text entry above leaves it out.
    connect_guarded(save_menu->addAction(t(QStringLiteral("menu.save_as_file_html"))),
                    &QAction::triggered, [this] {
                        _save_text_to_file(
                            final_output_->toHtml(),
                            t(QStringLiteral("file.result_stem")) + QStringLiteral(".html"),
                            t(QStringLiteral("filter.html_file")) + QStringLiteral(" (*.html)"));
                    });
    auto *save_button = new QPushButton(t(QStringLiteral("btn.save")));
    save_button->setObjectName(QStringLiteral("deanon_save_btn"));
    save_button->setMenu(save_menu);
    toolbar->addWidget(save_button);
    toolbar->addWidget(expanding_spacer());
    layout->addWidget(toolbar);

    layout->addWidget(panel_header(t(QStringLiteral("label.deanonymized_output"))));
    final_output_ = new QTextEdit;
    final_output_->setObjectName(QStringLiteral("final_output"));
    final_output_->setReadOnly(true);
    final_output_->setPlaceholderText(t(QStringLiteral("label.deanonymized_output")) +
                                      QStringLiteral("..."));
    layout->addWidget(final_output_, 2);
    return page;
}

}  // namespace ui
