#pragma once

// The preferences page of the permanent forced words: words always anonymized, wherever they
// occur. The exclusions page on another key with another description.

#include "ui/preferences/pages/exclusions.h"

namespace ui {

class ForcedPage : public ExclusionsPage {
    Q_OBJECT
public:
    explicit ForcedPage(QWidget *parent = nullptr);

    // The stored words as a set (empty when the key is absent); read at each call.
    static QSet<QString> get_permanent_forced();
};

}  // namespace ui
