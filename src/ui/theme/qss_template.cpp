#include "ui/theme/qss_template.h"

namespace ui::theme {

// Rule blocks open with a brace and a line break, so a block brace never reads as a token
// reference. Later rules of equal specificity win, so the order matters.
const char QSS_TEMPLATE[] = R"qss(* {
    font-family: {font.family.ui};
    font-size: {font.size.body};
    color: {color.text};
}
QMainWindow, QDialog {
    background-color: {color.bg};
}
QWidget#contentArea, QWidget#card {
    background-color: {color.surface};
}
QLabel {
    color: {color.text};
    background-color: transparent;
}
QLabel[role="muted"] {
    color: {color.text-muted};
    font-style: italic;
}
QMenuBar {
    background-color: {color.surface};
    color: {color.text};
    border-bottom: 1px solid {color.border};
}
QMenuBar::item:selected {
    background-color: {color.primary-soft};
    color: {color.primary};
}
QMenu {
    background-color: {color.surface};
    color: {color.text};
    border: 1px solid {color.border};
}
QMenu::item {
    padding: 5px 20px 5px 12px;
}
QMenu::item:selected {
    background-color: {color.primary-soft};
    color: {color.primary};
}
QMenu::right-arrow {
    width: 8px;
    height: 8px;
    margin-right: 4px;
}
QToolTip {
    background-color: {color.surface};
    color: {color.text};
    border: 1px solid {color.border};
    padding: 4px 8px;
}

/* ========== Buttons ========== */
/* Text on the coloured buttons takes the surface colour: white in the light theme, and dark on
   the dark theme's light accents, where white would hardly read. */
QPushButton {
    background-color: {color.surface};
    color: {color.text};
    border: 1px solid {color.border-strong};
    border-radius: {radius.md};
    padding: 5px 14px;
    font-size: {font.size.body};
    font-weight: 500;
    min-height: 28px;
}
QPushButton:hover {
    background-color: {color.surface-2};
}
QPushButton:pressed {
    background-color: {color.border};
}
QPushButton:disabled {
    color: {color.text-muted};
    border-color: {color.border};
}
QPushButton::menu-indicator {
    subcontrol-origin: padding;
    subcontrol-position: right center;
    right: 4px;
    width: 8px;
    height: 8px;
}
QPushButton[role="primary"] {
    background-color: {color.primary};
    color: {color.surface};
    border: none;
}
QPushButton[role="primary"]:hover {
    background-color: {color.primary-hover};
}
QPushButton[role="primary"]:pressed {
    background-color: {color.primary-hover};
}
QPushButton[role="primary"]:disabled {
    background-color: {color.text-muted};
    color: {color.surface};
    border: none;
}
QPushButton[role="danger"] {
    background-color: {color.danger};
    color: {color.surface};
    border: none;
}
QPushButton[role="danger"]:hover {
    background-color: {color.danger-fg};
}
QPushButton[role="ghost"] {
    background-color: transparent;
    border: none;
    color: {color.primary};
}
QPushButton[role="ghost"]:hover {
    background-color: {color.primary-soft};
}

/* ========== Progress bars ========== */
QProgressBar {
    background-color: {color.surface};
    color: {color.text};
    border: 1px solid {color.border-strong};
    border-radius: {radius.sm};
    text-align: center;
    min-height: 18px;
}
QProgressBar::chunk {
    background-color: {color.primary};
    border-radius: {radius.sm};
}

/* ========== Text inputs ========== */
QLineEdit {
    background-color: {color.surface};
    color: {color.text};
    border: 1px solid {color.border-strong};
    border-radius: {radius.sm};
    padding: 4px 8px;
    font-size: {font.size.body};
    selection-background-color: {color.primary-soft};
    selection-color: {color.primary};
    min-height: 26px;
}
QLineEdit:focus {
    border-color: {color.primary};
}
QLineEdit:disabled {
    color: {color.text-muted};
    background-color: {color.surface-2};
}
QTextEdit, QPlainTextEdit {
    background-color: {color.surface};
    color: {color.text};
    border: 1px solid {color.border};
    border-radius: {radius.sm};
    font-size: {font.size.body};
    selection-background-color: {color.primary-soft};
    selection-color: {color.primary};
}
QTextEdit:focus, QPlainTextEdit:focus {
    border-color: {color.primary};
}
QTextEdit[mode="mono"], QPlainTextEdit[mode="mono"] {
    font-family: {font.family.mono};
    font-size: {font.size.small};
}

