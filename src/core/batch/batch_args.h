#pragma once

// The command line of one batch run: `velmora --batch --out DIR [options] FILES...`.

#include <QString>
#include <QStringList>

#include <optional>

namespace core::batch {

struct BatchArgs {
    bool batch;                    // "--batch" was given
    QStringList files;             // input paths as typed, in command-line order
    QString out;                   // output folder as typed
    QString format;                // "auto", "pdf" or "txt"
    std::optional<QString> style;  // "plausible", "placeholder" or none
    bool session_per_file;
    bool verbose;
    std::optional<QString> report;  // report path as typed (possibly empty) or none

    // `argv` is the whole command line, the program path first (it names the program in the
    // parser's lines). On a parse error the usage and the error go to standard error, on "-h" or
    // "--help" the help text goes to standard output; both then throw ValueError
    // "Argument parsing failed: " with 2 or 0. With "--batch" and no file it throws ValueError
    // "--batch flag specified but no files given". Paths are neither tested nor normalised.
    static BatchArgs parse(const QStringList &argv);
};

}  // namespace core::batch
