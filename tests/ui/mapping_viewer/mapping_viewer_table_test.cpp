// The table, the alias edit and the exclusions by row and by category.

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>

#include "mapping_viewer_test_support.h"

namespace ui::testing {
namespace {

using core::t;

// Acts on the viewer by setting cell texts and check boxes, then compares the session, the cells,
// the boxes asked and the signals. Column 1 holds the entity type in its user-role data, column 2
// the original and column 3 the alias, which alone of the three can be edited; an edit goes from
// the cell to the session, which decides what is stored. Exclusions belong to the viewer: an
// excluded original survives a change of session, an excluded category only while its type is
// present. The table follows later session changes only through refresh(), so tests fill the
// session before the first viewer() call.
TEST_F(ViewerTest, OneRowPerOriginalInSessionOrderWithTheFirstMapping) {
    session_->register_("PERSON", "Mario Rossi", "Luca Bianchi");
    session_->register_("LOCATION", "Milano", "Torino");
    // Repeats an original under another type. Three registrations therefore give 2 rows, and row 0
    // keeps PERSON and Luca Bianchi from the first one.
    session_->register_("ORGANIZATION", "Mario Rossi", "Acme");
    QTableWidget *table = viewer().table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 2)->text(), "Mario Rossi");
    EXPECT_EQ(table->item(0, 1)->data(Qt::UserRole).toString(), "PERSON");
    EXPECT_EQ(table->item(0, 3)->text(), "Luca Bianchi");
    EXPECT_EQ(table->item(1, 2)->text(), "Milano");
    EXPECT_FALSE(table->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(table->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(table->item(0, 3)->flags() & Qt::ItemIsEditable);
    // Sorting would break the session order, and could move a row while its alias is being edited.
    EXPECT_FALSE(table->isSortingEnabled());
}

// Each edit types into the Alias cell of "original"; the session holds Mario Rossi -> Bruno,
// Milano -> Torino and, as an import leaves it, "  Anna Verdi " with its outer blanks.
struct AliasEdit {
    const char *name;
    const char *original;
    const char *typed;
    const char *stored;       // the session's alias afterwards
    const char *cell;         // the cell's text afterwards
    const char *box;          // "" for no box, else the kind of box
    const char *signal_alias; // nullptr when alias_changed is not emitted
};

// Adds the parameter to the plain fixture, so each case gets a session and a viewer of its own.
class AliasEditTest : public ViewerTest, public ::testing::WithParamInterface<AliasEdit> {};

TEST_P(AliasEditTest, StoresRefusesOrRenamesAsTheSessionDecides) {
    const AliasEdit &edit = GetParam();
    session_->register_("PERSON", "Mario Rossi", "Bruno");
    session_->register_("LOCATION", "Milano", "Torino");
    // The list becomes the session's whole content, so the first two pairs have to be repeated
    // beside the original with blanks.
    session_->replace_mappings({{"PERSON", "Mario Rossi", "Bruno"},
                                {"LOCATION", "Milano", "Torino"},
                                {"PERSON", "  Anna Verdi ", "Carla"}});
    MappingViewer &v = viewer();
    QSignalSpy spy(&v, &MappingViewer::alias_changed);
    const int row = row_of(edit.original);
    ASSERT_GE(row, 0);
    // Setting the text makes the table report the change at once, so the edit has been handled
    // when this call returns.
    v.table()->item(row, 3)->setText(edit.typed);

    const QString type = v.table()->item(row, 1)->data(Qt::UserRole).toString();
    EXPECT_EQ(session_->get_alias(type, edit.original).value_or("<none>"), edit.stored);
    EXPECT_EQ(alias_cell(row), edit.cell);
    if (QString(edit.box).isEmpty()) {
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(prompter_->asked.empty()) << prompter_->asked.front().text.toStdString();
    } else {
        ASSERT_EQ(prompter_->asked.size(), 1u);
        EXPECT_EQ(prompter_->asked.front().what, edit.box);
    }
    if (edit.signal_alias) {
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), edit.original);
        // The signal carries the alias as stored, not as typed: typing "Torino" reports "Torino
        // (2)".
        EXPECT_EQ(spy.at(0).at(1).toString(), edit.signal_alias);
    } else {
        EXPECT_EQ(spy.count(), 0);
    }
}

