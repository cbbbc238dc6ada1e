/*
 * Reads the command line of a batch run against one table of options, from which the usage line,
 * the help text and the lookup by name are also made. Parser collects files, flags and values in
 * one pass and appends its messages to two strings of the caller. It leaves early through
 * ParserExit, which parse_batch_args turns into a ValueError. BatchArgs::parse then prints the
 * collected text, whether the parse succeeded or not.
 */
#include "core/batch/batch_args.h"

#include "base/errors.h"
#include "core/batch/batch_args_internal.h"

#include <QHash>
#include <QSet>

#include <cstdio>
#include <vector>

namespace core::batch {

namespace {

// A FLAG refuses a value, a VALUE needs exactly one.
enum class Kind { FLAG, VALUE };

struct DeclaredOption {
    const char *name;
    Kind kind;
    const char *metavar;
    QStringList choices;  // empty: any value
    const char *help;
};

// The declared options, in the order of the usage line and of the help text.
const std::vector<DeclaredOption> &declared_options() {
    // Built on first use and never changed, so the pointers that Parser::find returns into it stay
    // valid. A new option also needs its field filled in Parser::parse.
    static const std::vector<DeclaredOption> options{
        {"--batch", Kind::FLAG, "", {}, "Enable batch mode"},
        {"--out", Kind::VALUE, "OUT", {}, "Output directory for anonymized files"},
        {"--format", Kind::VALUE, "", {"auto", "pdf", "txt"}, "Output format (default: auto)"},
        {"--style",
         Kind::VALUE,
         "",
         {"plausible", "placeholder"},
         "Anonymization style (optional)"},
        {"--session-per-file", Kind::FLAG, "", {}, "Create a separate session for each file"},
        {"--verbose", Kind::FLAG, "", {}, "Enable verbose output"},
        {"--report", Kind::VALUE, "REPORT", {}, "Path to JSON report file (optional)"},
    };
    return options;
}

constexpr const char *kDescription = "Velmora batch mode for processing multiple documents";
constexpr const char *kFilesHelp = "List of file paths to anonymize";

// The choices take the place of the metavar: "--format" gets "{auto,pdf,txt}", "--out" gets "OUT".
QString value_label(const DeclaredOption &option) {
    if (!option.choices.isEmpty()) return "{" + option.choices.join(',') + "}";
    return QString::fromLatin1(option.metavar);
}

QString invocation(const DeclaredOption &option) {
    const QString name = QString::fromLatin1(option.name);
    return option.kind == Kind::FLAG ? name : name + ' ' + value_label(option);
}

QString usage_line(const QString &program) {
    QString line = "usage: " + program + " [-h]";
    for (const DeclaredOption &option : declared_options()) {
        // Shown without brackets because it must be given. Parser::parse enforces that with a
        // check of its own, so both places have to change together.
        const bool required = QLatin1String(option.name) == QLatin1String("--out");
        line += required ? ' ' + invocation(option) : " [" + invocation(option) + ']';
    }
    return line + " [files ...]\n";
}

// Puts the help beside the option, or below it when fewer than two blanks would remain before
// column 24. "  --out OUT" has 11 characters and is padded; "  --format {auto,pdf,txt}" has 25, so
// its help goes on the next line.
QString help_entry(const QString &invocation_text, const QString &help) {
    constexpr qsizetype kHelpColumn = 24;
    QString line = "  " + invocation_text;
    if (line.size() + 2 > kHelpColumn) return line + '\n' + QString(kHelpColumn, ' ') + help + '\n';
    return line.leftJustified(kHelpColumn, ' ') + help + '\n';
}

QString help_text(const QString &program) {
    QString text = usage_line(program) + '\n' + kDescription + "\n\npositional arguments:\n";
    text += help_entry(QStringLiteral("files"), kFilesHelp);
    text += "\noptions:\n";
    // Not in the table of options, so it is written by hand here, in the usage line and in
    // Parser::parse.
    text +=
        help_entry(QStringLiteral("-h, --help"), QStringLiteral("show this help message and exit"));
    for (const DeclaredOption &option : declared_options()) {
        text += help_entry(invocation(option), QString::fromLatin1(option.help));
    }
    return text;
}

// Why the parser stopped early: the exit status a stand-alone parser would end with.
struct ParserExit {
    // 0 after the help text, 2 after an error.
    int status;
};

// Reads the options and the file paths; throws ParserExit after writing its lines.
class Parser {
public:
    // Keeps references to both strings, which must outlive the parser.
    Parser(QString program, QString &standard_output, QString &standard_error)
        : program_(std::move(program)), out_(standard_output), err_(standard_error) {}

