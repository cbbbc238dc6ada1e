#pragma once

// The update check, the installer download and its launch.

#include "ui/updater/download_update.h"
#include "ui/updater/update_checker.h"
#include "ui/updater/update_settings.h"