/* ========== ComboBox ========== */
QComboBox {
    background-color: {color.surface};
    color: {color.text};
    border: 1px solid {color.border-strong};
    border-radius: {radius.sm};
    padding: 4px 8px;
    font-size: {font.size.body};
    min-height: 26px;
}
QComboBox:focus {
    border-color: {color.primary};
}
QComboBox:disabled {
    color: {color.text-muted};
    background-color: {color.surface-2};
}
QComboBox::drop-down {
    border: none;
    padding-right: 6px;
}
/* A mid grey that reads on the light and on the dark surface. */
QComboBox::down-arrow {
    image: url(:/theme/combo-arrow.svg);
    width: 10px;
    height: 10px;
}
QComboBox QAbstractItemView {
    background-color: {color.surface};
    color: {color.text};
    border: 1px solid {color.border};
    selection-background-color: {color.primary-soft};
    selection-color: {color.primary};
    outline: none;
}

/* ========== Checkbox / Radio ========== */
QCheckBox, QRadioButton {
    color: {color.text};
    spacing: 6px;
    font-size: {font.size.body};
}
QCheckBox:disabled, QRadioButton:disabled {
    color: {color.text-muted};
}

/* ========== Tabs ========== */
QTabWidget::pane {
    border: 1px solid {color.border};
    background-color: {color.surface};
    border-top: none;
}
QTabBar::tab {
    background-color: {color.surface-2};
    color: {color.text-2};
    padding: 8px 20px;
    border: 1px solid {color.border};
    border-bottom: none;
    margin-right: 2px;
    font-weight: 600;
    font-size: {font.size.body};
}
QTabBar::tab:selected {
    background-color: {color.surface};
    color: {color.text};
    border-bottom: 3px solid {color.primary};
}
QTabBar::tab:hover:!selected {
    background-color: {color.surface};
    color: {color.text};
}

/* ========== Toolbar ========== */
QToolBar {
    background-color: {color.surface};
    border: none;
    border-bottom: 1px solid {color.border};
    padding: 2px {space.sm};
    spacing: {space.xs};
}
QToolBar::separator {
    background-color: {color.border};
    width: 1px;
    margin: 4px 4px;
}
/* The input panel's toolbar shares the narrow left pane: compact controls keep all of them in
   sight instead of behind the toolbar's extension button. */
QToolBar#preview_toolbar QLabel, QToolBar#preview_toolbar QCheckBox,
QToolBar#preview_toolbar QComboBox, QToolBar#preview_toolbar QPushButton {
    font-size: {font.size.small};
}
QToolBar#preview_toolbar QComboBox {
    padding: 2px 6px;
    min-height: 24px;
}
QToolBar#preview_toolbar QPushButton {
    padding: 3px 10px;
    min-height: 24px;
}

/* ========== Table ========== */
QTableWidget, QTableView {
    background-color: {color.surface};
    color: {color.text};
    gridline-color: {color.border};
    border: 1px solid {color.border};
    font-size: {font.size.small};
    alternate-background-color: {color.surface};
    outline: none;
}
QTableWidget::item, QTableView::item {
    padding: 3px 6px;
}
QTableWidget::item:selected, QTableView::item:selected {
    background-color: {color.primary-soft};
    color: {color.primary};
}
QTableWidget::item:hover, QTableView::item:hover {
    background-color: {color.surface-2};
}
QHeaderView::section {
    background-color: {color.surface-2};
    color: {color.text-muted};
    font-size: {font.size.label};
    font-weight: 600;
    padding: 4px 8px;
    border: none;
    border-bottom: 1px solid {color.border};
    border-right: 1px solid {color.border};
}
QHeaderView::section:last {
    border-right: none;
}

/* ========== Scrollbars ========== */
QScrollBar:vertical {
    background-color: {color.surface};
    width: 10px;
    border: none;
    margin: 0;
}
QScrollBar::handle:vertical {
    background-color: {color.border-strong};
    border-radius: 5px;
    min-height: 30px;
    margin: 1px 2px;
}
QScrollBar::handle:vertical:hover {
    background-color: {color.text-muted};
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    height: 0px;
}
QScrollBar:horizontal {
    background-color: {color.surface};
    height: 10px;
    border: none;
    margin: 0;
}
QScrollBar::handle:horizontal {
    background-color: {color.border-strong};
    border-radius: 5px;
    min-width: 30px;
    margin: 2px 1px;
}
QScrollBar::handle:horizontal:hover {
    background-color: {color.text-muted};
}
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {
    width: 0px;
}

