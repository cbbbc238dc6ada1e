#pragma once

// What an import would change, before it changes anything: the numbers of new, duplicate and
// conflicting entries, and the choice between replacing the whole mapping and merging the new
// entries. Accepted only after the user confirmed one of the two.

#include "core/mapping_transfer/import_manager.h"

#include <QDialog>
#include <QString>

#include <optional>

namespace ui {

class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char *REPLACE = "replace";
    static constexpr const char *MERGE = "merge";

    explicit ImportPreviewDialog(core::mapping_transfer::ImportDiff diff,
                                 QWidget *parent = nullptr);

    // REPLACE or MERGE once confirmed; no value while the user has not confirmed.
    const std::optional<QString> &action() const { return action_; }

    void _on_replace();
    void _on_merge();

private:
    void build_ui();
    void confirm(const char *question_key, const char *action);

    core::mapping_transfer::ImportDiff diff_;
    std::optional<QString> action_;
};

}  // namespace ui
