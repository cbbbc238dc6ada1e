/*
 * Exercises the logging classes, which follow Python's logging: a message goes from a named logger
 * through its level to the handlers of that logger and its ancestors, and a formatter turns it
 * into a line. Loggers are looked up by name and outlive a test, so each test uses a name of its
 * own.
 */
#include "base/log.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace base::log;

// Collects formatted lines in memory.
class MemoryHandler : public Handler {
public:
    QStringList lines;

protected:
    // The line arrives already formatted and without a line end, so the tests can compare it as it
    // is.
    void write_line(const QString &line) override { lines.append(line); }
};

TEST(Log, LevelsPropagateThroughTheDottedHierarchy) {
    auto handler = std::make_shared<MemoryHandler>();
    Logger &parent = get_logger("test_hierarchy");
    parent.add_handler(handler);
    parent.add_handler(handler);  // the same handler twice stays one
    parent.set_level(Level::INFO);
    // No level is set on this logger, so it takes INFO from test_hierarchy, two levels up. Its
    // messages also reach the handler there.
    Logger &child = get_logger("test_hierarchy.child.leaf");
    EXPECT_EQ(&child, &get_logger("test_hierarchy.child.leaf"));
    EXPECT_EQ(child.effective_level(), Level::INFO);
    child.debug("hidden");
    child.info("shown");
    // The child's own level now decides: the warning is dropped although the parent would let INFO
    // through.
    child.set_level(Level::ERROR);
    child.warning("hidden too");
    child.critical("kept");
    EXPECT_EQ(handler->lines, (QStringList{"INFO  test_hierarchy.child.leaf  shown",
                                           "CRITICAL  test_hierarchy.child.leaf  kept"}));
}

TEST(Log, FormatterPadsFieldsAndWritesTheDate) {
    const Formatter formatter(QStringLiteral("%(asctime)s | %(levelname)-7s | %(message)s"),
                              QStringLiteral("%Y-%m-%d %H:%M:%S"));
    const QString line = formatter.format({"velmora.filters", Level::INFO, "Esclusa", 0});
    // The date depends on the clock, so just its shape is matched. INFO is padded with three
    // spaces to the seven characters of the field.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| INFO    \| Esclusa$)")
                    .match(line)
                    .hasMatch())
        << line.toStdString();
}

TEST(Log, RotatingFileHandlerKeepsTheNewestBackups) {
    QTemporaryDir dir;
    const QString path = dir.filePath("app.log");
    auto handler = std::make_shared<RotatingFileHandler>(path, 100, 3);
    handler->set_formatter(Formatter(QStringLiteral("%(message)s")));
    Logger &logger = get_logger("test_rotation");
    // Keeps the test lines away from the handlers of ancestor loggers.
    logger.set_propagate(false);
    logger.set_level(Level::INFO);
    logger.add_handler(handler);
    const QString line(59, QLatin1Char('x'));  // 60 bytes with the line end
    for (int i = 0; i < 6; ++i) logger.info(QString::number(i) + line.mid(1));
    const auto read = [](const QString &p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Each line would bring the file past 100 bytes, so every line starts a new file.
    EXPECT_TRUE(read(path).startsWith("5"));
    EXPECT_TRUE(read(path + ".1").startsWith("4"));
    EXPECT_TRUE(read(path + ".3").startsWith("2"));
    EXPECT_FALSE(QFile::exists(path + ".4"));
}

TEST(Log, RotatingFileHandlerFailsToOpenInAMissingFolder) {
    // The constructor itself must throw, so a bad path shows up before the first message.
    EXPECT_THROW(RotatingFileHandler("/nonexistent-folder/x/app.log", 10, 1), base::OSError);
}

TEST(Log, PercentFormatFollowsPython) {
    EXPECT_EQ(percent_format("%s: %d (%.1f%%) %r", {"it", 3, 12.345, "x"}), "it: 3 (12.3%) 'x'");
    // %05.1f rounds 3.14159 to 3.1 and fills it with zeros to five characters.
    EXPECT_EQ(percent_format("%5d|%-4s|%05.1f", {42, "ab", 3.14159}), "   42|ab  |003.1");
    EXPECT_EQ(percent_format("%s", {0.5}), "0.5");
    EXPECT_THROW(percent_format("%s %s", {"a"}), base::ValueError);
}

}  // namespace
