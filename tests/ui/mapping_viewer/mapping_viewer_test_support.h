/*
 * Gives each viewer test an empty settings store, an English catalogue, a scripted prompter and a
 * session of its own. The viewer is built by the first call to viewer(), so a test can still write
 * settings or register aliases before it loads them.
 */
#pragma once

// A viewer on its own session, with the scripted prompter and a fresh settings store.

#include "core/i18n.h"
#include "ui/mapping_viewer/mapping_viewer.h"

#include <QSettings>

#include <memory>

#include "../ui_test_support.h"

namespace ui::testing {

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        core::init_i18n(QStringLiteral("en"));
        auto scripted = std::make_unique<ScriptedPrompter>();
        prompter_ = scripted.get();
        set_prompter(std::move(scripted));
        session_ = std::make_shared<core::anonymization::Session>(QStringLiteral("S1"));
    }
    void TearDown() override {
        // The viewer goes first, while the prompter is still installed.
        viewer_.reset();
        set_prompter(nullptr);
        QSettings().clear();
    }

    MappingViewer &viewer() {
        // Only the first call refreshes; later changes to session_ are not loaded here.
        if (!viewer_) {
            viewer_ = std::make_unique<MappingViewer>();
            viewer_->refresh(session_);
        }
        return *viewer_;
    }
    // The row whose Original cell holds exactly `original`, or -1.
    int row_of(const QString &original) {
        QTableWidget *table = viewer().table();
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 2)->text() == original)
                return row;
        }
        return -1;
    }
    QString alias_cell(int row) { return viewer().table()->item(row, 3)->text(); }

    // Not owned: SetUp moved the unique_ptr into set_prompter.
    ScriptedPrompter *prompter_ = nullptr;
    std::shared_ptr<core::anonymization::Session> session_;
    std::unique_ptr<MappingViewer> viewer_;
};

}  // namespace ui::testing
