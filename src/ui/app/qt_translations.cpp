#include "ui/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

bool install_qt_translations(const QString &lang_code) {
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    // English is Qt's own language: there is no file for it.
    if (lang_code == u"en")
        return true;
    if (!translator.load(QStringLiteral("qtbase_") + lang_code,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

}  // namespace ui
