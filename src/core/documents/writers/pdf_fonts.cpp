/*
 * Settles which font a PDF is written with and turns that choice into a QFont. The family string
 * travels between the functions: _add_unicode_font answers "DejaVu" or "Helvetica", and pdf_font
 * and check_font_covers compare what they receive with "DejaVu". That string is only a marker,
 * since pdf_font swaps it for the family name Qt reports for the registered file. Registered names
 * are kept in a static hash shared by these calls.
 */
#include "core/documents/writers/pdf_fonts.h"

#include "base/errors.h"
#include "base/paths.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

#include <optional>

namespace core::documents::writers {

namespace {

const QString &dejavu_family() {
    static const QString family = QStringLiteral("DejaVu");
    return family;
}

// Font families registered per file, so that a file is registered once per process.
QHash<QString, QString> &registered_families() {
    static QHash<QString, QString> families;
    return families;
}

// Only a success is stored. A path that fails throws before the insert, so the next call tries to
// register it again.
QString registered_family_of(const QString &path) {
    auto &families = registered_families();
    const auto found = families.constFind(path);
    if (found != families.cend()) return found.value();
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        throw base::RuntimeError(QStringLiteral("Impossibile caricare il font: %1").arg(path));
    families.insert(path, names.first());
    return names.first();
}

// resources/fonts/DejaVuSans.ttf beside the executable, when it is there.
std::optional<QString> _dejavu_font_path() {
    const QString path = base::app_dir() + QStringLiteral("/resources/fonts/DejaVuSans.ttf");
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

}  // namespace

QString _add_unicode_font() {
    const auto path = _dejavu_font_path();
    if (!path) return QStringLiteral("Helvetica");
    registered_family_of(*path);
    return dejavu_family();
}

QFont pdf_font(const QString &family, double point_size) {
    const auto path = _dejavu_font_path();
    // If the file is absent, "DejaVu" goes to Qt as an ordinary family name and Qt's own font
    // matching decides.
    QFont font(family == dejavu_family() && path ? registered_family_of(*path) : family);
    font.setPointSizeF(point_size);
    return font;
}

void check_font_covers(const QString &family, const QString &text) {
    if (family == dejavu_family()) return;
    // UTF-32 keeps a character outside the BMP whole, so the message never shows half a surrogate
    // pair. In "10 €" the sign is U+20AC, above 0xFF, and is reported at index 3; "è" (0xE8)
    // passes.
    const std::u32string code_points = text.toStdU32String();
    for (size_t index = 0; index < code_points.size(); ++index) {
        if (code_points[index] > 0xFF)
            throw base::ValueError(
                QStringLiteral("Character \"%1\" at index %2 in text is outside the range of "
                               "characters supported by the font used: \"%3\". Please consider "
                               "using a Unicode font.")
                    .arg(QString::fromUcs4(&code_points[index], 1))
                    .arg(index)
                    .arg(family.toLower()));
    }
}

void require_gui_application() {
    // qobject_cast gives null for a null pointer too, so having no application at all throws just
    // as a plain QCoreApplication does.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        throw base::RuntimeError(QStringLiteral(
            "La scrittura dei PDF richiede un'applicazione grafica (QGuiApplication)."));
}

}  // namespace core::documents::writers
