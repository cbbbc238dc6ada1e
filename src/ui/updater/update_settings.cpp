/*
 * Works out the server address from the environment or the build and decodes the built-in key,
 * afresh on each call and without keeping state.
 */
#include "ui/updater/update_settings.h"

#ifndef VELMORA_UPDATE_SERVER
#define VELMORA_UPDATE_SERVER ""
#endif
#ifndef VELMORA_UPDATE_PUBLIC_KEY
#define VELMORA_UPDATE_PUBLIC_KEY ""
#endif

namespace ui::updater {

QString UPDATE_API_URL() {
    // A variable set to blanks also wins, which switches the check off despite a built-in address.
    QString server = qEnvironmentVariableIsSet("VELMORA_UPDATE_SERVER")
                         ? qEnvironmentVariable("VELMORA_UPDATE_SERVER")
                         : QString::fromUtf8(VELMORA_UPDATE_SERVER);
    server = server.trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server.isEmpty() ? QString() : server + QStringLiteral("/api/releases/latest");
}

QByteArray update_public_key() {
    return QByteArray::fromBase64(QByteArrayLiteral(VELMORA_UPDATE_PUBLIC_KEY));
}

}  // namespace ui::updater
