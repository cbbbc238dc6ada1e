// Export to CSV or JSON, and import through the preview: new, duplicate and conflicting
// entries, replace all against merge, and files that cannot be read.

#include "ui/mapping_viewer/import_preview_dialog.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include "mapping_viewer_test_support.h"

namespace ui::testing {
namespace {

using core::t;

// Moves mappings between a session and files through the viewer's own import and export handlers,
// with prompter_ answering the file choice, the preview and the message boxes. SetUp registers two
// pairs, the baseline for the later counts of 2 and 3. import() queues the answers and records the
// preview's texts while it is open; the outcome is then read from the session, the table and the
// import signal. The recorded texts are replaced only when a preview opens, so after a refused
// file they would still be the earlier ones.
class TransferTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        session_->register_("PERSON", "Mario Rossi", "Luca Bianchi");
        session_->register_("LOCATION", "Milano", "Torino");
    }
    // The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. The file is opened without text mode, so the bytes reach the disk unchanged, invalid
    // ones included.
    QString write(const QString &name, const QByteArray &content) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    std::vector<core::anonymization::Mapping> mappings() const { return session_->iter_mappings(); }
    // Imports `path`; the preview's labels and buttons are kept, and `press` names the button
    // to press ("" for none: the preview is cancelled).
    void import(const QString &path, const QString &press, bool confirm = true) {
        prompter_->paths = {{path}};
        if (!press.isEmpty())
            prompter_->buttons = {confirm ? QMessageBox::Yes : QMessageBox::No};
        // Runs while the preview is open, as its labels and buttons can be read only then. `press`
        // is captured by value because the handler stays in prompter_ after import() has returned.
        prompter_->on_dialog = [this, press](QDialog &dialog) {
            lines.clear();
            buttons.clear();
            for (QLabel *label : dialog.findChildren<QLabel *>())
                lines.append(label->text());
            for (QPushButton *button : dialog.findChildren<QPushButton *>())
                buttons.append(button->text());
            if (!press.isEmpty())
                dialog.findChild<QPushButton *>(press)->click();
        };
        viewer()._on_import();
    }

    QTemporaryDir dir_;
    QStringList lines;
    QStringList buttons;
};

// Built once and shared; appending rows to it gives a new value and leaves the header as it is.
const QByteArray &csv_header() {
    static const QByteArray value = "entity_type,original,alias\n";
    return value;
}

TEST_F(TransferTest, PreviewCountsNewDuplicateAndConflictingEntries) {
    // Against the two registered pairs, Mario Rossi with the same alias is the duplicate, Milano
    // with Napoli instead of Torino the conflict, and Anna and Bea are the 2 new ones.
    const QString path = write("m.csv", csv_header() +
                                            "PERSON,Mario Rossi,Luca Bianchi\n"
                                            "LOCATION,Milano,Napoli\n"
                                            "PERSON,Anna,Carla\n"
                                            "PERSON,Bea,Dora\n");
    import(path, "");
    EXPECT_EQ(lines, (QStringList{t("dialog.import_preview.new", {{"count", 2}}),
                                  t("dialog.import_preview.duplicates", {{"count", 1}}),
                                  t("dialog.import_preview.conflicts", {{"count", 1}})}));
    EXPECT_EQ(buttons, (QStringList{t("btn.replace_all"), t("btn.merge"), t("btn.cancel")}));
    EXPECT_EQ(session_->mapping_count(), 2) << "a cancelled preview changes nothing";

    // Only duplicates: the nothing-new line and Cancel alone.
    import(write("same.json", R"({"mappings": [{"entity_type": "LOCATION", "original": "Milano",
                                               "alias": "Torino"}]})"),
           "");
    // Comparing the whole list also proves that the three count lines are absent.
    EXPECT_EQ(lines, QStringList{t("dialog.import_preview.nothing_new")});
    EXPECT_EQ(buttons, QStringList{t("btn.cancel")});
}

