#pragma once

// One run of the anonymize flow as it crosses to the worker thread and back: what the window
// collected for it, and what the run made.

#include "core/anonymization/anonymizer.h"
#include "core/anonymization/session.h"
#include "core/documents/readers/document_models.h"

#include <QString>

#include <array>
#include <optional>

namespace ui {

struct AnonymizeRequest {
    core::documents::readers::LoadedDocument loaded;
    QString source_text;
    core::anonymization::AnonymizeOptions options{};  // everything but the language
    QString primary_language{};
    std::optional<QString> override_language{};
    // What the busy indicator shows: detecting the language, anonymizing, the formatted forms.
    std::array<QString, 3> steps{};
};

struct AnonymizeOutcome {
    core::documents::readers::LoadedDocument loaded;
    core::documents::readers::AnonymizedDocument document;
    core::anonymization::Session session;  // the window's session with the run's new pairs
};

}  // namespace ui
