#pragma once

// The session mapping for review: one row per distinct original (Exclude, Type, Original, Alias).
// The user ticks a row to keep that original in clear for this session's next variation run.

#include "core/session.h"

#include <QSet>
#include <QWidget>

#include <memory>

class QTableWidget;
class QTableWidgetItem;

namespace ui {

class MappingViewer : public QWidget {
    Q_OBJECT
public:
    explicit MappingViewer(QWidget *parent = nullptr);

    // Takes this session and rebuilds the table from it; excluded originals are kept.
    void refresh(std::shared_ptr<core::Session> session);
    void reset_forced_words();

    QSet<QString> get_excluded_mappings() const { return excluded_mappings_; }
    QSet<QString> get_excluded_categories() const { return excluded_categories_; }
    QSet<QString> get_forced_words() const { return forced_words_; }

signals:
    void exclusion_changed(const QString &original, bool excluded);
    void alias_changed(const QString &original, const QString &alias);
    void permanent_exclusions_changed();

private:
    void on_item_changed(QTableWidgetItem *item);

    QTableWidget *table_;
    std::shared_ptr<core::Session> session_;
    QSet<QString> excluded_mappings_;
    QSet<QString> excluded_categories_;
    QSet<QString> forced_words_;
    bool rebuilding_ = false;
};

}  // namespace ui
