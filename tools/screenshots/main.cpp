// Renders every registered screen in the light and the dark theme into PNG files:
//
//     velmora_screenshots OUT_DIR [--lang CODE] [--variant 1280x720|scale2] [SCREEN...]
//
// Settings and user data go to a fresh temporary home, so the user's own are never read or
// changed. Without SCREEN names every screen is rendered. The offscreen platform's screen is a
// 1920 x 1200 desktop; with --variant the screens marked for small screens are rendered on a
// 1280 x 720 one, or at scale factor 2 on a 2560 x 1440 one (1280 x 720 in the windows' own
// pixels), into "<screen>-<variant>-<theme>.png".

#include "screen_registry.h"

#include "base/paths.h"
#include "core/i18n.h"
#include "ui/app/qt_translations.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

struct Options {
    QString out_dir;
    QString lang = QStringLiteral("en");
    QString variant;  // empty, "1280x720" or "scale2"
    QStringList only;
};

Options parse(const QStringList &args) {
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lang") && i + 1 < args.size())
            options.lang = args[++i];
        else if (args[i] == QLatin1String("--variant") && i + 1 < args.size())
            options.variant = args[++i];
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

// Points the offscreen platform at one screen of this size, before the application exists.
void use_offscreen_screen(const QString &home, int width, int height) {
    const QString path = QDir(home).filePath(QStringLiteral("screens.json"));
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1,
        "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
}

bool render(const screenshots::Screen &screen, const QString &theme, const QString &variant,
            const QDir &out) {
    std::unique_ptr<QWidget> window = screen.build();
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (screen.size.isValid())
        window->resize(screen.size.boundedTo(available));
    else
        window->adjustSize();
    window->show();
    // Let layouts settle and pending polish events run.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    const QString name = variant.isEmpty() ? screen.name : screen.name + u'-' + variant;
    const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(name, theme));
    const bool saved = window->grab().save(file);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                 qUtf8Printable(file));
    return saved;
}

}  // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    isolate(home.path());
    const Options early = parse([&] {
        QStringList args;
        for (int i = 0; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return args;
    }());
    if (!early.variant.isEmpty() && early.variant != QLatin1String("1280x720") &&
        early.variant != QLatin1String("scale2")) {
        std::fprintf(stderr, "unknown variant %s\n", qUtf8Printable(early.variant));
        return 2;
    }
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    if (platform == QLatin1String("offscreen")) {
        if (early.variant == QLatin1String("scale2")) {
            qputenv("QT_SCALE_FACTOR", "2");
            use_offscreen_screen(home.path(), 2560, 1440);
        } else if (early.variant == QLatin1String("1280x720")) {
            use_offscreen_screen(home.path(), 1280, 720);
        } else {
            use_offscreen_screen(home.path(), 1920, 1200);
        }
    }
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
    ui::install_qt_translations(options.lang);
    ui::theme::apply_theme(&app);

    bool ok = true;
    int rendered = 0;
    for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        ui::theme::set_user_pref(theme);
        for (const screenshots::Screen &screen : screenshots::screens()) {
            if (!options.only.isEmpty() && !options.only.contains(screen.name))
                continue;
            if (!options.variant.isEmpty() && !screen.on_small_screens)
                continue;
            ok = render(screen, theme, options.variant, out) && ok;
            ++rendered;
        }
    }
    if (rendered == 0 && options.variant.isEmpty()) {
        std::fprintf(stderr, "no screen matched\n");
        return 1;
    }
    return ok ? 0 : 1;
}
