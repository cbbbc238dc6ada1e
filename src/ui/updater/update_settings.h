#pragma once

// Where updates come from and who signs them. Both are fixed when the program is built
// (CMake cache entries VELMORA_UPDATE_SERVER and VELMORA_UPDATE_PUBLIC_KEY, empty by default);
// the environment variable VELMORA_UPDATE_SERVER, when set, replaces the server address.

#include <QByteArray>
#include <QString>

namespace ui::updater {

// The release-information endpoint: the server address followed by "/api/releases/latest";
// empty when no server is configured, and then no check runs.
QString UPDATE_API_URL();

// The raw 32-byte Ed25519 key whose signature an installer must carry; empty when none was
// built in, and then no installer is started.
QByteArray update_public_key();

}  // namespace ui::updater
