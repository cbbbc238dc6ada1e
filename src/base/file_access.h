#pragma once

namespace base {

// Who may enter a folder or read a file that the program makes: USUAL leaves it to the umask;
// OWNER_ONLY (folders 0700, files 0600) is for what holds originals, aliases or keys.
enum class FileAccess { USUAL, OWNER_ONLY };

}  // namespace base
