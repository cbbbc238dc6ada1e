// Sessions: new (asked), saved, loaded and exported, and closing the window with mappings
// that were never saved.

#include "core/i18n.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

using core::t;
using core::documents::readers::LoadedDocument;

// The detector knows two names, which gives two mappings per letter, and the exporters are fakes
// that note their calls in exported.
class SessionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        detector_->words = {{"PERSON", "Mario Rossi"}, {"LOCATION", "Milano"}};
        // Each fake notes format, path and mapping count, as in "csv:/o/m.txt:2", and writes no
        // file.
        services_.export_to_csv = [this](const core::anonymization::Session &session,
                                         const QString &path) {
            exported.append("csv:" + path + ":" + QString::number(session.mapping_count()));
        };
        services_.export_to_json = [this](const core::anonymization::Session &session,
                                          const QString &path) {
            exported.append("json:" + path + ":" + QString::number(session.mapping_count()));
        };
    }

    // Types the letter and anonymizes it: two mappings.
    MainWindow &anonymized_window() {
        MainWindow &w = window();
        child<QTextEdit>("input_edit")->setPlainText("Mario Rossi abita a Milano.");
        w._on_anonymize();
        EXPECT_EQ(w.session()->mapping_count(), 2);
        return w;
    }

    bool close_accepted(MainWindow &w) {
        // A QCloseEvent starts out accepted, so false means that the window refused it. Sending
        // the event, unlike calling close(), runs the handler without hiding the window, so one
        // test can close the same window several times.
        QCloseEvent event;
        QCoreApplication::sendEvent(&w, &event);
        return event.isAccepted();
    }

    QTemporaryDir dir_;
    QStringList exported;
};

TEST_F(SessionTest, SaveAndLoadRoundTripKeepsTheInputAndReportsTheLoad) {
    core::init_i18n(QStringLiteral("it"));
    MainWindow &w = anonymized_window();
    const QString path = dir_.filePath("s.vmsession");
    const QString id = w.session()->id();
    prompter_->paths.push_back({path});
    EXPECT_TRUE(w._on_save_session());
    EXPECT_EQ(prompter_->asked.back().initial, "session-" + id + ".vmsession");
    EXPECT_EQ(w.statusBar()->currentMessage(), QString::fromUtf8("✓ Sessione salvata: ") + path);

    // The mappings have just been saved, so the question is the plain confirmation, answered with
    // Yes. An unsaved session brings up another box, which takes Save, Discard or Cancel.
    prompter_->buttons.push_back(QMessageBox::Yes);
    w._on_new_session();
    EXPECT_NE(w.session()->id(), id);
    EXPECT_EQ(child<QTableWidget>("deanon_mapping_table")->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>("deanon_btn")->isEnabled());

    // The new session has no mappings, so loading asks nothing about unsaved ones and no button is
    // queued. The text typed now must outlive the load.
    child<QTextEdit>("input_edit")->setPlainText("Mario Rossi torna a Milano.");
    prompter_->paths.push_back({path});
    w._on_load_session();
    EXPECT_EQ(w.session()->id(), id);
    EXPECT_EQ(w.statusBar()->currentMessage(),
              QString::fromUtf8("✓ Sessione caricata: #") + id +
                  QString::fromUtf8(" · Mappature: 2"));
    EXPECT_EQ(child<QTextEdit>("input_edit")->toPlainText(), "Mario Rossi torna a Milano.");
    EXPECT_EQ(child<QTableWidget>("deanon_mapping_table")->rowCount(), 2);
    EXPECT_TRUE(child<QPushButton>("deanon_btn")->isEnabled());
    // The loaded aliases are used again.
    const QString alias = w.session()->get_alias("PERSON", "Mario Rossi").value();
    // The text opens with "Mario Rossi", so the output must open with the loaded alias. Both names
    // are already mapped, so the count stays 2 instead of growing.
    w._on_anonymize();
    EXPECT_TRUE(child<QTextEdit>("anon_output")->toPlainText().startsWith(alias));
    EXPECT_EQ(w.session()->mapping_count(), 2);
}

TEST_F(SessionTest, AFileThatIsNoSessionLeavesEverythingAsItWas) {
    MainWindow &w = anonymized_window();
    const QString id = w.session()->id();
    const QString path = dir_.filePath("junk.vmsession");
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a token");
    junk.close();
    // Discard answers the question about unsaved mappings, then the path answers the file dialog.
    // Even after Discard the old session stays until the file has loaded, so a broken file loses
    // nothing.
    prompter_->buttons.push_back(QMessageBox::Discard);
    prompter_->paths.push_back({path});
    w._on_load_session();
    EXPECT_EQ(w.session()->id(), id);
    EXPECT_EQ(prompter_->asked.back().what, "critical");
    EXPECT_TRUE(prompter_->asked.back().text.startsWith("Impossibile caricare la sessione:\n"));
    EXPECT_EQ(child<QTableWidget>("deanon_mapping_table")->rowCount(), 2);
}

