/*
 * Draws the start-up window and works out its geometry. The constructor loads the picture, derives
 * the fixed window size from it and stacks three labels; paintEvent() then scales the picture to
 * cover the window and darkens it towards the bottom. Pictures are looked up through
 * resources_dir(), so a replacement folder has to be set before the splash is constructed.
 */
#include "ui/splash/startup_splash.h"

#include "base/paths.h"
#include "config/settings_keys.h"
#include "core/i18n.h"
#include "ui/splash/app_icon.h"
#include "ui/splash/splash_internal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace ui::splash {

namespace keys = config::settings_keys;

namespace {

// The size is also the range that choose_tagline() draws from, so it has to change with the list:
// surplus strings do not compile, and missing ones would leave null entries that could be drawn.
constexpr std::array<const char *, 5> TAGLINE_KEYS{
    "splash.tagline.local_first", "splash.tagline.offline", "splash.tagline.gdpr",
    "splash.tagline.plausible_aliases", "splash.tagline.before_share"};
constexpr const char *FIRST_RUN_KEY = "splash.tagline.first_run";
constexpr const char *FIRST_RUN_TEXT =
    "Primo avvio: configurazione del sistema in corso (potrebbe richiedere 1-2 minuti)...";

// A static inside a function is created on first use, so it does not depend on the order in which
// globals are initialised. The returned reference lets set_resources_dir() write to it.
QString &resources_dir_override() {
    static QString folder;
    return folder;
}

QString choose_tagline() {
    const bool first_run = !keys::value(QSettings(), keys::FIRST_ML_LOAD_DONE).toBool();
    if (first_run) {
        const QString key = QString::fromLatin1(FIRST_RUN_KEY);
        const QString text = core::t(key);
        // Getting the key itself back is taken to mean that there is no translation, and the
        // built-in text is shown instead of a raw key.
        return text == key ? QString::fromUtf8(FIRST_RUN_TEXT) : text;
    }
    // bounded(5) gives 0 to 4, so the index stays inside the array.
    const auto pick = QRandomGenerator::global()->bounded(static_cast<int>(TAGLINE_KEYS.size()));
    return core::t(QString::fromLatin1(TAGLINE_KEYS[static_cast<std::size_t>(pick)]));
}

QLabel *centred_label(const QString &text, const char *style) {
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

}  // namespace

StartupSplash::StartupSplash(const QString &version) : QWidget(nullptr) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen);
    // The picture must be loaded before the size is computed, because _compute_splash_size() reads
    // background_.
    background_ = _load_background_logo();
    setFixedSize(_compute_splash_size());
    if (const QIcon icon = _load_app_icon(); !icon.isNull())
        setWindowIcon(icon);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 24);
    layout->setSpacing(6);
    // The stretch pushes the labels to the bottom, where paintEvent() shades the picture most and
    // light text stands out.
    layout->addStretch(1);

    title_label_ = centred_label(
        QStringLiteral("Velmora"),
        "font-size: 36px; font-weight: 800; letter-spacing: 1px; color: #fff7ed;");
    _apply_text_shadow(title_label_, 12.0, 1.5);
    layout->addWidget(title_label_);

    version_label_ =
        centred_label(QStringLiteral("v") + version, "font-size: 13px; color: #cbd5e1;");
    _apply_text_shadow(version_label_, 8.0, 1.0);
    layout->addWidget(version_label_);

    tagline_label_ = centred_label(
        choose_tagline(),
        "font-size: 11px; color: #cbd5e1; font-style: italic; margin-top: 2px;");
    tagline_label_->setWordWrap(true);
    _apply_text_shadow(tagline_label_, 6.0, 1.0);
    layout->addWidget(tagline_label_);
}

void StartupSplash::finish(QWidget *) { close(); }

void StartupSplash::_apply_text_shadow(QLabel *label, qreal blur, qreal offset_y) {
    // Each label gets an effect of its own, since Qt allows a graphics effect on one widget only.
    // A second call for the same label replaces the first effect, which Qt deletes.
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0.0, offset_y);
    shadow->setColor(QColor(2, 8, 18, 220));
    label->setGraphicsEffect(shadow);
}

