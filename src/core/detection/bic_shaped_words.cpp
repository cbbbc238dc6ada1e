/*
 * Tells whether a text is in a word list, by binary search over a table loaded once. The words are
 * views into the file's single buffer, and sorting them is what lets contains() search.
 */
#include "core/detection/bic_shaped_words.h"

#include "base/paths.h"

#include <QByteArray>

#include <algorithm>
#include <string_view>
#include <vector>

namespace core::detection {
namespace {

// The file's bytes and a sorted view of its words (about 200,000, two megabytes): one
// allocation for all of them.
class ShapedWords {
public:
    ShapedWords()
        : file_(base::read_file_bytes(base::app_dir() +
                                      QStringLiteral("/resources/detectors/bic_shaped_words.txt"))) {
        std::string_view rest(file_.constData(), static_cast<std::size_t>(file_.size()));
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view line = rest.substr(0, end);
            if (!line.empty() && line.front() != '#') words_.push_back(line);
            // Steps past the word and its line break; on a last line without one, the minimum
            // keeps the step inside the view.
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        std::sort(words_.begin(), words_.end());
    }

    bool contains(const QString &text) const {
        const QByteArray key = text.toLatin1();
        return std::binary_search(words_.begin(), words_.end(),
                                  std::string_view(key.constData(),
                                                   static_cast<std::size_t>(key.size())));
    }

private:
    // Must stay unmodified while words_ is in use, since the views point into these bytes.
    QByteArray file_;
    std::vector<std::string_view> words_;
};

}  // namespace

bool is_bic_shaped_word(const QString &text) {
    // Built once even under concurrent first calls; if loading throws, the next call tries again.
    static const ShapedWords words;
    return words.contains(text);
}

}  // namespace core::detection
