/*
 * Runs a program to its end, collects its exit code and output for the tests, and looks up
 * programs on the search path.
 */
#include "external_tools.h"

#include <QProcess>
#include <QStandardPaths>

namespace external_tools {

ToolRun run_tool(const QString &program, const QStringList &arguments, int timeout_ms) {
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted()) return run;
    // A program that reads standard input sees its end at once instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("timed out");
        return run;
    }
    // After a crash the exit code means nothing, so -1 is reported.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString find_tool(const QString &name) { return QStandardPaths::findExecutable(name); }

}  // namespace external_tools
