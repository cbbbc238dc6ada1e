#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <compare>
#include <optional>
#include <set>

namespace core::documents::readers {

// The forms in which a document is shown and saved. A member carries its text value, converts
// to it and back, and compares equal to it.
class OutputMode {
public:
    enum Value { PLAIN, MARKDOWN, PRESERVED };

    constexpr OutputMode(Value value) : value_(value) {}  // implicit: a member is a mode

    // Throws ValueError for a text that names no member.
    static OutputMode from_text(const QString &text);
    static constexpr std::array<Value, 3> members() { return {PLAIN, MARKDOWN, PRESERVED}; }

    QString to_text() const;
    constexpr Value value() const { return value_; }

    auto operator<=>(const OutputMode &) const = default;
    bool operator==(const OutputMode &) const = default;
    bool operator==(QStringView text) const { return to_text() == text; }

private:
    Value value_;
};

// Ordered by member order, so iterating lists the modes as callers show them.
using OutputModes = std::set<OutputMode>;

// What a reader made of a file, or what the window made of typed or combined input.
// Every field but `warnings` must be given.
struct LoadedDocument {
    LoadedDocument(QString plain_text, QString markdown_text, QString rich_text_html,
                   QString source_format, std::optional<QString> source_path,
                   bool preserve_format_supported, QStringList warnings = {});

    QString plain_text;
    QString markdown_text;
    QString rich_text_html;
    QString source_format;  // lower-cased suffix without its dot, "text" or "mixed"
    std::optional<QString> source_path;
    bool preserve_format_supported;
    QStringList warnings;

    // PLAIN always; MARKDOWN when there is Markdown text; PRESERVED when the source format can
    // be written back.
    OutputModes available_output_modes() const;
};

// The same document after anonymization. Every field but `warnings` must be given.
struct AnonymizedDocument {
    AnonymizedDocument(QString plain_text, QString markdown_text, QString rich_text_html,
                       std::optional<QString> preserved_output_path, OutputModes available_outputs,
                       QStringList warnings = {});

    QString plain_text;
    QString markdown_text;
    QString rich_text_html;
    std::optional<QString> preserved_output_path;  // the preserved file saved most recently
    OutputModes available_outputs;
    QStringList warnings;
};

}  // namespace core::documents::readers
