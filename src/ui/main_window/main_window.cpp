/*
 * Builds the window's frame and guards its closing. The constructor runs in a fixed order: size
 * and icon, the session, menus, central splitter, status footer, then the views and files that
 * need those widgets. Menu entries lead to the member operations through the slot guard. Closing
 * passes two gates, running work and then unsaved mappings.
 */
#include "ui/main_window/main_window.h"

#include "base/paths.h"
#include "core/i18n.h"
#include "ui/app/busy_work.h"
#include "ui/document_preview_window/document_preview_window.h"
#include "ui/prompter/prompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace ui {

using core::t;

// The display names are read back with QString::fromUtf8, because two of them hold non-ASCII
// characters; the codes are plain ASCII.
const std::array<std::pair<const char *, const char *>, 5> &MainWindow::NER_LANGUAGE_NAMES() {
    static const std::array<std::pair<const char *, const char *>, 5> names{{
        {"it", "Italiano"},
        {"en", "English"},
        {"de", "Deutsch"},
        {"fr", "Fran\u00e7ais"},
        {"es", "Espa\u00f1ol"},
    }};
    return names;
}

MainWindow::MainWindow(const QStringList &initial_files, MainWindowServices services)
    : QMainWindow(nullptr), services_(std::move(services)) {
    setWindowTitle(t(QStringLiteral("app.title")));
    const QScreen *screen = QGuiApplication::primaryScreen();
    resize(screen ? initial_size_for(screen->availableGeometry().size()) : QSize(1400, 900));
    if (qApp && !QApplication::windowIcon().isNull())
        setWindowIcon(QApplication::windowIcon());
    // The icon file under the application folder, when present, replaces the icon taken from the
    // application just above.
    const QString icon_path =
        QDir(base::app_dir()).filePath(QStringLiteral("resources/icon.ico"));
    if (QFileInfo::exists(icon_path))
        setWindowIcon(QIcon(icon_path));

    // The session comes first, so the builders can already use the anonymizer; conversely, session
    // code that runs now meets null widget pointers and has to check them, as
    // _populate_ner_language_combo does.
    _new_session();
    _build_menu();
    _build_central();
    _build_status();
    _refresh_mapping_views();
    if (!initial_files.isEmpty())
        _load_files(initial_files);
    _check_for_updates(false);
}

QSize MainWindow::initial_size_for(const QSize &available) {
    // Each side is limited on its own: an available area of 1280 x 1000 gives 1280 x 900.
    return QSize(1400, 900).boundedTo(available);
}

MainWindow::~MainWindow() {
    // Before any member goes: a worker's late signal must find nobody, and no thread may
    // outlive its object.
    stop_update_workers();
    wait_for_cancelled_work();
}

void MainWindow::_build_menu() {
    // The window owns the action and the menu only shows it; a null `shortcut` leaves the action
    // without a key.
    const auto add_entry = [this](QMenu *menu, const QString &text, const char *shortcut,
                                  auto handler) {
        auto *action = new QAction(text, this);
        if (shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        connect_guarded(action, &QAction::triggered, std::move(handler));
        menu->addAction(action);
        return action;
    };

    QMenu *file = menuBar()->addMenu(t(QStringLiteral("menu.file")));
    QMenu *tools = menuBar()->addMenu(t(QStringLiteral("menu.tools")));
    QMenu *help = menuBar()->addMenu(t(QStringLiteral("menu.help")));

    add_entry(file, t(QStringLiteral("menu.new_session")), "Ctrl+N", [this] { _on_new_session(); });
    file->addSeparator();
    add_entry(file, t(QStringLiteral("menu.open_file")), "Ctrl+O", [this] { _on_open_files(); });
    file->addSeparator();
    add_entry(file, t(QStringLiteral("menu.save_session")), "Ctrl+Shift+S",
              [this] { _on_save_session(); });
    add_entry(file, t(QStringLiteral("menu.load_session")), "Ctrl+Shift+O",
              [this] { _on_load_session(); });
    add_entry(file, t(QStringLiteral("menu.export_mappings")), nullptr,
              [this] { _on_export_mappings(); });
    file->addSeparator();
    add_entry(file, t(QStringLiteral("menu.quit")), "Ctrl+Q", [this] { close(); });

    add_entry(tools, t(QStringLiteral("menu.preferences")), nullptr, [this] { _on_preferences(); });
    tools->addSeparator();
    add_entry(tools, t(QStringLiteral("menu.run_setup")), nullptr, [this] { _on_run_setup(); });
    tools->addSeparator();
    add_entry(tools, t(QStringLiteral("menu.view_filter_log")), nullptr,
        [this] { _on_view_logs(); });

    add_entry(help, t(QStringLiteral("menu.check_updates")), nullptr,
              [this] { _check_for_updates(true); });
    help->addSeparator();
    add_entry(help, t(QStringLiteral("menu.about")), nullptr, [this] { _on_about(); });
}

void MainWindow::_build_central() {
    auto *wrapper = new QWidget;
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_build_splitter(), 1);
    setCentralWidget(wrapper);
}

QSplitter *MainWindow::_build_splitter() {
    auto *splitter = new QSplitter(Qt::Horizontal);
    // The Ignored policy and zero minimum keep a pane's size hint from limiting the splitter, so
    // the handle can squeeze either side down to nothing.
    const auto add_pane = [splitter](QWidget *pane) {
        pane->setMinimumSize(0, 0);
        pane->setMinimumWidth(0);
        pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        splitter->addWidget(pane);
    };
    add_pane(_build_left_panel());
    add_pane(_build_right_tabs());
    splitter->setChildrenCollapsible(true);
    // Set by index, so both panes must have been added already.
    splitter->setCollapsible(0, true);
    splitter->setCollapsible(1, true);
    splitter->setOpaqueResize(true);
    // The two widths add up to the designed 1400; at another width QSplitter shares the space in
    // the same proportion, about 32 to 68.
    splitter->setSizes({450, 950});
    main_splitter_ = splitter;
    return splitter;
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // A close requested while a document is read or anonymized waits for the user to try again.
    if (is_busy()) {
        event->ignore();
        return;
    }
    // Asked only once no work is running; a false answer keeps the window open with its session.
    if (!_may_drop_session()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace ui