TEST_F(TransferTest, MergeAddsOnlyNewOriginalsAndReplaceAllTakesTheFile) {
    const QString path = write("m.csv", csv_header() +
                                            "LOCATION,Milano,Napoli\n"
                                            "PERSON,  Anna Verdi ,Carla\n");
    // One spy covers all three imports, so its count runs on: 0 after No, 1 after the merge, 2
    // after the replacement.
    QSignalSpy imported(&viewer(), &MappingViewer::mapping_imported);
    import(path, "merge_btn", false);
    EXPECT_EQ(session_->mapping_count(), 2) << "No keeps the preview open; nothing changes";
    EXPECT_EQ(imported.count(), 0);

    import(path, "merge_btn");
    EXPECT_EQ(prompter_->asked.back().text, t("dialog.import_preview.confirm_merge"));
    // The file says Napoli, but a merge leaves an original that the session already has alone.
    // Only Anna Verdi is added, which makes 3 rows.
    EXPECT_EQ(session_->get_alias("LOCATION", "Milano"), "Torino");
    EXPECT_EQ(session_->get_alias("PERSON", "  Anna Verdi "), "Carla");
    EXPECT_EQ(viewer().table()->rowCount(), 3);
    EXPECT_EQ(imported.count(), 1);

    import(path, "replace_all_btn");
    // The file's two pairs are now the whole session: Milano takes Napoli and Mario Rossi, absent
    // from the file, is gone.
    ASSERT_EQ(session_->mapping_count(), 2);
    EXPECT_EQ(session_->get_alias("LOCATION", "Milano"), "Napoli");
    EXPECT_FALSE(session_->get_alias("PERSON", "Mario Rossi"));
    EXPECT_EQ(viewer().table()->rowCount(), 2);
    EXPECT_EQ(imported.count(), 2);

    // The imported original keeps its blanks, and its alias can still be edited.
    viewer().table()->item(row_of("  Anna Verdi "), 3)->setText("Dora");
    EXPECT_EQ(session_->get_alias("PERSON", "  Anna Verdi "), "Dora");
}

TEST_F(TransferTest, UnreadableFilesAreReportedAndLeaveTheSessionUnchanged) {
    // Four ways to fail: JSON cut off in the middle, a byte that is not valid UTF-8, well-formed
    // JSON whose "mappings" is a number instead of a list, and a path with no file.
    const std::vector<QString> files = {
        write("broken.json", R"({"mappings": [{"entity_type": "PERSON",)"),
        write("latin1.csv", csv_header() + "PERSON,Citt\xe0,Roma\n"),
        write("rows.json", R"({"mappings": 7})"),
        dir_.filePath("missing.csv"),
    };
    for (const QString &path : files) {
        prompter_->asked.clear();
        QSignalSpy imported(&viewer(), &MappingViewer::mapping_imported);
        import(path, "merge_btn");
        ASSERT_FALSE(prompter_->asked.empty());
        const Asked &box = prompter_->asked.back();
        EXPECT_EQ(box.what, "warning") << path.toStdString();
        // With an empty error the translation yields the fixed start of the message, whatever the
        // reason behind it.
        EXPECT_TRUE(box.text.startsWith(t("msg.import.error", {{"error", ""}})))
            << box.text.toStdString();
        // Every text starts with an empty string, so the check above would also pass if the
        // translations came out empty. This one would then fail.
        EXPECT_FALSE(box.text.startsWith(t("msg.export.error", {{"error", ""}})))
            << box.text.toStdString();
        // A preview is recorded as "dialog". None may appear, since import() would press Merge in
        // it at once.
        EXPECT_EQ(std::count_if(prompter_->asked.begin(), prompter_->asked.end(),
                                [](const Asked &a) { return a.what == "dialog"; }),
                  0)
            << "no preview for " << path.toStdString();
        EXPECT_EQ(imported.count(), 0);
        // Two pairs and the old alias show that no part of the file was taken over before the
        // error.
        ASSERT_EQ(session_->mapping_count(), 2);
        EXPECT_EQ(session_->get_alias("PERSON", "Mario Rossi"), "Luca Bianchi");
    }
}

TEST_F(TransferTest, ExportFollowsTheChosenFilterOrTheSuffix) {
    // JSON is written if either the filter or the suffix asks for it: "a.csv" through its filter,
    // "b.JSON" through its suffix despite the capitals. The other two become CSV.
    struct Case {
        const char *name;
        const char *filter;
        bool json;
    } cases[] = {{"a.csv", "dialog.export.filter_json", true},
                 {"b.JSON", "dialog.export.filter_csv", true},
                 {"c.txt", "dialog.export.filter_all", false},
                 {"d", "dialog.export.filter_csv", false}};
    for (const Case &c : cases) {
        const QString path = dir_.filePath(c.name);
        prompter_->paths = {{path}};
        prompter_->filters = {t(c.filter)};
        viewer()._on_export();
        // The message carries the path exactly as chosen, so "d" is not given a suffix.
        EXPECT_EQ(prompter_->asked.back().text, t("msg.export.success", {{"path", path}}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        // The opening brace tells the formats apart, as the CSV begins with its header line.
        EXPECT_EQ(file.readAll().startsWith("{"), c.json) << c.name;
    }
    prompter_->asked.clear();
    // With an empty session the export ends in this single box, without a success message.
    viewer().refresh(std::make_shared<core::anonymization::Session>());
    viewer()._on_export();
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked.front().text, t("msg.export.empty_session"));
}

}  // namespace
}  // namespace ui::testing
