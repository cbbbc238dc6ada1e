/*
 * Checks that installing a language changes the texts Qt itself supplies: the captions of standard
 * buttons and the labels of its file dialog. Each check installs a language first and builds the
 * widget afterwards, so the texts read are those chosen at construction. The installed language
 * belongs to the whole application, so the fixture puts English back after each test.
 */
#include "ui/app/qt_translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The standard buttons' texts without their mnemonic marks.
QStringList button_texts(QDialogButtonBox::StandardButtons buttons) {
    QDialogButtonBox box(buttons);
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text().remove(u'&');
    // The order of the buttons in the box depends on the platform's layout, so the texts are
    // sorted and only their set is compared.
    texts.sort();
    return texts;
}

class QtTranslationsTest : public ::testing::Test {
protected:
    void TearDown() override { ui::install_qt_translations(QStringLiteral("en")); }
};

TEST_F(QtTranslationsTest, StandardButtonsSpeakTheInterfaceLanguage) {
    const QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes |
                                                      QDialogButtonBox::No |
                                                      QDialogButtonBox::Save |
                                                      QDialogButtonBox::Cancel;
    const struct {
        const char *language;
        QStringList texts;
    } cases[] = {
        {"it", {"Annulla", "No", "Salva", "Sì"}},
        {"de", {"Abbrechen", "Ja", "Nein", "Speichern"}},
        {"fr", {"Annuler", "Enregistrer", "Non", "Oui"}},
        {"es", {"Cancelar", "Guardar", "No", "Sí"}},
        {"en", {"Cancel", "No", "Save", "Yes"}},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(ui::install_qt_translations(QString::fromLatin1(c.language))) << c.language;
        QStringList expected = c.texts;
        // Sorted by the same QString comparison as the actual texts, so the table may list them in
        // any order.
        expected.sort();
        EXPECT_EQ(button_texts(buttons), expected) << c.language;
    }
}

TEST_F(QtTranslationsTest, TheFileDialogIsTranslatedAndALanguageWithoutFileKeepsEnglish) {
    ASSERT_TRUE(ui::install_qt_translations(QStringLiteral("it")));
    QFileDialog dialog;
    // Only Qt's own widget dialog has child labels to search; a native one would give none.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text().remove(u'&');
    EXPECT_TRUE(labels.contains(QStringLiteral("Cerca in:"))) << labels.join(" | ").toStdString();

    // One installed before is replaced, not stacked under the new one.
    EXPECT_FALSE(ui::install_qt_translations(QStringLiteral("xx")));
    // A leftover Italian translation would give "Sì" here.
    EXPECT_EQ(button_texts(QDialogButtonBox::Yes), QStringList{"Yes"});
}

}  // namespace
