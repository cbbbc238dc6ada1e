/*
 * Checks how read_txt turns the bytes of a file into text and how markdown_to_plain_text removes
 * markup. The fixture writes byte strings to files in a temporary folder and hands back the path,
 * so the reader goes through the real file system, while the Markdown cases are plain strings. The
 * decoding cases pin an order of attempts: UTF-8, then Windows-1252, then Latin-1, where one byte
 * that does not fit sends the whole file on to the next.
 */
#include "core/document_readers/txt_reader.h"

#include "base/errors.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace core::document_readers {
namespace {

class ReadTxtTest : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes) {
        // The counter grows before it is used, giving file1.txt, file2.txt and so on, so a case
        // cannot pick up bytes that an earlier one left.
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
    // The mark falls away only when what follows is valid UTF-8: in the last case its three bytes
    // come out as the characters ï»¿. Byte 0x81 has no character in Windows-1252, so the 0x80
    // beside it becomes U+0080 instead of the euro sign.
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
    };
    for (const Case &c : cases) EXPECT_EQ(read_txt(write(c.bytes)), c.text) << c.name;
}

TEST_F(ReadTxtTest, NormalisesLineEndsAndKeepsEverythingElse) {
    // CR LF gives one line feed, not two, and a lone CR gives one as well.
    EXPECT_EQ(read_txt(write("a\r\nb\rc\n\r\n  d \x01\t")),
              QStringLiteral("a\nb\nc\n\n  d \x01\t"));
    EXPECT_EQ(read_txt(write("")), QString());
}

TEST_F(ReadTxtTest, ReportsFileSystemErrors) {
    const QString missing = dir_.filePath("missing.txt");
    try {
        read_txt(missing);
        FAIL();
    } catch (const base::FileNotFoundError &error) {
        EXPECT_EQ(error.message(), "[Errno 2] No such file or directory: '" + missing + "'");
    }
    EXPECT_THROW(read_txt(dir_.path()), base::OSError);
}

TEST(MarkdownToPlainTextTest, StripsMarkupStepByStep) {
    struct Case {
        QString markdown;
        QString plain;
    };
    // Seven hashes, or a hash without a space after it, make no heading. Emphasis closes within
    // its line, so 2 * 3 * 4 loses both stars and keeps two spaces on either side of the 3, while
    // a pair split over two lines stays.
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

}  // namespace
}  // namespace core::document_readers
