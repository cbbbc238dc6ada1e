#include "ui/mapping_viewer/mapping_viewer.h"

#include "core/detectors/entity_catalogue.h"

#include "core/i18n.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace {
constexpr int EXCLUDE_COLUMN = 0;
constexpr int ORIGINAL_COLUMN = 2;
}  // namespace

MappingViewer::MappingViewer(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableWidget(0, 4);
    table_->setObjectName(QStringLiteral("mappingTable"));
    table_->setHorizontalHeaderLabels({core::t(QStringLiteral("mapping.col.exclude")),
                                       core::t(QStringLiteral("mapping.col.type")),
                                       core::t(QStringLiteral("mapping.col.original")),
                                       core::t(QStringLiteral("mapping.col.alias"))});
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(EXCLUDE_COLUMN,
                                                     QHeaderView::ResizeToContents);
    layout->addWidget(table_);
    connect(table_, &QTableWidget::itemChanged, this, &MappingViewer::on_item_changed);
}

void MappingViewer::refresh(std::shared_ptr<core::Session> session) {
    session_ = std::move(session);
    rebuilding_ = true;
    table_->setRowCount(0);
    QSet<QString> shown;
    QSet<QString> types;
    for (const core::Mapping &mapping : session_->iter_mappings()) {
        types.insert(mapping.entity_type);
        if (shown.contains(mapping.original))
            continue;
        shown.insert(mapping.original);
        const int row = table_->rowCount();
        table_->insertRow(row);
        auto *exclude = new QTableWidgetItem;
        exclude->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        exclude->setCheckState(excluded_mappings_.contains(mapping.original) ? Qt::Checked
                                                                             : Qt::Unchecked);
        table_->setItem(row, EXCLUDE_COLUMN, exclude);
        table_->setItem(row, 1,
                        new QTableWidgetItem(core::detectors::get_entity_label(mapping.entity_type)));
        table_->setItem(row, ORIGINAL_COLUMN, new QTableWidgetItem(mapping.original));
        table_->setItem(row, 3, new QTableWidgetItem(mapping.alias));
    }
    excluded_categories_ &= types;
    rebuilding_ = false;
}

void MappingViewer::reset_forced_words() { forced_words_.clear(); }

void MappingViewer::on_item_changed(QTableWidgetItem *item) {
    if (rebuilding_ || item->column() != EXCLUDE_COLUMN)
        return;
    const QString original = table_->item(item->row(), ORIGINAL_COLUMN)->text();
    const bool excluded = item->checkState() == Qt::Checked;
    if (excluded)
        excluded_mappings_.insert(original);
    else
        excluded_mappings_.remove(original);
    emit exclusion_changed(original, excluded);
}

}  // namespace ui
