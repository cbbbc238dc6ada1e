#include "core/text_file.h"

#include "base/paths.h"

namespace core {

void write_text_file(const QString &path, const QString &text) {
#ifdef Q_OS_WIN
    QString platform_text = text;
    platform_text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    base::write_file_atomic(path, platform_text.toUtf8());
#else
    base::write_file_atomic(path, text.toUtf8());
#endif
}

}  // namespace core
