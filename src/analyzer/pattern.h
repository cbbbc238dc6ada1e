#pragma once

#include <QString>

namespace analyzer {

// A named regular expression with the confidence of its matches. The expression is checked
// when the pattern is built; it is compiled with the flags of the recognizer that uses it.
class Pattern {
public:
    // Throws base::ValueError for an invalid expression or a score outside 0..1.
    Pattern(QString name, QString regex, double score);

    const QString &name() const { return name_; }
    const QString &regex() const { return regex_; }
    double score() const { return score_; }

private:
    QString name_;
    QString regex_;
    double score_;
};

}  // namespace analyzer
