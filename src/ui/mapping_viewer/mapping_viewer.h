#pragma once

// The session mapping for review and correction: one row per distinct original (Exclude, Type,
// Original, Alias). The user edits aliases in place, excludes single originals or whole entity
// types, adds forced words for this session and permanent exclusions, and exports or imports the
// mapping. The viewer owns no session: it works on the one the window last passed to refresh().

#include "core/anonymization/session.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace ui {

// Places the category boxes again when the grid's width changes.
class CategoryGridReflow : public QObject {
public:
    explicit CategoryGridReflow(class MappingViewer *viewer);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class MappingViewer *viewer_;
};

class MappingViewer : public QWidget {
    Q_OBJECT
public:
    explicit MappingViewer(QWidget *parent = nullptr);

    // Shows this session: rebuilds the category grid and the table. Excluded originals are kept;
    // excluded categories are reduced to the types the session holds.
    void refresh(std::shared_ptr<core::anonymization::Session> session);

    // Copies: what a caller does with them does not reach the viewer.
    QSet<QString> get_excluded_mappings() const { return excluded_originals_; }
    QSet<QString> get_excluded_categories() const { return excluded_categories_; }
    QSet<QString> get_forced_words() const { return forced_words_; }
    void reset_forced_words();
    // Types the grid does not show stay in the set until the next refresh.
    void set_excluded_categories(const QSet<QString> &categories);

    QTableWidget *table() const { return table_; }
    QLineEdit *forced_input() const { return forced_input_; }
    QCheckBox *category_checkbox(const QString &entity_type) const {
        return category_checkboxes_.value(entity_type);
    }
    // The item of a table row whose check box is the row's Exclude box, or null.
    QTableWidgetItem *exclude_item(int row) const;

    // The handlers of the buttons and the context menu, public so that tests drive them.
    void _on_add_forced_word();
    void _on_add_selected_to_permanent_exclusions();
    void _on_add_custom_permanent_exclusion();
    void _on_export();
    void _on_import();
    QStringList _get_selected_originals() const;
    std::optional<QString> _get_selected_original() const;
    static QSet<QString> _load_permanent_exclusions();
    static void _save_permanent_exclusions(const QSet<QString> &exclusions);

signals:
    void exclusion_changed(const QString &original, bool excluded);
    void category_exclusion_changed(const QString &entity_type, bool excluded);
    void permanent_exclusions_changed();
    // `alias` is the alias as the session stored it.
    void alias_changed(const QString &original, const QString &alias);
    // An import replaced or merged into the session's mapping; the viewer already shows it.
    void mapping_imported();

private:
    void build_ui();
    QList<QString> detected_entity_types() const;
    void rebuild_category_filters(const QStringList &entity_types);
    // Places the category boxes in as many columns as fit the grid's width, five at most, so
    // that no label is cut; `force` places them again even when the count has not changed.
    void place_category_boxes(bool force);
    friend class CategoryGridReflow;
    void fill_row(int row, const core::anonymization::Mapping &mapping,
                  const QSet<QString> &permanent);
    bool is_excluded(const QString &original, const QString &entity_type,
                     const QSet<QString> &permanent) const;
    void on_item_changed(QTableWidgetItem *item);
    // Writes the alias the session holds into the cell without running the edit handler.
    void show_stored_alias(QTableWidgetItem *item, const QString &alias);
    void refuse_alias(QTableWidgetItem *item, const QString &shown, const QString &original);
    void on_exclusion_changed(const QString &original, bool is_excluded);
    void on_category_exclusion_changed(const QString &entity_type);
    void sync_row_exclusion_checkboxes();
    void show_table_context_menu(const QPoint &pos);

    std::shared_ptr<core::anonymization::Session> session_;
    QSet<QString> excluded_originals_;
    QSet<QString> excluded_categories_;
    QSet<QString> forced_words_;
    bool refreshing_ = false;

    QLabel *category_label_ = nullptr;
    QWidget *category_area_ = nullptr;
    QGridLayout *category_layout_ = nullptr;
    int category_columns_ = 0;
    QMap<QString, QCheckBox *> category_checkboxes_;
    QStringList entity_types_;
    QLineEdit *forced_input_ = nullptr;
    QTableWidget *table_ = nullptr;
    QPushButton *exclude_selected_permanent_btn_ = nullptr;
    QPushButton *add_custom_permanent_btn_ = nullptr;
};

}  // namespace ui
