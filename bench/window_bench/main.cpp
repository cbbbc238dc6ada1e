// Times the anonymization of typed texts in the main window, from the press of the anonymize
// button to the result on screen, and the longest time the window's event loop stood still
// meanwhile (how long the window did not repaint). window_bench.sh runs it beside batch mode.
//
// Usage: window_bench FILE [FILE ...]   (with the settings and models of the current home)

#include "core/i18n.h"
#include "ui/main_window/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication app(argc, argv);
    core::init_i18n(QStringLiteral("en"));
    const QStringList paths = app.arguments().mid(1);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "usage: window_bench FILE [FILE ...]\n");
        return 2;
    }
    ui::MainWindow window;
    window.show();
    auto *input = window.findChild<QTextEdit *>(QStringLiteral("input_edit"));
    auto *output = window.findChild<QTextEdit *>(QStringLiteral("anon_output"));
    auto *button = window.findChild<QPushButton *>(QStringLiteral("anon_btn"));
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("deanon_mapping_table"));
    if (!input || !output || !button || !table) {
        std::fprintf(stderr, "window_bench: a widget of the window was not found\n");
        return 1;
    }
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "window_bench: cannot read %s\n", qPrintable(path));
            return 1;
        }
        input->setPlainText(QString::fromUtf8(file.readAll()));
        QCoreApplication::processEvents();

        QElapsedTimer since_tick;
        qint64 longest_stall_ms = 0;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest_stall_ms = std::max(longest_stall_ms, since_tick.restart());
        });
        QElapsedTimer timer;
        timer.start();
        since_tick.start();
        ticker.start();
        button->click();  // returns when the result is shown
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        ticker.stop();
        longest_stall_ms = std::max(longest_stall_ms, since_tick.elapsed());
        std::printf("window  %-12s %8.2f s  %6lld mappings shown  output %lld characters  "
                    "longest stall of the event loop %lld ms\n",
                    qPrintable(QFileInfo(path).fileName()), seconds,
                    static_cast<long long>(table->rowCount()),
                    static_cast<long long>(output->toPlainText().size()),
                    static_cast<long long>(longest_stall_ms));
        std::fflush(stdout);
    }
    return 0;
}