TEST_F(SessionTest, NewSessionAnsweredNoChangesNothing) {
    MainWindow &w = anonymized_window();
    prompter_->paths.push_back({dir_.filePath("saved.vmsession")});
    // Saving first matters: with unsaved mappings the box would be the one that offers Save and
    // Discard, not this confirmation.
    ASSERT_TRUE(w._on_save_session());
    const QString id = w.session()->id();
    prompter_->buttons.push_back(QMessageBox::No);
    w._on_new_session();
    EXPECT_EQ(w.session()->id(), id);
    EXPECT_EQ(prompter_->asked.back().title, t("msg.confirm_title"));
    EXPECT_FALSE(child<QTextEdit>("anon_output")->toPlainText().isEmpty());
}

// Replacing a session whose mappings were never saved asks as closing does: Cancel keeps it,
// Save writes it first, Discard drops it.
TEST_F(SessionTest, ReplacingAnUnsavedSessionAsksFirst) {
    const QString loadable = dir_.filePath("other.vmsession");
    core::anonymization::Session other;
    // A single mapping tells this session apart from the window's own, which has two, and from a
    // new one, which has none.
    other.register_("PERSON", "Anna Verdi", "Carla Neri");
    // The file is encrypted with the key that the window's services supply, so that the window can
    // load it.
    other.save_encrypted(loadable, services_.session_key());

    const struct {
        const char *action;
        QMessageBox::StandardButton answer;
        bool replaced;
        bool saved_first;
    } cases[] = {
        {"new", QMessageBox::Cancel, false, false}, {"load", QMessageBox::Cancel, false, false},
        {"new", QMessageBox::Discard, true, false}, {"load", QMessageBox::Discard, true, false},
        {"new", QMessageBox::Save, true, true},     {"load", QMessageBox::Save, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " answered " + std::to_string(c.answer));
        window_.reset();
        prompter_->asked.clear();
        // Load answered with Cancel never reaches its file dialog, so its path is still queued;
        // left there, the next case would take it.
        prompter_->paths.clear();
        MainWindow &w = anonymized_window();
        const QString id = w.session()->id();
        const bool load = QLatin1String(c.action) == QLatin1String("load");
        // The button's number and the action make a different name for each case, so a file from
        // one can't satisfy the check of another.
        const QString saved = dir_.filePath(QString::number(c.answer) + c.action + ".vmsession");
        prompter_->buttons.push_back(c.answer);
        // The paths are used in order, so the save target has to be queued before the file to
        // load.
        if (c.saved_first)
            prompter_->paths.push_back({saved});
        if (load)
            prompter_->paths.push_back({loadable});
        if (load)
            w._on_load_session();
        else
            w._on_new_session();

        ASSERT_FALSE(prompter_->asked.empty());
        EXPECT_EQ(prompter_->asked[0].title, t("msg.unsaved_session_title"));
        EXPECT_EQ(prompter_->asked[0].text, t("msg.unsaved_session"));
        EXPECT_EQ(w.session()->id() != id, c.replaced);
        // Cancel keeps the two mappings, a load brings in the single one of other, and a new
        // session has none.
        EXPECT_EQ(w.session()->mapping_count(), !c.replaced ? 2 : load ? 1 : 0);
        EXPECT_EQ(QFile::exists(saved), c.saved_first);
        if (!c.replaced) {
            EXPECT_EQ(prompter_->asked.size(), 1u) << "no file dialog after Cancel";
            EXPECT_FALSE(child<QTextEdit>("anon_output")->toPlainText().isEmpty());
        }
        if (c.saved_first) {
            // The file is read back with the same key. Its id shows that the old session was
            // saved, not the one that replaced it.
            core::anonymization::Session written =
                core::anonymization::Session::load_encrypted(saved, services_.session_key());
            EXPECT_EQ(written.id(), id);
            EXPECT_EQ(written.mapping_count(), 2);
        }
    }

    // The session that a load brought in is the saved one: closing asks nothing.
    const size_t asked = prompter_->asked.size();
    EXPECT_TRUE(close_accepted(*window_));
    EXPECT_EQ(prompter_->asked.size(), asked);
}

TEST_F(SessionTest, PreservedSaveEntriesFollowTheNewSession) {
    services_.load_document = [](const QString &path) {
        return LoadedDocument("Mario Rossi firma.", "", "<p>Mario Rossi firma.</p>", "pdf", path,
                              true, {});
    };
    MainWindow &w = window({"/d/letter.pdf"});
    w._on_anonymize();
    auto *save_menu = child<QMenu>("anon_save_menu");
    QMenu *pdf = nullptr;
    // The PDF entry is found as the one that opens a submenu, so the test doesn't depend on its
    // label or place.
    for (QAction *action : save_menu->actions()) {
        if (action->menu())
            pdf = action->menu();
    }
    ASSERT_NE(pdf, nullptr);
    EXPECT_TRUE(pdf->isEnabled());
    EXPECT_TRUE(pdf->actions().first()->isEnabled());
    prompter_->buttons.push_back(QMessageBox::Discard);
    w._on_new_session();
    // The same menu objects are checked again after the change, so the window has to update them
    // in place; a rebuilt menu would leave pdf pointing at the old one.
    EXPECT_FALSE(pdf->isEnabled());
    EXPECT_FALSE(pdf->actions().first()->isEnabled());
}

