#pragma once

// The application icon: "icon.ico" and "icon.png" in the resources folder beside the executable.

#include <QIcon>
#include <QString>

#include <optional>

namespace ui::splash {

// The icon from both files (the .ico once, the .png at ten sizes from 16 to 256 pixels); null
// when neither exists. Missing files are no error. Set it on a window only when it is not null.
QIcon _load_app_icon();

}  // namespace ui::splash
