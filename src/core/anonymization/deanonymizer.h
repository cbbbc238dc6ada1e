#pragma once

// Puts the originals back into a text that holds aliases (typically an assistant's answer),
// longest alias first. A put-back original is never searched again: a later alias can neither
// change it nor match across its edges.

#include "core/anonymization/session.h"
#include "core/anonymization/text_replacement.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace core::anonymization {

struct DeanonymizeOptions {
    QSet<QString> excluded_mappings{};     // originals whose aliases stay in the text
    QSet<QString> excluded_categories{};   // entity types whose aliases stay in the text
    QSet<QString> permanent_exclusions{};  // originals whose aliases stay in the text
    // HTML: aliases are also found where the source writes characters as references, and the
    // originals are inserted escaped.
    TextForm form = TextForm::PLAIN;
};

class DeAnonymizer {
public:
    explicit DeAnonymizer(std::shared_ptr<Session> session);

    // Reads the session only: calls from several threads are safe while nothing changes the
    // session.
    QString deanonymize(const QString &text, const DeanonymizeOptions &options = {}) const;
    // The aliases that deanonymize leaves somewhere in `text` because a line end, a paragraph
    // or other blanks split them there, longest first.
    QStringList unrestored_aliases(const QString &text,
                                   const DeanonymizeOptions &options = {}) const;

    const std::shared_ptr<Session> &session() const { return session_; }

private:
    // The aliases to put back, longest first, less the excluded ones.
    std::vector<Replacement> replacements(const DeanonymizeOptions &options) const;

    std::shared_ptr<Session> session_;
};

}  // namespace core::anonymization
