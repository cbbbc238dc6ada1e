// Forced words of the session, permanent exclusions added from the viewer, and the two
// word-list pages of the preferences, read back as a restart reads them.

#include "config/settings_keys.h"
#include "ui/preferences/pages/exclusions.h"
#include "ui/preferences/pages/forced.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableWidget>

#include "mapping_viewer_test_support.h"

namespace ui::testing {
namespace {

using core::t;
namespace keys = config::settings_keys;

// Reads through a new QSettings after a sync, so a test compares what was written and not the copy
// a page or viewer holds. A missing key reads as an empty list.
QStringList stored(const char *key) {
    QSettings settings;
    settings.sync();
    return settings.value(QString::fromLatin1(key)).toStringList();
}

// Keeps the order of the rows on screen, which can differ from the order in the store.
QStringList shown(const ExclusionsPage &page) {
    QStringList words;
    for (int row = 0; row < page.list_widget()->count(); ++row)
        words.append(page.list_widget()->item(row)->text());
    return words;
}

// Each of the four attempts leaves one entry in prompter_->asked, so the indexes below follow the
// attempts: 0 adds "Rossi", 1 adds "rossi", 2 is the repeat and 3 the blank.
TEST_F(ViewerTest, ForcedWordsAreTrimmedCaseSensitiveAndRefusedWhenBlankOrRepeated) {
    MappingViewer &v = viewer();
    QSignalSpy permanent(&v, &MappingViewer::permanent_exclusions_changed);
    v.forced_input()->setText("  Rossi  ");
    v._on_add_forced_word();
    v.forced_input()->setText("rossi");
    v._on_add_forced_word();
    v.forced_input()->setText("Rossi");
    v._on_add_forced_word();
    EXPECT_EQ(v.forced_input()->text(), "Rossi") << "a refused word stays in the field";
    v.forced_input()->setText("   ");
    v._on_add_forced_word();
    EXPECT_EQ(v.get_forced_words(), (QSet<QString>{"Rossi", "rossi"}));
    ASSERT_EQ(prompter_->asked.size(), 4u);
    EXPECT_EQ(prompter_->asked[0].text, t("mapping.word_added_msg", {{"word", "Rossi"}}));
    EXPECT_EQ(prompter_->asked[2].text, t("mapping.already_temp_list", {{"word", "Rossi"}}));
    EXPECT_EQ(prompter_->asked[3].what, "warning");
    EXPECT_EQ(prompter_->asked[3].text, t("msg.cannot_be_empty"));
    // Forced words belong to the session, so adding them must not announce a change of the
    // permanent exclusions.
    EXPECT_EQ(permanent.count(), 0);

    v.reset_forced_words();
    EXPECT_TRUE(v.get_forced_words().isEmpty());
    EXPECT_TRUE(v.forced_input()->text().isEmpty());
}

TEST_F(ViewerTest, SelectedOriginalsJoinThePermanentListSortedAndStayAfterARestart) {
    // Stored before viewer() first builds the widget, so the viewer loads it. "gamma" has no row
    // in the session, which shows that a later addition keeps stored words the table does not
    // list.
    QSettings().setValue(keys::PERMANENT_EXCLUSIONS.name(), QStringList{"gamma", "Milano"});
    for (const char *original : {"Mario Rossi", "Milano", "alfa"})
        session_->register_("PERSON", original, QString(original) + "-alias");
    MappingViewer &v = viewer();
    EXPECT_TRUE(v.exclude_item(row_of("Milano"))->checkState() == Qt::Checked) << "permanent rows are ticked";
    QSignalSpy spy(&v, &MappingViewer::permanent_exclusions_changed);

    // Nothing is selected yet, so this call only asks for a row; the spy count of 1 further down
    // covers both calls.
    v._on_add_selected_to_permanent_exclusions();
    EXPECT_EQ(prompter_->asked.back().text, t("mapping.select_row"));
    // Three rows are selected and "Milano" is already stored, so two are added and one is reported
    // as present. The merged list is sorted by character code, which puts capitals before small
    // letters: "Milano" comes before "alfa".
    v.table()->selectAll();
    v._on_add_selected_to_permanent_exclusions();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(stored(keys::PERMANENT_EXCLUSIONS.key),
              (QStringList{"Mario Rossi", "Milano", "alfa", "gamma"}));
    EXPECT_EQ(prompter_->asked.back().text,
              t("mapping.permanent_added_count_plural", {{"count", 2}}) + " " +
                  t("mapping.already_present_singular", {{"count", 1}}));

    // All already there: nothing written, nothing emitted.
    v._on_add_selected_to_permanent_exclusions();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(prompter_->asked.back().text, t("mapping.already_permanent_plural"));

    // A typed word, pre-filled with the first selected original; cancelling writes nothing.
    prompter_->texts = {std::nullopt, QString("  Beta ")};
    // The first call takes the nullopt, a cancelled prompt, and the second takes "  Beta ", stored
    // without its blanks. Only the second emits, so the spy goes from 1 to 2.
    v._on_add_custom_permanent_exclusion();
    v._on_add_custom_permanent_exclusion();
    EXPECT_EQ(prompter_->asked.back().text, t("mapping.permanent_added_msg", {{"word", "Beta"}}));
    EXPECT_EQ(spy.count(), 2);

    // What a restart reads: the page, the static reader and a new viewer.
    ExclusionsPage page;
    EXPECT_EQ(shown(page), (QStringList{"Beta", "Mario Rossi", "Milano", "alfa", "gamma"}));
    EXPECT_EQ(ExclusionsPage::get_permanent_exclusions(),
              (QSet<QString>{"Beta", "Mario Rossi", "Milano", "alfa", "gamma"}));
    // The forced words have a key of their own, which the exclusions above must leave empty.
    EXPECT_TRUE(ForcedPage::get_permanent_forced().isEmpty());
    // Built directly and not through viewer(), which would return the existing widget with its
    // state in memory.
    MappingViewer restarted;
    restarted.refresh(session_);
    // All three originals of the session are now permanent, so each row starts ticked; "Beta" and
    // "gamma" have no row.
    for (int row = 0; row < restarted.table()->rowCount(); ++row)
        EXPECT_TRUE(restarted.exclude_item(row)->checkState() == Qt::Checked) << row;
}

// Edits one page at a time and reads both keys, so a page that wrote to the other's list would
// show up.
TEST_F(ViewerTest, WordListPagesStoreEachChangeOnTheirOwnKey) {
    QSettings().setValue(keys::PERMANENT_FORCED_ANONYMIZATIONS.name(), QStringList{"gamma", "Alfa"});
    ForcedPage forced;
    // The page sorts what it loads: the store holds "gamma" first.
    EXPECT_EQ(shown(forced), (QStringList{"Alfa", "gamma"}));
    forced.input_field()->setText("  beta ");
    forced._on_add();
    forced.input_field()->setText("beta");
    forced._on_add();
    EXPECT_EQ(forced.input_field()->text(), "beta") << "a duplicate stays in the field";
    forced.input_field()->setText("   ");
    emit forced.input_field()->returnPressed();
    // A new word goes at the end of the sorted list the page loaded, so "beta" follows "gamma" in
    // the store. The repeat and the blank add nothing.
    EXPECT_EQ(stored(keys::PERMANENT_FORCED_ANONYMIZATIONS.key),
              (QStringList{"Alfa", "gamma", "beta"}));
    EXPECT_TRUE(forced.save());
    EXPECT_TRUE(ExclusionsPage::get_permanent_exclusions().isEmpty());
    // A new page sorts again on loading, so "beta" moves between the other two.
    EXPECT_EQ(shown(ForcedPage()), (QStringList{"Alfa", "beta", "gamma"}));

    ExclusionsPage exclusions;
    exclusions.input_field()->setText("Rossi");
    exclusions._on_add();
    exclusions._on_remove();  // no current item: nothing
    EXPECT_EQ(ExclusionsPage::get_permanent_exclusions(), QSet<QString>{"Rossi"});
    // Removal acts on the current item, so a row has to be made current first.
    exclusions.list_widget()->setCurrentRow(0);
    exclusions._on_remove();
    EXPECT_TRUE(ExclusionsPage::get_permanent_exclusions().isEmpty());
    // Removing the last word stores an empty list; the key itself stays.
    EXPECT_TRUE(QSettings().contains(keys::PERMANENT_EXCLUSIONS.name()));
    EXPECT_EQ(ForcedPage::get_permanent_forced(), (QSet<QString>{"Alfa", "beta", "gamma"}));
}

}  // namespace
}  // namespace ui::testing