    // Meant for one call per object, as the collected files, flags and values are not reset. Help
    // and errors in a single option end the parse at once, while unknown options are gathered and
    // reported together at the end, before a missing "--out".
    BatchArgs parse(const QStringList &arguments) {
        bool only_files = false;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString &argument = arguments.at(i);
            // After "--" each element is a file, so a file named "-a.txt" can be given; a second
            // "--" would be a file too.
            if (only_files || !looks_like_option(argument)) {
                files_.append(argument);
            } else if (argument == QLatin1String("--")) {
                only_files = true;
            } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
                out_ += help_text(program_);
                throw ParserExit{0};
            } else {
                // The answer is the last element used and the loop adds one: "--out DIR" at index
                // 1 answers 2, and reading goes on at 3.
                i = take_option(arguments, i);
            }
        }
        if (!unrecognised_.isEmpty()) {
            fail("unrecognized arguments: " + unrecognised_.join(' '));
        }
        if (!values_.contains(QStringLiteral("--out"))) {
            fail(QStringLiteral("the following arguments are required: --out"));
        }
        // Tells an option that was not given from one given empty: "--report=" yields an empty
        // string, not nullopt.
        const auto optional_value = [this](const char *name) -> std::optional<QString> {
            const auto found = values_.constFind(QString::fromLatin1(name));
            if (found == values_.cend()) return std::nullopt;
            return *found;
        };
        // Filled by position, so the order must follow the fields of BatchArgs.
        return BatchArgs{flags_.contains(QStringLiteral("--batch")),
                         files_,
                         values_.value(QStringLiteral("--out")),
                         optional_value("--format").value_or(QStringLiteral("auto")),
                         optional_value("--style"),
                         flags_.contains(QStringLiteral("--session-per-file")),
                         flags_.contains(QStringLiteral("--verbose")),
                         optional_value("--report")};
    }

private:
    static bool looks_like_option(const QString &argument) {
        // A lone "-" counts as a file or a value, not as an option.
        return argument.size() > 1 && argument.startsWith('-');
    }

    // Handles the option at `index` ("--name", "--name=value" or "--name value"); answers the
    // index of the last element it consumed.
    qsizetype take_option(const QStringList &arguments, qsizetype index) {
        const QString &argument = arguments.at(index);
        // Only the first "=" separates, so "--out=a=b" has the value "a=b".
        const qsizetype equals = argument.indexOf('=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        const DeclaredOption *option = find(name);
        if (option == nullptr) {
            // Only this element is set aside. A word after it is taken as a file, which does no
            // harm because the parse fails in the end.
            unrecognised_.append(argument);
            return index;
        }
        if (option->kind == Kind::FLAG) {
            // Even "--batch=" with nothing after the sign is refused.
            if (equals >= 0) {
                fail("argument " + name + ": ignored explicit argument '" +
                     argument.mid(equals + 1) + "'");
            }
            flags_.insert(name);
            return index;
        }
        QString value;
        // The joined form takes any text, also an empty one or one that starts with "-". The
        // separate form refuses a next element that looks like an option, so "--out --verbose" is
        // an error and not a folder named "--verbose".
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (index + 1 < arguments.size() && !looks_like_option(arguments.at(index + 1))) {
            value = arguments.at(++index);
        } else {
            fail("argument " + name + ": expected one argument");
        }
        // Compared with case: "PDF" is not accepted for "pdf".
        if (!option->choices.isEmpty() && !option->choices.contains(value)) {
            QStringList quoted;
            for (const QString &choice : option->choices) quoted.append('\'' + choice + '\'');
            fail("argument " + name + ": invalid choice: '" + value + "' (choose from " +
                 quoted.join(QStringLiteral(", ")) + ")");
        }
        // When an option is repeated, the last value stands.
        values_.insert(name, value);
        return index;
    }

    static const DeclaredOption *find(const QString &name) {
        for (const DeclaredOption &option : declared_options()) {
            // Names must match in full; "--rep" does not stand for "--report".
            if (name == QLatin1String(option.name)) return &option;
        }
        return nullptr;
    }

    // Never returns, so take_option may go on after it as if a value had been found.
    [[noreturn]] void fail(const QString &message) {
        err_ += usage_line(program_);
        err_ += program_ + ": error: " + message + '\n';
        throw ParserExit{2};
    }

    QString program_;
    QString &out_;
    QString &err_;
    QStringList files_;
    QStringList unrecognised_;
    QSet<QString> flags_;
    QHash<QString, QString> values_;
};

}  // namespace

BatchArgs parse_batch_args(const QStringList &argv, QString &standard_output,
                           QString &standard_error) {
    // value(0) gives an empty program name when the list is empty, where at(0) would be out of
    // range.
    Parser parser(argv.value(0), standard_output, standard_error);
    const BatchArgs args = [&] {
        try {
            return parser.parse(argv.mid(1));
        } catch (const ParserExit &exit) {
            throw base::ValueError(QStringLiteral("Argument parsing failed: %1").arg(exit.status));
        }
    }();
    // Checked outside the parser, so this error comes without a usage line. Without "--batch" an
    // empty file list is accepted.
    if (args.batch && args.files.isEmpty()) {
        throw base::ValueError(QStringLiteral("--batch flag specified but no files given"));
    }
    return args;
}

BatchArgs BatchArgs::parse(const QStringList &argv) {
    QString standard_output;
    QString standard_error;
    // Runs on both ways out, so that the usage or help text is printed before the exception
    // reaches the caller.
    const auto flush = [&] {
        std::fputs(standard_output.toUtf8().constData(), stdout);
        std::fflush(stdout);
        std::fputs(standard_error.toUtf8().constData(), stderr);
        std::fflush(stderr);
    };
    try {
        BatchArgs args = parse_batch_args(argv, standard_output, standard_error);
        flush();
        return args;
    } catch (...) {
        flush();
        throw;
    }
}

}  // namespace core::batch