// Torino already belongs to Milano, so the edit is stored as "Torino (2)" with a notice. " Bruno "
// equals the stored alias once stripped, so nothing is stored or emitted and the cell keeps the
// blanks. The names become part of the test names and must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, AliasEditTest,
    ::testing::Values(
        AliasEdit{"Plain", "Mario Rossi", "Anna", "Anna", "Anna", "", "Anna"},
        AliasEdit{"BlanksAroundAreStripped", "Mario Rossi", "  Anna  ", "Anna", "Anna", "", "Anna"},
        AliasEdit{"TakenAliasGetsACounter", "Mario Rossi", "Torino", "Torino (2)", "Torino (2)",
                  "information", "Torino (2)"},
        AliasEdit{"BlankIsRefused", "Mario Rossi", "   ", "Bruno", "Bruno", "warning", nullptr},
        AliasEdit{"StoredAliasWithBlanksChangesNothing", "Mario Rossi", " Bruno ", "Bruno",
                  " Bruno ", "", nullptr},
        AliasEdit{"OriginalWithOuterBlanksIsFound", "  Anna Verdi ", "Dora", "Dora", "Dora", "",
                  "Dora"}),
    [](const auto &info) { return std::string(info.param.name); });

// An alias that would put an original into the anonymized text, or rewrite ordinary words when
// an answer is turned back, is refused with a message and the stored alias stays.
TEST_F(ViewerTest, AnAliasHoldingAnOriginalOrTooShortIsRefused) {
    session_->replace_mappings({{"PERSON", "Mario Rossi", "Bruno Neri"},
                                {"LOCATION", "Milano", "Torino"},
                                {"PERSON", "  Anna Verdi ", "Carla"}});
    // An original is found anywhere in the alias, as in "Via Milano 3", and is compared without
    // its outer blanks, as "Anna Verdi" shows. Length is counted after stripping and in code
    // points: " Lu " has 2, and the two emoji also have 2 although they take four UTF-16 units.
    const struct {
        const char *typed;
        QString message;
    } refused[] = {
        {"Milano", t("mapping.alias_holds_original", {{"original", "Milano"}})},
        {"Mario Rossi", t("mapping.alias_holds_original", {{"original", "Mario Rossi"}})},
        {"Via Milano 3", t("mapping.alias_holds_original", {{"original", "Milano"}})},
        {"Anna Verdi", t("mapping.alias_holds_original", {{"original", "Anna Verdi"}})},
        {"Ma", t("mapping.alias_too_short")},
        {" Lu ", t("mapping.alias_too_short")},
        {"\U0001F600\U0001F600", t("mapping.alias_too_short")},  // two code points
    };
    MappingViewer &v = viewer();
    QSignalSpy spy(&v, &MappingViewer::alias_changed);
    const int row = row_of("Mario Rossi");
    for (const auto &c : refused) {
        SCOPED_TRACE(c.typed);
        // Cleared each time, so the single box checked below belongs to this text.
        prompter_->asked.clear();
        v.table()->item(row, 3)->setText(QString::fromUtf8(c.typed));
        ASSERT_EQ(prompter_->asked.size(), 1u);
        EXPECT_EQ(prompter_->asked[0].what, "warning");
        EXPECT_EQ(prompter_->asked[0].text, c.message);
        EXPECT_EQ(session_->get_alias("PERSON", "Mario Rossi"), "Bruno Neri");
        // The refused text must not stay visible, or the table would show an alias that the
        // session does not use.
        EXPECT_EQ(alias_cell(row), "Bruno Neri");
    }
    // Checked before the accepted names, whose signals are counted from zero.
    EXPECT_EQ(spy.count(), 0);

    // Three characters, and names that only resemble an original, are aliases like any other.
    for (const char *accepted : {"Ugo", "Milan", "mario rossi"}) {
        prompter_->asked.clear();
        v.table()->item(row, 3)->setText(accepted);
        EXPECT_TRUE(prompter_->asked.empty()) << accepted;
        EXPECT_EQ(session_->get_alias("PERSON", "Mario Rossi"), accepted);
    }
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(ViewerTest, AnEditTheSessionCannotStoreIsRefusedAndTheCellShowsTheStoredAlias) {
    session_->register_("PERSON", "Mario Rossi", "Bruno");
    MappingViewer &v = viewer();
    QSignalSpy spy(&v, &MappingViewer::alias_changed);
    // The session loses the pair behind the table's back.
    session_->replace_mappings({{"PERSON", "Giulia", "Bruno"}});
    // Row 0 still shows Mario Rossi, because the table was not refreshed and knows nothing of the
    // replacement.
    v.table()->item(0, 3)->setText("Anna");
    ASSERT_EQ(prompter_->asked.size(), 1u);
    EXPECT_EQ(prompter_->asked.front().what, "warning");
    EXPECT_EQ(prompter_->asked.front().text,
              t("mapping.alias_not_stored", {{"original", "Mario Rossi"}}));
    EXPECT_EQ(alias_cell(0), "Bruno");
    EXPECT_EQ(spy.count(), 0);
    // The refused edit must not bring the lost pair back into the session.
    EXPECT_FALSE(session_->get_alias("PERSON", "Mario Rossi"));
}

TEST_F(ViewerTest, RowBoxesChangeOnlyTheExcludedOriginals) {
    session_->register_("PERSON", "Mario Rossi", "Luca");
    session_->register_("LOCATION", "Milano", "Torino");
    MappingViewer &v = viewer();
    QSignalSpy spy(&v, &MappingViewer::exclusion_changed);
    v.exclude_item(0)->setCheckState(Qt::Checked);
    // Kept by value to be compared again after the box is cleared.
    QSet<QString> taken = v.get_excluded_mappings();
    EXPECT_EQ(taken, QSet<QString>{"Mario Rossi"});
    v.exclude_item(0)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(spy.count(), 2);
    // The signal names the original and its new state, so ticking and clearing give one entry
    // each.
    EXPECT_EQ(spy.at(0), (QList<QVariant>{"Mario Rossi", true}));
    EXPECT_EQ(spy.at(1), (QList<QVariant>{"Mario Rossi", false}));
    EXPECT_TRUE(v.get_excluded_mappings().isEmpty());
    EXPECT_EQ(taken, QSet<QString>{"Mario Rossi"}) << "a returned set is a copy";

    // An excluded original outlives a new session and comes back ticked.
    v.exclude_item(1)->setCheckState(Qt::Checked);
    auto other = std::make_shared<core::anonymization::Session>();
    // The new session is empty, so the table has no row for Milano, yet the exclusion stays.
    v.refresh(other);
    EXPECT_EQ(v.get_excluded_mappings(), QSet<QString>{"Milano"});
    other->register_("LOCATION", "Milano", "Roma");
    v.refresh(other);
    // Milano was row 1 and is now row 0: the exclusion follows the original's text, not the row
    // number.
    EXPECT_TRUE(v.exclude_item(0)->checkState() == Qt::Checked);
    // Two signals came from Mario Rossi and one from Milano; ticking the box again during a
    // refresh is not a user's change.
    EXPECT_EQ(spy.count(), 3) << "refresh emits nothing";
}

TEST_F(ViewerTest, CategoryBoxTicksItsRowsWithoutExcludingTheirOriginals) {
    session_->register_("PERSON", "Mario Rossi", "Luca");
    session_->register_("LOCATION", "Milano", "Torino");
    session_->register_("PERSON", "Anna", "Carla");
    MappingViewer &v = viewer();
    QSignalSpy rows(&v, &MappingViewer::exclusion_changed);
    QSignalSpy categories(&v, &MappingViewer::category_exclusion_changed);
    // Anna is excluded by her own box before the category is ticked, so the two reasons can be
    // told apart later.
    v.exclude_item(row_of("Anna"))->setCheckState(Qt::Checked);
    v.category_checkbox("PERSON")->setChecked(true);
    EXPECT_TRUE(v.exclude_item(row_of("Mario Rossi"))->checkState() == Qt::Checked);
    EXPECT_FALSE(v.exclude_item(row_of("Milano"))->checkState() == Qt::Checked);
    EXPECT_EQ(v.get_excluded_categories(), QSet<QString>{"PERSON"});
    // Mario Rossi looks ticked but is excluded through his category alone, so he is not listed
    // here.
    EXPECT_EQ(v.get_excluded_mappings(), QSet<QString>{"Anna"});
    ASSERT_EQ(categories.count(), 1);
    EXPECT_EQ(categories.at(0), (QList<QVariant>{"PERSON", true}));

    v.category_checkbox("PERSON")->setChecked(false);
    // Clearing the category unticks only the rows that it had ticked itself.
    EXPECT_FALSE(v.exclude_item(row_of("Mario Rossi"))->checkState() == Qt::Checked);
    EXPECT_TRUE(v.exclude_item(row_of("Anna"))->checkState() == Qt::Checked) << "excluded by its own box";
    EXPECT_EQ(rows.count(), 1) << "only the user's own toggle";

    // A session without the type drops it; its box is unchecked when the type comes back.
    v.category_checkbox("LOCATION")->setChecked(true);
    auto other = std::make_shared<core::anonymization::Session>();
    other->register_("PERSON", "Mario Rossi", "Luca");
    v.refresh(other);
    EXPECT_TRUE(v.get_excluded_categories().isEmpty());
    // Returning to the first session does not restore the category, unlike an excluded original.
    v.refresh(session_);
    EXPECT_FALSE(v.category_checkbox("LOCATION")->isChecked());
}

TEST_F(ViewerTest, CategoryGridHoldsFiveBoxesARowOrThePlaceholder) {
    // Six types are one more than a row holds: the first five fill row 0 and URL goes to row 1,
    // column 0. The prefixes below keep originals and aliases distinct, so no pair shares a row
    // with another.
    const QStringList types{"PERSON", "LOCATION", "ORGANIZATION", "DATE_TIME", "EMAIL_ADDRESS", "URL"};
    for (const QString &type : types)
        session_->register_(type, "x" + type, "y" + type);
    MappingViewer &v = viewer();
    auto *grid = v.findChild<QGridLayout *>();
    ASSERT_NE(grid, nullptr);
    for (qsizetype i = 0; i < types.size(); ++i) {
        int row = -1, column = -1, row_span = 0, column_span = 0;
        grid->getItemPosition(grid->indexOf(v.category_checkbox(types.at(i))), &row, &column,
                              &row_span, &column_span);
        EXPECT_EQ(row, i / 5) << types.at(i).toStdString();
        EXPECT_EQ(column, i % 5) << types.at(i).toStdString();
    }
    // The grid pointer from above is used again, so a refresh has to refill the same layout rather
    // than build another.
    v.refresh(std::make_shared<core::anonymization::Session>());
    // A count of 1 also proves that the six earlier boxes have left the layout.
    ASSERT_EQ(grid->count(), 1);
    auto *placeholder = qobject_cast<QLabel *>(grid->itemAt(0)->widget());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), t("mapping.no_categories"));
    EXPECT_EQ(placeholder->property("role").toString(), "muted");
    EXPECT_EQ(v.table()->rowCount(), 0);
}

