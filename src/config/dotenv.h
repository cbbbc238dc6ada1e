#pragma once

// A ".env" reader with python-dotenv's rules: KEY=value lines, an optional "export", comments,
// single- and double-quoted values (which may span lines), escapes in double quotes, and
// ${VAR} / ${VAR:-default} expansion (the default applies when VAR is unset).

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace config {

// One binding of a file; a key without "=" has no value.
using DotenvBinding = std::pair<QString, std::optional<QString>>;

// The bindings of a file's text in file order, before expansion. A statement that cannot be
// parsed is skipped to the end of its line with a warning on the logger "config.dotenv".
QList<DotenvBinding> parse_dotenv(const QString &text);

// Loads the file into the process environment. Variables already set keep their values, and
// expansion prefers them over the file's own. A missing file loads nothing; a file that is not
// UTF-8 throws base::ValueError, one that cannot be read base::OSError.
void load_dotenv(const QString &path);

}  // namespace config