QPixmap StartupSplash::_load_background_logo() {
    // A missing or unreadable file gives a null pixmap, not an error; the window then takes its
    // default size and is painted black.
    return QPixmap(QDir(internal::resources_dir()).filePath(QStringLiteral("logo.png")));
}

QSize StartupSplash::_compute_splash_size() const {
    return internal::splash_size_for(background_.isNull() ? QSize() : background_.size());
}

void StartupSplash::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (background_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawPixmap(internal::cover_rect(size(), background_.size()), background_);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0.0, QColor(3, 10, 20, 0));
    shade.setColorAt(0.55, QColor(3, 10, 20, 90));
    shade.setColorAt(1.0, QColor(3, 10, 20, 180));
    painter.fillRect(rect(), shade);
}

QString _app_version_from_env() {
    for (const char *name : {"VELMORA_VERSION", "APP_VERSION"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("dev");
}

std::unique_ptr<StartupSplash> _create_startup_splash() {
    return std::make_unique<StartupSplash>(_app_version_from_env());
}

// The caller owns the window and has to keep the pointer for as long as the splash should be seen,
// since destroying it removes the window.
std::unique_ptr<StartupSplash> _show_startup_splash(QApplication &app) {
    std::unique_ptr<StartupSplash> splash = _create_startup_splash();
    splash->show();
    app.processEvents();
    return splash;
}

namespace internal {

QString resources_dir() {
    // The override is read on every call, so a change affects the next lookup, but not a picture
    // already loaded.
    if (!resources_dir_override().isEmpty())
        return resources_dir_override();
    return QDir(base::app_dir()).filePath(QStringLiteral("resources"));
}

void set_resources_dir(const QString &folder) { resources_dir_override() = folder; }

QSize splash_size_for(const QSize &picture) {
    if (!picture.isValid() || picture.isEmpty())
        return {620, 340};
    const int image_w = std::max(1, picture.width());
    const int image_h = std::max(1, picture.height());
    // The width is limited first and the height follows from the picture's proportions. If that
    // height falls outside 280 to 420 it is set to the nearer limit and the width is worked out
    // anew, without applying 520 to 760 again. A 1920x1080 picture starts at 760x427 and ends at
    // 746x420; a 400x800 one starts at 520x1040 and ends at 210x420.
    int base_w = std::clamp(image_w, 520, 760);
    int base_h = static_cast<int>(static_cast<double>(base_w) * image_h / image_w);
    if (base_h < 280) {
        base_h = 280;
        base_w = static_cast<int>(280.0 * image_w / image_h);
    } else if (base_h > 420) {
        base_h = 420;
        base_w = static_cast<int>(420.0 * image_w / image_h);
    }
    return {base_w, base_h};
}

QRect cover_rect(const QSize &widget, const QSize &picture) {
    // The larger of the two ratios fills both directions, and what sticks out is cut off by the
    // widget's edges. A 300x300 picture on a 600x300 widget has ratios 2 and 1, is drawn at
    // 600x600 and starts at y = -150. Both sides of the picture must be above zero, as they are
    // divisors; paintEvent() returns before this call when the picture is null.
    const double scale = std::max(static_cast<double>(widget.width()) / picture.width(),
                                  static_cast<double>(widget.height()) / picture.height());
    const int drawn_w = static_cast<int>(picture.width() * scale);
    const int drawn_h = static_cast<int>(picture.height() * scale);
    // floor() rounds downwards for negative offsets too: an overhang of 301 pixels gives -151,
    // where a plain cast would give -150.
    const int x = static_cast<int>(std::floor((widget.width() - drawn_w) / 2.0));
    const int y = static_cast<int>(std::floor((widget.height() - drawn_h) / 2.0));
    return {x, y, drawn_w, drawn_h};
}

}  // namespace internal

}  // namespace ui::splash