/* ========== ScrollArea ========== */
QScrollArea {
    background-color: {color.bg};
    border: none;
}
QScrollArea > QWidget {
    background-color: {color.bg};
}
QScrollArea > QWidget > QWidget {
    background-color: {color.bg};
}

/* ========== List / Sidebar ========== */
QListWidget {
    background-color: {color.surface};
    color: {color.text};
    border: none;
    outline: none;
    font-size: {font.size.body};
}
QListWidget::item {
    padding: 8px 16px;
    border-radius: {radius.sm};
    color: {color.text-2};
}
QListWidget::item:hover {
    background-color: {color.surface-2};
    color: {color.text};
}
QListWidget::item:selected {
    background-color: {color.primary-soft};
    color: {color.primary};
    border-left: 3px solid {color.primary};
}
QListWidget#prefsNav {
    background-color: {color.surface-2};
    padding: 8px 4px;
}

/* ========== Separator lines (QFrame HLine = 4, VLine = 5) ========== */
QFrame[frameShape="4"], QFrame[frameShape="5"] {
    color: {color.border-strong};
}

/* ========== Splitter ========== */
QSplitter::handle {
    background-color: {color.border};
}
QSplitter::handle:hover {
    background-color: {color.primary-soft};
}

/* ========== Status bar ========== */
QStatusBar {
    background-color: {color.surface-2};
    color: {color.text-2};
    border-top: 1px solid {color.border};
    font-size: {font.size.small};
}

/* ========== Panel headers ========== */
QLabel[role="panel-header"] {
    color: {color.text-2};
    font-weight: 600;
    font-size: {font.size.h3};
}
QLabel[role="source-hint"] {
    color: {color.text-muted};
    font-size: {font.size.small};
}
QLabel[role="description"] {
    color: {color.text-2};
}

/* ========== DropZone ========== */
QFrame[role="dropzone"] {
    border: 2px dashed {color.border-strong};
    border-radius: {radius.lg};
    background-color: {color.surface};
}
QFrame[role="dropzone"][drag="hover"] {
    border-color: {color.primary};
    background-color: {color.primary-soft};
}

/* ========== Dialogs ========== */
QDialog {
    background-color: {color.bg};
}
QDialogButtonBox QPushButton {
    min-width: 80px;
}

/* ========== Badge ========== */
QLabel[badge] {
    padding: 2px 8px;
    border-radius: {radius.full};
    font-size: {font.size.label};
    font-weight: 600;
    background-color: {color.surface-2};
    color: {color.text-muted};
}
QLabel[badge="success"] {
    background-color: {color.success-bg};
    color: {color.success-fg};
}
QLabel[badge="warning"] {
    background-color: {color.warning-bg};
    color: {color.warning-fg};
}
QLabel[badge="danger"] {
    background-color: {color.danger-bg};
    color: {color.danger-fg};
}
QLabel[badge="info"] {
    background-color: {color.info-bg};
    color: {color.info-fg};
}
QLabel[badge="muted"] {
    background-color: {color.surface-2};
    color: {color.text-muted};
}

/* ========== Card ========== */
QWidget#card {
    background-color: {color.surface};
    border: 1px solid {color.border};
    border-radius: {radius.lg};
}
QWidget#cardHeader {
    background-color: {color.surface-2};
    border-bottom: 1px solid {color.border};
    border-radius: {radius.lg} {radius.lg} 0 0;
}

/* ========== EmptyState ========== */
QLabel#emptyStateIcon {
    background-color: {color.primary-soft};
    border-radius: 28px;
    color: {color.primary};
}
QLabel#emptyStateTitle {
    font-size: {font.size.h2};
    font-weight: 600;
    color: {color.text};
}
QFrame#emptyStateStep {
    background-color: {color.surface};
    border: 1px solid {color.border};
    border-radius: {radius.md};
}
QLabel#emptyStateStepNum {
    font-size: {font.size.h1};
    font-weight: 700;
    color: {color.primary};
}

/* ========== StatusFooter ========== */
QWidget#statusFooter {
    background-color: {color.surface-2};
    border-top: 1px solid {color.border};
}
QLabel[role="success"] {
    color: {color.success};
    background-color: transparent;
}
QLabel[role="warning"] {
    color: {color.warning};
    background-color: transparent;
}
QLabel[role="danger"] {
    color: {color.danger};
    background-color: transparent;
}
)qss";

}  // namespace ui::theme
