#pragma once

#include <QStringView>

namespace analyzer {

// The code points before a UTF-16 index, for indices asked in increasing order: what a pass over
// matches in text order needs, without a table as long as the text. A lone surrogate counts as
// one code point, as everywhere in base::text.
class CodePointCounter {
public:
    explicit CodePointCounter(QStringView text) : text_(text) {}

    qsizetype at(qsizetype index) {
        for (; unit_ < index; ++unit_) {
            const bool pair_end = unit_ > 0 && text_[unit_].isLowSurrogate() &&
                                  text_[unit_ - 1].isHighSurrogate();
            if (!pair_end) ++code_points_;
        }
        return code_points_;
    }

private:
    QStringView text_;
    qsizetype unit_ = 0;
    qsizetype code_points_ = 0;
};

}  // namespace analyzer
