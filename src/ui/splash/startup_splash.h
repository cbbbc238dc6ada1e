#pragma once

// The start-up splash: a small frameless window with the product name, the version and a
// tagline over a background picture ("logo.png" in the resources folder beside the executable),
// shown while the main window is built. It has no timer or progress display: it is painted when
// shown and whenever the start-up sequence lets pending events run.
//
// GUI thread only.

#include <QPixmap>
#include <QWidget>

#include <memory>

class QApplication;
class QLabel;

namespace ui::splash {

// The program's version: VELMORA_VERSION when set and not empty, else APP_VERSION when set and
// not empty, else "dev".
QString _app_version_from_env();

class StartupSplash : public QWidget {
    Q_OBJECT
public:
    // Builds the whole window (not shown). On a first run (settings
    // "anonymizer/first_ml_load_done" false) the tagline is the first-run text, else one of
    // five taglines chosen at random.
    explicit StartupSplash(const QString &version);

    // Closes the splash (not deleted); the argument is not used.
    void finish(QWidget *window = nullptr);

    QLabel *title_label() const { return title_label_; }
    QLabel *version_label() const { return version_label_; }
    QLabel *tagline_label() const { return tagline_label_; }
    const QPixmap &background() const { return background_; }

    // A drop shadow of colour #020812 at alpha 220, owned by the label.
    static void _apply_text_shadow(QLabel *label, qreal blur = 8.0, qreal offset_y = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QPixmap _load_background_logo();
    QSize _compute_splash_size() const;

    QPixmap background_;
    QLabel *title_label_ = nullptr;
    QLabel *version_label_ = nullptr;
    QLabel *tagline_label_ = nullptr;
};

// Creates and shows the splash, and lets pending events run once so it is painted before the
// start-up sequence blocks the GUI thread.
std::unique_ptr<StartupSplash> _show_startup_splash(QApplication &app);

}  // namespace ui::splash
