/*
 * Checks the layout of profiling messages and the one shared profiler. Marks travel through a
 * named logger, so the test attaches a handler there and reads back what was written. Profiler and
 * logger live as long as the process, so the test allows for marks made before it ran.
 */
#include "core/utils/startup_profiler.h"

#include "base/log.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps the lines in memory, after the handler's formatter has been applied to them.
class CapturingHandler : public base::log::Handler {
public:
    QStringList lines;

protected:
    void write_line(const QString &line) override { lines.append(line); }
};

TEST(StartupProfiler, MessageLayout) {
    // Times are rounded to three decimals: 1.2346 becomes 1.235 and 0.0512 becomes 0.051.
    EXPECT_EQ(core::utils::profiling_message(1.2346, 0.0512, "Import theme completato"),
              "[PROFILING] 1.235s (+0.051s) - Import theme completato");
    EXPECT_EQ(core::utils::profiling_message(75.5, 0.0, "Finestra principale mostrata su schermo"),
              "[PROFILING] 75.500s (+0.000s) - Finestra principale mostrata su schermo");
    EXPECT_EQ(core::utils::profiling_message(0.0004, 0.0004, "Lingua e configurazioni è ok"),
              "[PROFILING] 0.000s (+0.000s) - Lingua e configurazioni è ok");
}

TEST(StartupProfiler, SingleInstanceKeepsItsClock) {
    auto handler = std::make_shared<CapturingHandler>();
    handler->set_formatter(base::log::Formatter(QStringLiteral("%(name)s|%(message)s")));
    base::log::Logger &logger = base::log::get_logger("velmora.startup");
    logger.set_level(base::log::Level::INFO);
    logger.add_handler(handler);

    core::utils::StartupProfiler &profiler = core::utils::StartupProfiler::instance();
    const double start = profiler.start_time();
    // True only if nothing has been marked yet; the first mark then counts from the start, so its
    // total and its step are equal.
    const bool first_mark = profiler.last_mark() == start;
    profiler.mark("primo passo");
    profiler.mark("secondo passo");
    EXPECT_EQ(&core::utils::StartupProfiler::instance(), &profiler);
    EXPECT_EQ(core::utils::StartupProfiler::instance().start_time(), start);
    EXPECT_GE(profiler.last_mark(), start);

    ASSERT_GE(handler->lines.size(), 2);
    const QRegularExpression line(
        "\\Avelmora.startup\\|\\[PROFILING\\] (\\d+\\.\\d{3})s \\(\\+(\\d+\\.\\d{3})s\\) - "
        "(.*)\\z");
    const auto first = line.match(handler->lines[handler->lines.size() - 2]);
    const auto second = line.match(handler->lines.back());
    ASSERT_TRUE(first.hasMatch() && second.hasMatch()) << handler->lines.join('\n').toStdString();
    EXPECT_EQ(first.captured(3), "primo passo");
    EXPECT_EQ(second.captured(3), "secondo passo");
    if (first_mark) {
        EXPECT_EQ(first.captured(1), first.captured(2));
    }
    // Equality is allowed because two marks within one millisecond print the same time.
    EXPECT_GE(second.captured(1).toDouble(), first.captured(1).toDouble());
    // The logger outlives the test, so its level is put back.
    logger.set_level(base::log::Level::NOTSET);
}

}  // namespace
