#pragma once

#include <QString>
#include <QStringList>

// Programs of the system that the writer tests use as independent readers of what was written.
namespace external_tools {

struct ToolRun {
    int exit_code = -1;
    QString output;  // standard output
    QString errors;  // standard error
};

// Runs the program to its end (at most `timeout_ms`); exit code -1 when it could not start.
ToolRun run_tool(const QString &program, const QStringList &arguments, int timeout_ms = 120000);

// The full path of the program, or the empty text when it is not installed.
QString find_tool(const QString &name);

// Debian's python3, which sees Debian's python3-docx (the one on PATH may be another).
inline constexpr char kDebianPython[] = "/usr/bin/python3";

}  // namespace external_tools

// In CI a missing tool is a failure; elsewhere the test is skipped with the reason.
#define REQUIRE_TOOL(available, what)                                                  \
    do {                                                                               \
        if (!(available)) {                                                            \
            if (qEnvironmentVariableIsSet("CI")) FAIL() << what << " is not installed"; \
            GTEST_SKIP() << what << " is not installed";                               \
        }                                                                              \
    } while (false)
