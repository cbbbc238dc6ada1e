// Every screen of the screenshot program, rendered in each interface language, shows only texts
// of that language: each visible text is made of the active catalogue's texts, Qt's own
// (translated) standard buttons, and the data the screen shows.

#include "screen_registry.h"

#include "core/i18n.h"
#include "ui/app/qt_translations.h"
#include "ui/theme/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Words that are data or names in every language: the fixtures' document and people, file
// names, units, formats and product names.
const QSet<QString> &data_words() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word : {"Velmora", "MB", "KB", "GB", "PDF", "pdf", "DOCX", "docx", "TXT",
                                 "txt", "md", "HTML", "html", "Word", "Markdown", "NER", "OCR",
                                 "spaCy", "Tesseract", "IBAN", "dev", "IT", "EN", "DE", "FR", "ES",
                                 "sm", "lg", "trf", "HF", "ita", "eng", "deu", "fra", "spa",
                                 // The fixtures' exclusion and forced words.
                                 "Eni", "Roma", "Studio", "Legale", "Bianchi", "ACME", "Milano",
                                 "Via", "Progetto", "Aurora", "dottoressa", "Rossi", "Figli"})
            set.insert(QString::fromUtf8(word));
        return set;
    }();
    return words;
}

// Whole texts that are data: the PDF writer's failure, which the core gives in Italian.
const QSet<QString> data_texts{
    "Stream replacement non ha applicato sostituzioni. Prova con 'Visual Overlay' o "
    "'Character Scrambler'."};

// Galleries of the shared widgets, whose texts are samples the screenshot program makes up.
const QSet<QString> sample_screens{"badges", "card", "icons"};

QString plain(QString text) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    text.replace(tag, QStringLiteral(" "));
    text.replace(QLatin1String("&nbsp;"), QStringLiteral(" "))
        .replace(QLatin1String("&amp;"), QStringLiteral("&"))
        .replace(QLatin1String("&lt;"), QStringLiteral("<"))
        .replace(QLatin1String("&gt;"), QStringLiteral(">"));
    // Mnemonic marks.
    static const QRegularExpression mnemonic(QStringLiteral("&(?=\\S)"));
    return text.replace(mnemonic, QString());
}

// A catalogue text as a pattern: its replacement fields stand for any text on one line.
QRegularExpression pattern_of(const QString &text) {
    static const QRegularExpression field(QStringLiteral("\\{[^{}]*\\}"));
    QString pattern;
    qsizetype at = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        pattern += QRegularExpression::escape(text.mid(at, match.capturedStart() - at));
        pattern += match.capturedEnd() == text.size() ? QStringLiteral("[^\\n]*")
                                                      : QStringLiteral("[^\\n]*?");
        at = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(at));
    return QRegularExpression(pattern);
}

// The texts of the active catalogue, longest first, so that a long text is taken whole before
// its parts are.
std::vector<QRegularExpression> catalogue_patterns(const QString &language) {
    QFile file(QDir(QCoreApplication::applicationDirPath())
                   .filePath("locales/" + language + ".json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
    QStringList texts;
    const QJsonObject catalogue = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = catalogue.begin(); it != catalogue.end(); ++it) {
        const QString text = plain(it.value().toString()).trimmed();
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        static const QRegularExpression field(QStringLiteral("\\{[^{}]*\\}"));
        // A text that is nothing but fields would take any text.
        if (QString(text).remove(field).contains(letter))
            texts << text;
    }
    std::sort(texts.begin(), texts.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    std::vector<QRegularExpression> patterns;
    for (const QString &text : texts)
        patterns.push_back(pattern_of(text));
    return patterns;
}

// The words of `text` that neither a catalogue text nor the data accounts for.
QStringList foreign_words(QString text, const std::vector<QRegularExpression> &patterns) {
    text = plain(text);
    // Entity type names (PERSON, IT_CODICE_FISCALE) are identifiers, not words.
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (data_texts.contains(text) || identifier.match(text).hasMatch())
        return {};
    // Model package names (it_core_news_lg).
    static const QRegularExpression package(QStringLiteral("\\b[a-z]{2}_core_[a-z]+_[a-z]+\\b"));
    text.replace(package, QStringLiteral(" "));
    for (const QRegularExpression &pattern : patterns)
        text.replace(pattern, QStringLiteral("\n"));
    QStringList words;
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured();
        if (!data_words().contains(found))
            words << found;
    }
    return words;
}

void add_actions(const QList<QAction *> &actions, QStringList &texts) {
    for (const QAction *action : actions) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        if (action->menu())
            add_actions(action->menu()->actions(), texts);
    }
}

bool is_standard_button(const QAbstractButton *button) {
    const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
    return box && box->standardButton(const_cast<QAbstractButton *>(button)) !=
                      QDialogButtonBox::NoButton;
}

// The interface texts of the window: labels, buttons, titles, tabs, choices, hints, headers
// and menus. Text fields, editors and table cells hold data.
QStringList interface_texts(QWidget *window) {
    QStringList texts{window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(window) && widget != window)
            continue;
        texts << widget->toolTip();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                 button && !is_standard_button(button))
            texts << button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
        else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        } else if (auto *line = qobject_cast<QLineEdit *>(widget))
            texts << line->placeholderText();
        else if (auto *edit = qobject_cast<QTextEdit *>(widget))
            texts << edit->placeholderText();
        else if (auto *plain_edit = qobject_cast<QPlainTextEdit *>(widget))
            texts << plain_edit->placeholderText();
        else if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        } else if (auto *list = qobject_cast<QListWidget *>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        } else if (auto *header = qobject_cast<QHeaderView *>(widget); header && header->model()) {
            for (int i = 0; i < header->count(); ++i)
                texts << header->model()->headerData(i, header->orientation()).toString();
        } else if (auto *bar = qobject_cast<QMenuBar *>(widget))
            add_actions(bar->actions(), texts);
        else if (auto *menu = qobject_cast<QMenu *>(widget))
            add_actions(menu->actions(), texts);
    }
    return texts;
}

class ScreenLanguagesTest : public ::testing::TestWithParam<const char *> {
protected:
    void TearDown() override {
        core::init_i18n(QStringLiteral("en"));
        ui::install_qt_translations(QStringLiteral("en"));
    }
};

TEST_P(ScreenLanguagesTest, EveryScreenShowsOnlyTheInterfaceLanguage) {
    const QString language = QString::fromLatin1(GetParam());
    core::init_i18n(language);
    ASSERT_TRUE(ui::install_qt_translations(language));
    ui::theme::apply_theme(qApp);
    const std::vector<QRegularExpression> patterns = catalogue_patterns(language);
    ASSERT_FALSE(screenshots::screens().empty());
    for (const screenshots::Screen &screen : screenshots::screens()) {
        if (sample_screens.contains(screen.name))
            continue;
        std::unique_ptr<QWidget> window = screen.build();
        window->show();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        // Popups that a screen opens are windows of their own.
        QList<QWidget *> windows{window.get()};
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != window.get() && top->isVisible())
                windows << top;
        }
        for (QWidget *shown : windows) {
            for (const QString &text : interface_texts(shown)) {
                const QStringList foreign = foreign_words(text, patterns);
                EXPECT_TRUE(foreign.isEmpty())
                    << screen.name.toStdString() << ": \"" << text.toStdString() << "\" has "
                    << foreign.join(", ").toStdString();
            }
        }
        for (QWidget *shown : windows)
            shown->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenLanguagesTest,
                         ::testing::Values("en", "it", "de", "fr", "es"));

}  // namespace