// A narrow viewer (a small screen, or a scale factor of 2) puts fewer boxes in a row rather than
// cut their labels; a wide one goes back to five.
TEST_F(ViewerTest, CategoryBoxesWrapRatherThanBeCut) {
    // Ten types fill exactly two rows of five when the window is wide enough.
    const QStringList types{"PERSON", "LOCATION", "ORGANIZATION", "DATE_TIME", "EMAIL_ADDRESS",
                            "PHONE_NUMBER", "IBAN_CODE", "IT_FISCAL_CODE", "CREDIT_CARD", "URL"};
    for (const QString &type : types)
        session_->register_(type, "x" + type, "y" + type);
    MappingViewer &v = viewer();
    // The viewer has to be visible for a resize to be laid out, and the widths below depend on
    // that.
    v.show();
    auto *grid = v.findChild<QGridLayout *>();
    // Rows count from 0, so the highest row found plus one is the number in use.
    const auto rows_used = [&] {
        int rows = 0;
        for (const QString &type : types) {
            int row = -1, column = -1, row_span = 0, column_span = 0;
            grid->getItemPosition(grid->indexOf(v.category_checkbox(type)), &row, &column,
                                  &row_span, &column_span);
            rows = std::max(rows, row + 1);
        }
        return rows;
    };
    // The second 1400 checks that the boxes spread out again after the narrow layout, not just
    // that they wrap.
    for (const int width : {1400, 420, 1400}) {
        v.resize(width, 600);
        // Resizing only queues some of the layout work; without this the old positions and widths
        // would be measured.
        QApplication::processEvents();
        for (const QString &type : types) {
            const QCheckBox *box = v.category_checkbox(type);
            // A box narrower than its size hint would have its label cut.
            EXPECT_GE(box->width(), box->sizeHint().width()) << width << " " << qPrintable(type);
        }
        // At 1400 the ten boxes take 10 / 5 = 2 rows. At 420 the exact number depends on font and
        // style, so only more than 2 is required.
        if (width > 1000)
            EXPECT_EQ(rows_used(), 2) << width;
        else
            EXPECT_GT(rows_used(), 2) << width;
    }
}

}  // namespace
}  // namespace ui::testing