TEST_F(SessionTest, ExportRefusesAnEmptySessionAndPicksTheFormat) {
    MainWindow &w = window();
    // An empty session is refused before the file dialog, which would have counted as a second
    // question.
    w._on_export_mappings();
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].text, t("msg.export.empty_session"));

    anonymized_window();
    // The JSON filter or a .json ending in upper or lower case is enough for JSON; otherwise CSV
    // is written. So m.csv with the JSON filter becomes JSON and keeps its name, and m.txt with
    // the filter for all files becomes CSV.
    const struct {
        QString path;
        QString filter;
        QString written;
    } cases[] = {
        {"/o/m.csv", t("dialog.export.filter_json"), "json:/o/m.csv:2"},
        {"/o/m.JSON", t("dialog.export.filter_csv"), "json:/o/m.JSON:2"},
        {"/o/m.txt", t("dialog.export.filter_all"), "csv:/o/m.txt:2"},
    };
    for (const auto &c : cases) {
        prompter_->paths.push_back({c.path});
        prompter_->filters.push_back(c.filter);
        w._on_export_mappings();
        EXPECT_EQ(exported.last(), c.written);
        EXPECT_EQ(prompter_->asked.back().text,
                  t("msg.export.success", {{"path", c.path}}));
    }
}

TEST_F(SessionTest, ClosingWithUnsavedMappingsAsksOnce) {
    MainWindow &w = anonymized_window();
    prompter_->buttons.push_back(QMessageBox::Cancel);
    EXPECT_FALSE(close_accepted(w));
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked[0].title, t("msg.unsaved_session_title"));

    // Save, then the save dialog is cancelled: the window stays.
    prompter_->buttons.push_back(QMessageBox::Save);
    // No path is queued, so Save ends without a file and closing is refused; otherwise the
    // mappings would be lost.
    EXPECT_FALSE(close_accepted(w));

    // Save to a file: closes, and a saved session closes without a question afterwards.
    prompter_->buttons.push_back(QMessageBox::Save);
    prompter_->paths.push_back({dir_.filePath("closing.vmsession")});
    EXPECT_TRUE(close_accepted(w));
    EXPECT_TRUE(QFile::exists(dir_.filePath("closing.vmsession")));
    const size_t asked = prompter_->asked.size();
    EXPECT_TRUE(close_accepted(w));
    EXPECT_EQ(prompter_->asked.size(), asked);

    // New mappings after the save ask again; discarding closes.
    child<QTextEdit>("input_edit")->setPlainText("Luca Mario Rossi");
    // "Luca" is the new mapping; "Mario Rossi" is already in the saved session and adds none.
    detector_->words.push_back({"PERSON", "Luca"});
    w._on_anonymize();
    prompter_->buttons.push_back(QMessageBox::Discard);
    EXPECT_TRUE(close_accepted(w));
    EXPECT_EQ(prompter_->asked.size(), asked + 1);
}

}  // namespace
}  // namespace ui::testing

namespace ui::testing {
namespace {

TEST_F(SessionTest, NewSessionsTakeTheStoredAliasStyleAndAnUnknownOneIsPlausible) {
    detector_->words = {{"PERSON", "Mario Rossi"}};
    // The setting is stored before the window exists, because the window's first session takes its
    // alias style from it.
    QSettings().setValue("anon/alias_style", "placeholder");
    MainWindow &w = window();
    child<QTextEdit>("input_edit")->setPlainText("Mario Rossi");
    w._on_anonymize();
    EXPECT_TRUE(w.session()->get_alias("PERSON", "Mario Rossi")->contains("PERSONA"));

    // The changed setting is picked up by the next new session. Discard answers for the mapping
    // that was never saved.
    QSettings().setValue("anon/alias_style", "no-such-style");
    prompter_->buttons.push_back(QMessageBox::Discard);
    w._on_new_session();
    child<QTextEdit>("input_edit")->setPlainText("Mario Rossi");
    w._on_anonymize();
    const QString alias = w.session()->get_alias("PERSON", "Mario Rossi").value();
    // An unknown style must give neither the placeholder form with "PERSONA" nor the name itself.
    EXPECT_FALSE(alias.contains("PERSONA")) << alias.toStdString();
    EXPECT_NE(alias, "Mario Rossi");
}

}  // namespace
}  // namespace ui::testing
