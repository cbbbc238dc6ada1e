#pragma once

// Replacing originals by aliases, or aliases by originals, in a whole text, one needle after
// another. Text that a replacement inserted is never searched again, so a later needle can
// neither change an inserted text nor match across its edges.
//
// In HTML a character may be written as a character reference (&amp;, &#39;, &#x27;): the
// search compares the decoded characters and inserted text is escaped. Plain text and Markdown
// compare raw characters.

#include <QString>

#include <vector>

namespace core {

enum class TextForm { PLAIN, HTML };

class ReplacementText {
public:
    ReplacementText(const QString &text, TextForm form);

    // Every occurrence of `needle` outside inserted text, left to right and without overlap,
    // becomes `replacement`. An empty needle changes nothing.
    void replace_all(const QString &needle, const QString &replacement);
    QString text() const;

private:
    struct Piece {
        QString text;
        bool inserted;
    };

    TextForm form_;
    std::vector<Piece> pieces_;
};

}  // namespace core
