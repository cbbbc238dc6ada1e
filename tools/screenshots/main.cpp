// Renders every registered screen in the light and the dark theme into PNG files:
//
//     velmora_screenshots OUT_DIR [--lang CODE] [SCREEN...]
//
// Settings and user data go to a fresh temporary home, so the user's own are never read or
// changed. Without SCREEN names every screen is rendered.

#include "screen_registry.h"

#include "base/paths.h"
#include "core/i18n.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

struct Options {
    QString out_dir;
    QString lang = QStringLiteral("en");
    QStringList only;
};

Options parse(const QStringList &args) {
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lang") && i + 1 < args.size())
            options.lang = args[++i];
        else if (options.out_dir.isEmpty())
            options.out_dir = args[i];
        else
            options.only << args[i];
    }
    return options;
}

// Points the settings and data folders at `home` before Qt reads them.
void isolate(const QString &home) {
    qputenv("HOME", home.toUtf8());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home).filePath(QString::fromLatin1(name)).toUtf8());
    qunsetenv("LOCALAPPDATA");
}

bool render(const screenshots::Screen &screen, const QString &theme, const QDir &out) {
    std::unique_ptr<QWidget> window = screen.build();
    if (screen.size.isValid())
        window->resize(screen.size);
    else
        window->adjustSize();
    window->show();
    // Let layouts settle and pending polish events run.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(screen.name, theme));
    const bool saved = window->grab().save(file);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                 qUtf8Printable(file));
    return saved;
}

}  // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    isolate(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication app(argc, argv);

    const Options options = parse(app.arguments());
    if (options.out_dir.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_screenshots OUT_DIR [--lang CODE] [SCREEN...]\n");
        return 2;
    }
    QDir out(options.out_dir);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qUtf8Printable(options.out_dir));
        return 1;
    }
    core::init_i18n(options.lang);
    ui::theme::apply_theme(&app);

    bool ok = true;
    int rendered = 0;
    for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        ui::theme::set_user_pref(theme);
        for (const screenshots::Screen &screen : screenshots::screens()) {
            if (!options.only.isEmpty() && !options.only.contains(screen.name))
                continue;
            ok = render(screen, theme, out) && ok;
            ++rendered;
        }
    }
    if (rendered == 0) {
        std::fprintf(stderr, "no screen matched\n");
        return 1;
    }
    return ok ? 0 : 1;
}
