/*
 * Checks read_txt on bytes written to temporary files and markdown_to_plain_text on strings held
 * in memory. The file tests share a fixture that stores each input under a new name; the decoded
 * text is then compared with the expected one. The Markdown tests go from fixed pairs, through
 * random strings compared with a slow reference made of regular expressions, to lines of about a
 * million characters that must finish within a time limit. The reference settles what the right
 * answer is, so a change to the stripping rules has to be made there too.
 */
#include "core/documents/readers/txt_reader.h"

#include "base/errors.h"
#include "base/python_regex.h"
#include "base/text.h"
#include "expect_error.h"
#include "qstring_printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace core::documents::readers {
namespace {

class ReadTxtTest : public ::testing::Test {
protected:
    // The counter gives each call its own file, so one test can write many inputs. The bytes reach
    // the disk when the local QFile closes on return, before the caller opens the path.
    // EXPECT_TRUE is used because the ASSERT macros cannot stand in a function that returns a
    // value.
    QString write(const QByteArray &bytes) {
        const QString path = dir_.filePath(QStringLiteral("file%1.txt").arg(++count_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

TEST_F(ReadTxtTest, DecodesWithTheFirstStrictEncodingThatFits) {
    const QByteArray utf8 = "Citt\xc3\xa0 \xe2\x82\xac \xf0\x9f\x98\x80";
    const QString expected = QStringLiteral("Città € 😀");
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    // Inputs with zero bytes carry an explicit length, since a plain literal would end at the
    // first zero. Some literals are split before a letter such as "A" or "a", which would
    // otherwise be read as one more hex digit of the escape. In the UTF-16LE case 3d d8 00 de
    // gives the units D83D DE00, the surrogate pair of U+1F600.
    const Case cases[] = {
        {"utf-8 with mark", "\xef\xbb\xbf" + utf8, expected},
        {"utf-8 without mark", utf8, expected},
        {"mark only once dropped",
         "\xef\xbb\xbf\xef\xbb\xbf"
         "a",
         QStringLiteral("\ufeffa")},
        {"cp1252 euro", "prezzo \x80 5, caff\xe8", QStringLiteral("prezzo € 5, caffè")},
        {"cp1252 quotes", "\x93x\x94 \x85", QStringLiteral("“x” …")},
        {"unassigned 0x81 gives latin-1", "\x80\x81\xe8", QString::fromUcs4(U"\u0080\u0081\u00e8")},
        {"utf-8 surrogate is not utf-8", "\xed\xa0\x80", QStringLiteral("í\u00a0\u20ac")},
        {"overlong utf-8 is not utf-8", "\xc0\xaf", QStringLiteral("À¯")},
        {"utf-8 cut off at the end is not utf-8", "abc\xc3", QStringLiteral("abcÃ")},
        {"utf-8 cut off after a mark", "\xef\xbb\xbf\xe2\x82", QStringLiteral("ï»¿â\u201a")},
        // Read as Windows-1252 before, so that nothing in such a file was ever detected.
        {"utf-16le with mark", QByteArray("\xff\xfeR\0o\0\x3d\xd8\x00\xde", 10),
         QStringLiteral("Ro😀")},
        {"utf-16be with mark", QByteArray("\xfe\xff\0R\0\xe0", 6), QStringLiteral("Rà")},
        {"utf-32le with mark", QByteArray("\xff\xfe\0\0R\0\0\0\x00\xf6\x01\0", 12),
         QStringLiteral("R😀")},
        {"utf-32be with mark", QByteArray("\0\0\xfe\xff\0\0\0R", 8), QStringLiteral("R")},
        {"utf-16 without mark stays single-byte", QByteArray("R\0o\0", 4),
         QString::fromUtf16(u"R\0o\0", 4)},
        {"utf-16 cut in a unit is not utf-16", QByteArray("\xff\xfeR\0o", 5),
         QStringLiteral("ÿþR\u0000o")},
        {"utf-16 with a lone surrogate is not utf-16", QByteArray("\xff\xfe\x00\xdc" "A\x00", 6),
         QStringLiteral("ÿþ\u0000ÜA\u0000")},
    };
    for (const Case &c : cases) EXPECT_EQ(read_txt(write(c.bytes)), c.text) << c.name;
}

TEST_F(ReadTxtTest, NormalisesLineEndsAndKeepsEverythingElse) {
    // "\r\n" must give one line end and not two, while a lone "\r" also counts as one. The control
    // character, the leading blanks and the closing tab stay, so nothing is trimmed.
    EXPECT_EQ(read_txt(write("a\r\nb\rc\n\r\n  d \x01\t")),
              QStringLiteral("a\nb\nc\n\n  d \x01\t"));
    EXPECT_EQ(read_txt(write("")), QString());
}

TEST_F(ReadTxtTest, ReportsFileSystemErrors) {
    const QString missing = dir_.filePath("missing.txt");
    // The whole message is compared, with the path in quotes, so its wording is part of what
    // callers can rely on.
    EXPECT_EQ(test_support::error_message<base::FileNotFoundError>([&] { read_txt(missing); }),
              "[Errno 2] No such file or directory: '" + missing + "'");
    // A directory exists but cannot be read as a file; it must raise an error and not pass for an
    // empty text.
    EXPECT_THROW(read_txt(dir_.path()), base::OSError);
}

TEST(MarkdownToPlainTextTest, StripsMarkupStepByStep) {
    struct Case {
        QString markdown;
        QString plain;
    };
    // Odd results here follow from applying the steps one after another. In "``a`b``" two
    // backticks find no equal closing pair, so the match starts at the second one and takes "`a`",
    // which leaves "`ab``". In "a **** b ** c" the bold step removes the four stars as an empty
    // pair, and the italic step then removes the other two.
    const Case cases[] = {
        {"# Titolo\n\nUn **grassetto** e un _corsivo_.", "Titolo\n\nUn grassetto e un corsivo."},
        {"Paragrafo\n\n## Sezione", "Paragrafo\nSezione"},
        {"a\n#\nb", "a\nb"},
        {"x\n    # no\n####### sette\n#hashtag", "x\n    # no\n####### sette\n#hashtag"},
        {"    # Aperto", "# Aperto"},
        {"```python\nprint(1)\n```", "python\nprint(1)"},
        {"usa `x` e ``a`b``", "usa x e `ab``"},
        {"2 * 3 * 4", "2  3  4"},
        {"a **** b ** c", "a  b  c"},
        {"*aperto\nchiuso*", "*aperto\nchiuso*"},
        {"snake_case_name foo__bar__baz __init__ _a_b_", "snake_case_name foo__bar__baz init a_b"},
        {"[Sito](https://example.com) e ![logo](a.png)", "Sito e !logo"},
        {"- uno\n* due\n+ tre\n\n  2. quattro", "uno\ndue\ntre\nquattro"},
        {"1.5 milioni\n-5 gradi", "1.5 milioni\n-5 gradi"},
        {"| a | b |\n|---|---|\n> citazione", "| a | b |\n|---|---|\n> citazione"},
        {"\x1c# Titolo \x1f", "Titolo"},
        {"x\n\x1c- voce\n\u0663. voce", "x\nvoce\nvoce"},
        {"riga\r\naltra\rfine", "riga\naltra\rfine"},
        {"**😀 Rossi**", "😀 Rossi"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(markdown_to_plain_text(c.markdown), c.plain) << c.markdown.toStdString();
}

// The stripping as the series of pattern substitutions it is defined by; the scanners must give
// exactly this on every input.
QString strip_by_patterns(const QString &markdown_text) {
    struct Step {
        QRegularExpression pattern;
        QString replacement;
    };
    // Each step works on the result of the one before, so the order counts. With the single
    // underscore step first, "__init__" would become "_init_" and the double one would no longer
    // match. An empty replacement deletes the match. The array is static, so the patterns are
    // built once for all the random rounds.
    static const std::array<Step, 9> steps = {{
        {base::python_regex(R"(^\s{0,3}#{1,6}\s+)", QRegularExpression::MultilineOption), {}},
        {base::python_regex(R"((`+)([^`]+?)\1)"), QStringLiteral("\\2")},
        {base::python_regex(R"(\*\*(.*?)\*\*)"), QStringLiteral("\\1")},
        {base::python_regex(R"((?<!\w)__(.+?)__(?!\w))"), QStringLiteral("\\1")},
        {base::python_regex(R"(\*(.*?)\*)"), QStringLiteral("\\1")},
        {base::python_regex(R"((?<!\w)_(.+?)_(?!\w))"), QStringLiteral("\\1")},
        {base::python_regex(R"(\[([^\]]+)\]\(([^)]+)\))"), QStringLiteral("\\1")},
        {base::python_regex(R"(^\s*[-*+]\s+)", QRegularExpression::MultilineOption), {}},
        {base::python_regex(R"(^\s*\d+\.\s+)", QRegularExpression::MultilineOption), {}},
    }};
    QString text = markdown_text;
    // Just the pair "\r\n" is turned into "\n"; a lone "\r" stays in the text, as the fixed case
    // with "altra\rfine" also expects.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const Step &step : steps) text.replace(step.pattern, step.replacement);
    return base::text::strip(text);
}

TEST(MarkdownToPlainTextTest, AgreesWithThePatternsOnRandomMarkup) {
    // Few different characters make pairs and near misses of markup frequent in short strings. The
    // accented letter and the Arabic digit test that word characters and digits are matched beyond
    // ASCII.
    const QString alphabet = QStringLiteral("`*_[]()#-+1.a\u00e9\u0663 \n\t\r");
    // A fixed seed repeats the same strings in each run, so a failure can be reproduced.
    QRandomGenerator random(20261226);
    for (int round = 0; round < 40000; ++round) {
        QString markdown;
        // The upper bound is exclusive: lengths run from 1 to 23.
        const int length = random.bounded(1, 24);
        for (int i = 0; i < length; ++i) markdown += alphabet[random.bounded(alphabet.size())];
        ASSERT_EQ(markdown_to_plain_text(markdown), strip_by_patterns(markdown))
            << markdown.toStdString();
    }
}

TEST(MarkdownToPlainTextTest, HostileMegabyteLinesTakeLinearTime) {
    // Each line has about a million characters. In "_a " repeated, for example, an underscore is
    // always followed by a letter and so never closes an earlier one, and a simple scan would
    // search to the end again from each opener.
    const QString lines[] = {
        QStringLiteral("_a ").repeated(350000),
        QStringLiteral("__a ").repeated(260000),
        QStringLiteral("**a ").repeated(260000),
        QStringLiteral("`").repeated(1000) + QString(1000000, 'a'),
        QStringLiteral("[a").repeated(500000),
        QStringLiteral("[a](").repeated(250000),
        QStringLiteral("[a]x").repeated(250000),
        QString(1000000, '\n') + "x",
        QStringLiteral(" \n").repeated(500000) + "#x",
        QStringLiteral("\n1").repeated(500000),
    };
    for (const QString &line : lines) {
        QElapsedTimer timer;
        timer.start();
        const QString plain = markdown_to_plain_text(line);
        // A quadratic scan takes many minutes here; a linear one about half a second unoptimised.
        EXPECT_LT(timer.elapsed(), 5000) << line.left(8).toStdString();
        // Rules out a quick finish that simply drops the text.
        EXPECT_FALSE(plain.isEmpty());
    }
}

}  // namespace
}  // namespace core::documents::readers
