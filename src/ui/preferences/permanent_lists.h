#pragma once

// The permanent word lists of the preferences, as the anonymize flow reads them.

#include <QSet>
#include <QString>

namespace ui {

struct ExclusionsPage {
    // Texts never anonymized ("permanent_exclusions"; empty when absent).
    static QSet<QString> get_permanent_exclusions();
};

struct ForcedPage {
    // Texts always anonymized ("permanent_forced_anonymizations"; empty when absent).
    static QSet<QString> get_permanent_forced();
};

}  // namespace ui
