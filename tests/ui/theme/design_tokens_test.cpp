/*
 * Holds the light and dark token tables and the style sheet template to each other, then checks
 * how build_qss() joins them. The tables are compared entry by entry, the template's references
 * are collected with a regular expression and matched against the table names, and the build tests
 * feed altered token maps to provoke errors and odd values. Adding, renaming or dropping a token
 * therefore means changing both tables, and the counts here too.
 */
#include "ui/theme/design_tokens.h"
#include "base/errors.h"
#include "expect_error.h"
#include "ui/theme/qss_template.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace ui::theme;

namespace {

// Collects the distinct names written as {name} in the template. The name must start right after
// the brace and contain no whitespace, so the opening brace of a rule block, followed by a line
// break, does not match. The set counts a token used many times once.
QSet<QString> referenced_tokens() {
    QSet<QString> names;
    static const QRegularExpression ref(QStringLiteral(R"(\{([a-zA-Z][a-zA-Z0-9.\-]*)\})"));
    auto matches = ref.globalMatch(QString::fromUtf8(QSS_TEMPLATE));
    while (matches.hasNext())
        names.insert(matches.next().captured(1));
    return names;
}

TEST(DesignTokens, BothTablesHoldTheSameNamesAndDifferOnlyInColours) {
    for (std::size_t i = 0; i < TOKEN_COUNT; ++i) {
        const QString name = QString::fromLatin1(LIGHT_TOKENS[i].name);
        // Compares by index, so the two tables must list their tokens in the same order too.
        EXPECT_EQ(name, QString::fromLatin1(DARK_TOKENS[i].name));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-zA-Z][a-zA-Z0-9.\\-]*$"))
                        .match(name)
                        .hasMatch())
            << qPrintable(name);
        // Spacing, font and other non-colour values must be identical, so a theme switch cannot
        // move the layout. Dark colours must be six lower-case hex digits; the light ones are not
        // checked for form here.
        if (!name.startsWith(QLatin1String("color.")))
            EXPECT_STREQ(LIGHT_TOKENS[i].value, DARK_TOKENS[i].value) << qPrintable(name);
        else
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$"))
                            .match(QString::fromLatin1(DARK_TOKENS[i].value))
                            .hasMatch());
    }
    // A name listed twice would collapse into one map entry and lower this count.
    EXPECT_EQ(token_map(LIGHT_TOKENS).size(), 42);
}

TEST(DesignTokens, TheTemplateReferencesThirtySixKnownTokensAndLeavesSixUnused) {
    const QSet<QString> referenced = referenced_tokens();
    // The 36 used names and the 6 unused ones below add up to the 42 tokens of the table.
    EXPECT_EQ(referenced.size(), 36);
    const TokenMap light = token_map(LIGHT_TOKENS);
    for (const QString &name : referenced)
        EXPECT_TRUE(light.contains(name)) << qPrintable(name);
    for (const char *unused :
         {"color.info", "space.md", "space.lg", "space.xl", "space.2xl", "space.3xl"})
        EXPECT_FALSE(referenced.contains(QString::fromLatin1(unused))) << unused;
}

TEST(BuildQss, EitherThemeBuildsWithoutLeftoverReferences) {
    for (const TokenTable *table : {&LIGHT_TOKENS, &DARK_TOKENS}) {
        const QString qss = build_qss(token_map(*table));
        for (const Token &token : *table)
            EXPECT_FALSE(qss.contains(QStringLiteral("{%1}").arg(QLatin1String(token.name))));
        EXPECT_TRUE(qss.contains(QLatin1String("QLabel[badge=\"success\"] {\n")));
    }
    EXPECT_TRUE(build_qss(token_map(DARK_TOKENS)).contains(QLatin1String("#0f1117")));
}

TEST(BuildQss, AMissingTokenIsNamedInTemplateOrder) {
    TokenMap tokens = token_map(LIGHT_TOKENS);
    tokens.remove(QStringLiteral("color.bg"));
    EXPECT_EQ(test_support::error_message<base::KeyError>([&] { build_qss(tokens); }),
              QStringLiteral("QSS template references unknown token: 'color.bg'"));
    // font.family.ui is the first reference of the template, radius.full one of the last.
    tokens.remove(QStringLiteral("radius.full"));
    // Three tokens are missing now, color.bg among them. The error names the one the template
    // reaches first, not the one removed first.
    tokens.remove(QStringLiteral("font.family.ui"));
    EXPECT_EQ(test_support::error_message<base::KeyError>([&] { build_qss(tokens); }),
              QStringLiteral("QSS template references unknown token: 'font.family.ui'"));
}

TEST(BuildQss, ValuesAreInsertedAsTheyStandAndExtraNamesAreIgnored) {
    TokenMap tokens = token_map(LIGHT_TOKENS);
    // The value looks like a token reference and like regular expression back-references. It must
    // come out unchanged, so inserted text is neither scanned again for tokens nor treated as a
    // replacement pattern.
    tokens[QStringLiteral("color.bg")] = QStringLiteral("{color.text} \\1 $0");
    const QString qss = build_qss(tokens);
    EXPECT_TRUE(qss.contains(QLatin1String("background-color: {color.text} \\1 $0;")));

    TokenMap extra = token_map(LIGHT_TOKENS);
    extra[QStringLiteral("color.unused-extra")] = QStringLiteral("#000000");
    EXPECT_EQ(build_qss(extra), build_qss(token_map(LIGHT_TOKENS)));
    // Block braces are followed by a line break, so they stay as they are.
    EXPECT_TRUE(build_qss(extra).contains(QLatin1String("QMainWindow, QDialog {\n")));
}

}  // namespace
