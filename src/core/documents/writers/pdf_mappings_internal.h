#pragma once

// Steps of the phrase search and the scrambler that tests check on their own.

#include "core/documents/writers/pdf_mappings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace core::documents::writers {

// The token without its leading and trailing non-word characters, lower-cased.
QString _normalize_token(const QString &token);

// The normalized tokens of a text split at white space, empty ones dropped.
QStringList _tokens_of(const QString &text);

// Candidates by first token, longest phrase first, triples in order among equals.
QHash<QString, QList<PhraseCandidate>> _build_phrase_candidates(const MappingTriples &mappings);

// Digits become random digits, upper-case letters random A-Z, other letters random a-z; every
// other character stays. Drawn from the system's random source.
QString _scramble_preserving_shape(const QString &text);

}  // namespace core::documents::writers
