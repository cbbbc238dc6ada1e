#pragma once

// Parts of the process-wide detector that tests reach besides its public interface.

#include <QString>
#include <QStringList>

namespace core::detection {

// The entity types asked for when a call names none: the base types, then the types of the
// language's country.
QStringList _default_entities_for_language(const QString &language);

// Forgets the shared detector, so that the next PresidioDetector::instance() builds one; lets
// each test start as a fresh process does.
void _reset_shared_detector();

}  // namespace core::detection
