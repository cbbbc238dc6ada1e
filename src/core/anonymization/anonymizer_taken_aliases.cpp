/*
 * Tells whether a candidate alias would be mistaken for something real, comparing hashes of words
 * instead of the words themselves. The session's mappings are read once, at construction, so an
 * original registered later counts only after add_original. There are two separate questions:
 * operator() weighs the alias against whole originals and the text, shares_a_name against words of
 * PERSON originals. Words compare case-sensitively in both.
 */
#include "core/anonymization/anonymizer_taken_aliases.h"

#include <QChar>
#include <QHashFunctions>

#include <algorithm>
#include <vector>

namespace core::anonymization {

namespace {

bool is_word_char(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

const QString &PERSON() {
    static const QString type = QStringLiteral("PERSON");
    return type;
}

// The hashes of the words of a text, in order; with `min_length`, only of words that long.
std::vector<std::size_t> word_hashes(QStringView text, qsizetype min_length = 1) {
    std::vector<std::size_t> hashes;
    // A start of -1 means that no word is open. The loop runs one step past the last character so
    // that a word touching the end is closed too: "Rossi" is stored at i = 5.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size();) {
        char32_t c = 0;
        qsizetype length = 1;
        if (i < text.size()) {
            const bool pair =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
            length = pair ? 2 : 1;
        }
        const bool word = i < text.size() && is_word_char(c);
        if (word && start < 0) start = i;
        if (!word && start >= 0) {
            // The length counts UTF-16 units, so a letter outside the basic plane counts as two.
            if (i - start >= min_length) hashes.push_back(qHash(text.mid(start, i - start)));
            start = -1;
        }
        i += length;
    }
    return hashes;
}

std::size_t pair_hash(std::size_t first, std::size_t second) {
    // Only the first hash is multiplied, which makes the order count: "Anna Rossi" and "Rossi
    // Anna" give different pairs.
    return first * 0x9E3779B97F4A7C15ULL ^ (second + 0x632BE59BD9B4E019ULL);
}

}  // namespace

// Initials and particles ("A.", "de") are too common to tell a family apart.
constexpr qsizetype kNameWordLength = 3;

TakenAliases::TakenAliases(const Session &session, const QString &text) : text_(text) {
    for (const Mapping &mapping : session.iter_mappings())
        add_original(mapping.original, mapping.entity_type);
}

void TakenAliases::add_original(const QString &original, const QString &entity_type) {
    originals_.insert(original);
    if (entity_type == PERSON()) add_name_words(original);
}

void TakenAliases::add_name_words(const QString &name) {
    for (const std::size_t word : word_hashes(name, kNameWordLength)) name_words_.insert(word);
}

bool TakenAliases::shares_a_name(const QString &alias, const QString &original,
                                 const QString &entity_type) const {
    // The original being replaced may not be registered yet, so its own words are compared
    // directly.
    const std::vector<std::size_t> own = entity_type == PERSON()
                                             ? word_hashes(original, kNameWordLength)
                                             : std::vector<std::size_t>{};
    for (const std::size_t word : word_hashes(alias, kNameWordLength)) {
        if (name_words_.contains(word)) return true;
        if (std::find(own.begin(), own.end(), word) != own.end()) return true;
    }
    return false;
}

bool TakenAliases::operator()(const QString &alias) {
    if (originals_.contains(alias)) return true;
    const std::vector<std::size_t> words = word_hashes(alias);
    if (words.empty()) return false;
    if (!indexed_) index_text();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!words_.contains(words[i])) return false;
        // Only neighbours are checked, so a text holding "Anna Maria" and, elsewhere, "Maria
        // Rossi" makes "Anna Maria Rossi" count as taken.
        if (i > 0 && !pairs_.contains(pair_hash(words[i - 1], words[i]))) return false;
    }
    return true;
}

void TakenAliases::index_text() {
    // The index is never rebuilt, so the text must not change during the call.
    indexed_ = true;
    const std::vector<std::size_t> words = word_hashes(text_);
    for (std::size_t i = 0; i < words.size(); ++i) {
        words_.insert(words[i]);
        if (i > 0) pairs_.insert(pair_hash(words[i - 1], words[i]));
    }
}

}  // namespace core::anonymization
