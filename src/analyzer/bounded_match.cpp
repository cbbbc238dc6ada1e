#include "analyzer/bounded_match.h"

#include "base/errors.h"

#include <QChar>

#include <algorithm>
#include <optional>

namespace analyzer {

namespace {

using MatchType = QRegularExpression::MatchType;

class Matcher {
public:
    Matcher(const QRegularExpression &regex, QStringView text) : regex_(regex), text_(text) {}

    std::vector<QRegularExpressionMatch> all() {
        const qsizetype n = text_.size();
        qsizetype from = 0;
        while (from < n) {
            const qsizetype end = window_end(from + MATCH_WINDOW);
            // Hard partial matching stops at the first attempt that needs text past the window.
            QRegularExpressionMatch match =
                run(end, from,
                    end == n ? QRegularExpression::NormalMatch
                             : QRegularExpression::PartialPreferFirstMatch);
            if (match.hasMatch()) {
                from = take(std::move(match));
            } else if (!match.hasPartialMatch()) {
                from = end;
            } else if (match.capturedStart() > from) {
                from = code_point_at(match.capturedStart());  // a fresh window for that attempt
            } else {
                from = decide_long_attempt(from, end);
            }
        }
        return std::move(found_);
    }

private:
    QRegularExpressionMatch run(qsizetype end, qsizetype from, MatchType type,
                                QRegularExpression::MatchOptions options = {}) const {
        QRegularExpressionMatch match = regex_.match(text_.first(end), from, type, options);
        if (!match.isValid()) {
            throw base::RuntimeError(
                QStringLiteral("The regular expression %1 failed at offset %2 of a text of %3 "
                               "characters (engine stack or match limit)")
                    .arg(regex_.pattern())
                    .arg(from)
                    .arg(text_.size()));
        }
        return match;
    }

    // Keeps a non-empty match; where the next search starts.
    qsizetype take(QRegularExpressionMatch match) {
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        if (end > start) {
            found_.push_back(std::move(match));
            return end;
        }
        return next_position(start);
    }

    qsizetype next_position(qsizetype at) const { return code_point_at(at + 1); }

    // `at`, or the next code point's start when `at` is the second half of a surrogate pair: the
    // engine refuses to start there, and a window that ends there cuts a character in two.
    qsizetype code_point_at(qsizetype at) const {
        const bool inside_pair = at > 0 && at < text_.size() && text_[at].isLowSurrogate() &&
                                 text_[at - 1].isHighSurrogate();
        return inside_pair ? at + 1 : at;
    }

    qsizetype window_end(qsizetype end) const {
        return code_point_at(std::min(text_.size(), end));
    }

    // The attempt at `from` reads past the window [.., end): the window's end stands for the end
    // of the text. Attempts in the first half of the window are settled by that search.
    qsizetype decide_long_attempt(qsizetype from, qsizetype end) {
        const qsizetype settled = from + MATCH_WINDOW / 2;
        const QRegularExpressionMatch match = run(end, from, QRegularExpression::NormalMatch);
        if (!match.hasMatch() || match.capturedStart() > settled) return next_position(settled);
        const qsizetype start = match.capturedStart();
        std::optional<QRegularExpressionMatch> exact = followed(start, end);
        return exact ? take(std::move(*exact)) : next_position(start);
    }

    // The attempt at `start`, which found a match with the window's end for the end of the text,
    // repeated in windows twice as long each time until it needs no text past one. At
    // MAX_MATCH_LENGTH the window's end stands for the end of the text again.
    std::optional<QRegularExpressionMatch> followed(qsizetype start, qsizetype end) const {
        const qsizetype n = text_.size();
        while (end < n && end - start < MAX_MATCH_LENGTH) {
            end = window_end(std::min(start + 2 * (end - start), start + MAX_MATCH_LENGTH));
            QRegularExpressionMatch match =
                run(end, start,
                    end == n ? QRegularExpression::NormalMatch
                             : QRegularExpression::PartialPreferFirstMatch,
                    QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) return match;
            if (!match.hasPartialMatch()) return std::nullopt;
        }
        QRegularExpressionMatch match = run(end, start, QRegularExpression::NormalMatch,
                                            QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch()) return std::nullopt;
        return match;
    }

    const QRegularExpression &regex_;
    QStringView text_;
    std::vector<QRegularExpressionMatch> found_;
};

}  // namespace

std::vector<QRegularExpressionMatch> bounded_matches(const QRegularExpression &regex,
                                                     QStringView text) {
    return Matcher(regex, text).all();
}

}  // namespace analyzer
