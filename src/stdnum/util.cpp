/*
 * Prepares typed or copied numbers for the validators. Typographic variants of blanks, dashes,
 * stops, commas, slashes, colons and digits are folded to ASCII, then the separators that the
 * caller names are dropped. Characters without a folding pass through unchanged, so the validators
 * still see them.
 */
#include "stdnum/util.h"

#include <algorithm>
#include <iterator>

namespace stdnum {
namespace {

struct Fold {
    char32_t from;
    char to;
};

// Sorted by code point for binary search.
constexpr Fold kFolds[] = {
    {0x00A0, ' '},  {0x00AF, '-'},  {0x00B7, '.'},  {0x00B8, ','}, {0x02D7, '-'}, {0x02D9, '.'},
    {0x0387, '.'},  {0x058A, '-'},  {0x05BE, '-'},  {0x060C, ','}, {0x066B, ','}, {0x066C, ','},
    {0x06D4, '.'},  {0x0701, '.'},  {0x0702, '.'},  {0x0830, '.'}, {0x083C, '/'}, {0x0F0B, '.'},
    {0x0F0C, '.'},  {0x1361, ':'},  {0x1680, '-'},  {0x16EB, '.'}, {0x16EC, ':'}, {0x1804, ':'},
    {0x180A, '-'},  {0x2000, ' '},  {0x2001, ' '},  {0x2002, ' '}, {0x2003, ' '}, {0x2004, ' '},
    {0x2005, ' '},  {0x2006, ' '},  {0x2007, ' '},  {0x2008, ' '}, {0x2009, ' '}, {0x200A, ' '},
    {0x2010, '-'},  {0x2011, '-'},  {0x2012, '-'},  {0x2013, '-'}, {0x2014, '-'}, {0x2015, '-'},
    {0x201A, ','},  {0x2022, '.'},  {0x2024, '.'},  {0x2027, '.'}, {0x202F, ' '}, {0x2032, ','},
    {0x203E, '-'},  {0x2043, '-'},  {0x2044, '/'},  {0x205F, ' '}, {0x207B, '-'}, {0x208B, '-'},
    {0x2212, '-'},  {0x2215, '/'},  {0x2219, '.'},  {0x22C5, '.'}, {0x23AF, '-'}, {0x23BA, '-'},
    {0x23BB, '-'},  {0x23BC, '-'},  {0x23BD, '-'},  {0x23E4, '-'}, {0x27CB, '/'}, {0x29F8, '/'},
    {0x2E31, '.'},  {0x2E33, '.'},  {0x2E34, ','},  {0x3000, ' '}, {0x3001, ','}, {0x3002, '.'},
    {0x30FB, '.'},  {0xFBB2, '.'},  {0xFBB3, '.'},  {0xFE10, ','}, {0xFE13, ':'}, {0xFE30, ':'},
    {0xFE50, ','},  {0xFE51, ','},  {0xFE52, '.'},  {0xFE55, ':'}, {0xFE63, '-'}, {0xFF0C, ','},
    {0xFF0D, '-'},  {0xFF0E, '.'},  {0xFF0F, '/'},  {0xFF1A, ':'}, {0xFF65, '.'}, {0xFFE3, '-'},
    {0x10101, '.'}, {0x1091F, '.'}, {0x10A50, '.'},
};

// Blocks of ten consecutive digits that fold onto 0-9.
constexpr char32_t kDigitBlocks[] = {0xFF10, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6};

char32_t fold(char32_t c) {
    for (char32_t zero : kDigitBlocks) {
        // The offset within the block is the digit's value: U+1D7D9 is one past U+1D7D8 and
        // becomes 1.
        if (c >= zero && c < zero + 10) return U'0' + (c - zero);
    }
    auto it = std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                               [](const Fold &f, char32_t v) { return f.from < v; });
    // lower_bound may stop at the next larger entry, so only an exact match is folded.
    if (it != std::end(kFolds) && it->from == c) return char32_t(it->to);
    return c;
}

}  // namespace

// Folds before it deletes, so naming "-" also removes an en dash. Separators that aren't named
// stay, in their folded form. Works in UTF-32 so that a character outside the basic plane is one
// element, not two surrogates.
QString clean(const QString &number, const QString &deletechars) {
    const std::u32string deleted = deletechars.toStdU32String();
    std::u32string out;
    for (char32_t c : number.toStdU32String()) {
        const char32_t folded = fold(c);
        if (deleted.find(folded) == std::u32string::npos) out.push_back(folded);
    }
    return QString::fromStdU32String(out);
}

// Accepts ASCII digits only, unlike QChar::isDigit, so callers can convert the text or subtract
// '0'. Empty text needs its own test because all_of is true for an empty range.
bool isdigits(const QString &number) {
    return !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

}  // namespace stdnum
