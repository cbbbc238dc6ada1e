/*
 * Finds originals in the text that content streams draw and writes their aliases in place, leaving
 * the other bytes as they were. The streams are cut into tokens, and the text operators are
 * followed to build one string in drawing order, each letter of which leads back to the glyph code
 * it came from. Matches in that string change the operands held in memory; these become edits by
 * byte offset, from which each changed stream is put together. Decoding and encoding belong to the
 * font's PdfFontCodes, and matching to OriginalSearch.
 */
#include "core/documents/writers/pdf_text_rewriter.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFMatrix.hh>

#include <algorithm>
#include <cmath>

namespace core::documents::writers {

namespace {

// A pen moved on by more than this part of the font size sets words apart, as readers take it.
constexpr double kWordGap = 0.2;
// A blank that the font cannot show: the pen moves by about a word space (thousandths of the
// font size).
constexpr double kBlankKern = -300;

// A piece of a content stream with its byte range in the decoded data; the edits at the end cut by
// that range.
struct Token {
    mutable QPDFObjectHandle object;  // qpdf reads through non-const handles
    size_t offset;
    size_t length;
};

// Takes operands and operators in the order of the stream, so that the operands of an operator are
// the tokens just before it.
class Tokens : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit Tokens(std::vector<Token> &tokens) : tokens_(tokens) {}
    void handleObject(QPDFObjectHandle object, size_t offset, size_t length) override {
        tokens_.push_back({object, offset, length});
    }
    void handleEOF() override {}

private:
    std::vector<Token> &tokens_;
};

struct Element {
    bool is_string;
    // A number stays as written, so that rewriting an array does not alter gaps that no alias
    // touched.
    std::string bytes;  // a string's bytes, or a number as written
    double number = 0;  // a kerning gap's value
};

// One operator that shows text, with its operand taken apart.
struct Show {
    size_t stream;
    size_t operand;   // token index of the string or array
    size_t op;        // token index of the operator
    std::string name; // Tj, TJ, ' or "
    const PdfFontCodes *codes;
    std::vector<Element> elements;
    bool changed = false;
};

// Where a letter of the read text came from.
struct Unit {
    // Stands for one glyph code, not one letter: the letters of a ligature share a unit. The
    // indexes lead through the lists of shows and elements, and the offset counts bytes in the
    // string before any replacement.
    size_t show;
    size_t element;
    size_t offset;
    size_t length;
};

// What "q" saves and "Q" brings back. The text and line matrices are kept outside, as they belong
// to the text object and not to the graphics state.
struct TextState {
    QPDFMatrix ctm;
    QPDFObjectHandle font;
    const PdfFontCodes *codes = nullptr;
    double size = 0;
    double char_spacing = 0;
    double word_spacing = 0;
    double scale = 1;
    double leading = 0;
};

QPDFMatrix translation(double x, double y) { return QPDFMatrix(1, 0, 0, 1, x, y); }

// Writes an array operand, such as [(ab) -300 (cd)]; newString().unparse() takes care of escaping
// the bytes.
std::string unparse_elements(const std::vector<Element> &elements) {
    std::string text = "[";
    for (const Element &element : elements) {
        if (text.size() > 1) text += ' ';
        text += element.is_string ? QPDFObjectHandle::newString(element.bytes).unparse() : element.bytes;
    }
    return text + "]";
}

// The direct entries of a marked-content property list with their text strings replaced.
bool replace_in_properties(QPDFObjectHandle properties, const OriginalSearch &search, int &count) {
    bool changed = false;
    for (const std::string &key : properties.getKeys()) {
        QPDFObjectHandle value = properties.getKey(key);
        if (!value.isString()) continue;
        if (auto replaced = replaced_text_string(value, search, count)) {
            properties.replaceKey(key, *replaced);
            changed = true;
        }
    }
    return changed;
}

}  // namespace

// Gives nothing when no original is found, so that the caller can leave the string object
// untouched; otherwise adds to the count, which is never reset here.
std::optional<QPDFObjectHandle> replaced_text_string(QPDFObjectHandle string, const OriginalSearch &search,
                                                     int &count) {
    const QString text = QString::fromStdString(string.getUTF8Value());
    int found = 0;
    const QString result = search.replaced(text, found);
    if (found == 0) return std::nullopt;
    count += found;
    return QPDFObjectHandle::newUnicodeString(result.toStdString());
}

// The reference must outlive the call, because each Show keeps a pointer to it until the aliases
// are encoded. Holding the codes by unique_ptr keeps them in place while the containers grow. An
// indirect font is read once and found again by its object id; a direct one has no id of its own,
// so it is read anew at each call.
const PdfFontCodes &PdfTextRewriter::codes_of(QPDFObjectHandle font) {
    if (!font.isDictionary()) return no_font_;
    if (font.isIndirect()) {
        auto &codes = fonts_[font.getObjGen()];
        if (!codes) codes = std::make_unique<PdfFontCodes>(font);
        return *codes;
    }
    direct_fonts_.push_back(std::make_unique<PdfFontCodes>(font));
    return *direct_fonts_.back();
}

// Works in three passes: it reads the operators and collects text with its origins, replaces the
// matches in the collected operands, then splices the changed operands into the stream data. A
// failure to show an alias is returned in the outcome and does not stop the other replacements, so
// the caller must check it before saving.
PdfTextRewriter::Outcome PdfTextRewriter::rewrite(const std::vector<QPDFObjectHandle> &drawn,
                                                  QPDFObjectHandle resources) {
    Outcome outcome;
    std::vector<QPDFObjectHandle> streams = drawn;
    std::vector<std::vector<Token>> tokens(streams.size());
    std::vector<std::string> data(streams.size());
    for (size_t index = 0; index < streams.size(); ++index) {
        if (!streams[index].isStream()) continue;
        // Decoded data, since the token offsets count bytes after the filters are undone.
        const std::shared_ptr<Buffer> buffer = streams[index].getStreamData(qpdf_dl_generalized);
        data[index].assign(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
        Tokens callbacks(tokens[index]);
        QPDFObjectHandle::parseContentStream(streams[index], &callbacks);
    }
    QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle();

    std::vector<Show> shows;
    std::vector<Unit> units;
    // Must grow in step with `text`, as matches are looked up here by their position in it.
    std::vector<qsizetype> unit_of_char;  // per UTF-16 unit of `text`; -1 for a blank between
    QString text;
    std::vector<std::pair<size_t, size_t>> property_edits;  // stream, token of a changed property list

    // Neither starts the text with a blank nor sets two in a row, so several signs of one gap
    // count as a single blank.
    const auto add_blank = [&] {
        if (!text.isEmpty() && text.back() != u' ') {
            text.append(u' ');
            unit_of_char.push_back(-1);
        }
    };

    // Declared outside the loop over the streams, because a page's streams continue one another: a
    // font set in the first still holds in the second.
    TextState state;
    std::vector<TextState> saved;
    QPDFMatrix text_matrix;
    QPDFMatrix line_matrix;
    bool have_end = false;
    double end_x = 0, end_y = 0, dir_x = 1, dir_y = 0, end_size = 1;

    for (size_t stream = 0; stream < streams.size(); ++stream) {
        const std::vector<Token> &list = tokens[stream];
        size_t first_operand = 0;
        for (size_t index = 0; index < list.size(); ++index) {
            if (!list[index].object.isOperator()) continue;
            const std::string op = list[index].object.getOperatorValue();
            const size_t operand_count = index - first_operand;
            // Counted back from the operator: operand(1) is the last one written, and operand(6)
            // the first of six.
            const auto operand = [&](size_t from_end) -> const Token & { return list[index - from_end]; };
            const auto number = [&](size_t from_end) {
                return operand(from_end).object.isNumber() ? operand(from_end).object.getNumericValue() : 0.0;
            };
            const auto next_line = [&](double x, double y) {
                // Moves from the start of the line and not from the pen, which is why the line
                // matrix is kept apart from the text matrix that advances with each string.
                line_matrix.concat(translation(x, y));
                text_matrix = line_matrix;
            };
            // Records one text operator and adds its letters to the text. The token passed must be
            // an element of `list`, since its index is worked out from its address.
            const auto show = [&](const Token &shown, const std::string &name) {
                if (state.codes == nullptr) state.codes = &no_font_;
                Show entry{stream, size_t(&shown - list.data()), index, name, state.codes, {}};
                if (shown.object.isArray()) {
                    for (auto &item : shown.object.getArrayAsVector())
                        entry.elements.push_back(item.isString() ? Element{true, item.getStringValue()}
                                                                 : Element{false, item.unparse(),
                                                                           item.isNumber() ? item.getNumericValue() : 0});
                } else if (shown.object.isString()) {
                    entry.elements.push_back({true, shown.object.getStringValue()});
                } else {
                    return;
                }
                QPDFMatrix full = state.ctm;
                full.concat(text_matrix);
                double start_x = 0, start_y = 0, unit_x = 0, unit_y = 0;
                full.transform(0, 0, start_x, start_y);
                full.transform(1, 0, unit_x, unit_y);
                // Length on the page of one unit of text space; the 1 in place of zero keeps the
                // divisions below defined.
                double length = std::hypot(unit_x - start_x, unit_y - start_y);
                if (length <= 0) length = 1;
                if (have_end) {
                    const double gap_x = start_x - end_x, gap_y = start_y - end_y;
                    const double along = gap_x * dir_x + gap_y * dir_y;
                    const double across = std::abs(gap_x * dir_y - gap_y * dir_x);
                    if (across > 0.5 * end_size || along > kWordGap * end_size || along < -0.5 * end_size) add_blank();
                }
                const size_t show_index = shows.size();
                double advance = 0;  // in unscaled text space
                for (size_t element = 0; element < entry.elements.size(); ++element) {
                    const Element &item = entry.elements[element];
                    if (!item.is_string) {
                        const double kern = item.number;
                        // A kerning number moves the pen back, in thousandths of the size: -250 at
                        // size 12 moves it 3 forward and, being 0.25 of the size, also sets a
                        // blank.
                        advance -= kern / 1000 * state.size * state.scale;
                        if (-kern / 1000 > kWordGap) add_blank();
                        continue;
                    }
                    const auto glyphs = entry.codes->decode(item.bytes);
                    if (glyphs.empty() && !item.bytes.empty()) {
                        text.append(QChar(0xFFFD));  // letters unknown: nothing is found across them
                        unit_of_char.push_back(-1);
                    }
                    for (const auto &glyph : glyphs) {
                        const QString letters = glyph.text.isEmpty() ? QString(QChar(0xFFFD)) : glyph.text;
                        // Each UTF-16 unit of the glyph's letters points to the same unit, the one
                        // appended just below.
                        for (qsizetype i = 0; i < letters.size(); ++i) unit_of_char.push_back(qsizetype(units.size()));
                        text += letters;
                        units.push_back({show_index, element, glyph.offset, glyph.length});
                        // A glyph of width 500 at size 12 with a character spacing of 0.5 moves
                        // the pen by 6 + 0.5 = 6.5, before the horizontal scale.
                        advance += (glyph.width / 1000 * state.size + state.char_spacing +
                                    (glyph.single_byte_space ? state.word_spacing : 0)) * state.scale;
                    }
                }
                shows.push_back(std::move(entry));
                // Only the text matrix moves on, so that the next string starts where this one
                // ended.
                text_matrix.concat(translation(advance, 0));
                full = state.ctm;
                full.concat(text_matrix);
                full.transform(0, 0, end_x, end_y);
                double next_x = 0, next_y = 0;
                full.transform(1, 0, next_x, next_y);
                dir_x = (next_x - end_x) / length;
                dir_y = (next_y - end_y) / length;
                end_size = std::max(std::abs(state.size) * length, 1e-6);
                have_end = true;
            };

            if (op == "q") {
                saved.push_back(state);
            } else if (op == "Q") {
                // A "Q" without its "q" is passed over and leaves the state as it is.
                if (!saved.empty()) {
                    state = saved.back();
                    saved.pop_back();
                }
            } else if (op == "cm" && operand_count == 6) {
                state.ctm.concat(QPDFMatrix(number(6), number(5), number(4), number(3), number(2), number(1)));
            } else if (op == "BT") {
                text_matrix = line_matrix = QPDFMatrix();
            } else if (op == "Tf" && operand_count == 2) {
                state.size = number(1);
                const Token &name = operand(2);
                state.font = name.object.isName() && fonts.isDictionary() ? fonts.getKey(name.object.getName())
                                                                         : QPDFObjectHandle::newNull();
                // A font name missing from the resources gives a null object, for which codes_of
                // answers with no_font_.
                state.codes = &codes_of(state.font);
            } else if (op == "Tc" && operand_count == 1) {
                state.char_spacing = number(1);
            } else if (op == "Tw" && operand_count == 1) {
                state.word_spacing = number(1);
            } else if (op == "Tz" && operand_count == 1) {
                state.scale = number(1) / 100;
            } else if (op == "TL" && operand_count == 1) {
                state.leading = number(1);
            } else if (op == "Td" && operand_count == 2) {
                next_line(number(2), number(1));
            } else if (op == "TD" && operand_count == 2) {
                // Besides moving, "TD" sets the leading to the negated y: "0 -14 TD" makes it 14,
                // which "T*" then uses.
                state.leading = -number(1);
                next_line(number(2), number(1));
            } else if (op == "Tm" && operand_count == 6) {
                line_matrix = QPDFMatrix(number(6), number(5), number(4), number(3), number(2), number(1));
                text_matrix = line_matrix;
            } else if (op == "T*") {
                next_line(0, -state.leading);
            } else if ((op == "Tj" || op == "TJ") && operand_count >= 1) {
                show(operand(1), op);
            } else if (op == "'" && operand_count >= 1) {
                next_line(0, -state.leading);
                show(operand(1), op);
            } else if (op == "\"" && operand_count >= 3) {
                // This operator sets both spacings before it shows the text, and they stay in
                // force afterwards.
                state.word_spacing = number(3);
                state.char_spacing = number(2);
                next_line(0, -state.leading);
                show(operand(1), op);
            } else if ((op == "BDC" || op == "DP") && operand_count >= 1 && operand(1).object.isDictionary()) {
                // The dictionary is changed through the token's own handle; the edit noted here
                // writes it out again at the end.
                if (replace_in_properties(operand(1).object, search_, outcome.replaced))
                    property_edits.push_back({stream, index - 1});
            }
            // Whatever the operator was, its operands are used up.
            first_operand = index + 1;
        }
    }

    // Replace from the last occurrence back, so that the places of earlier ones stay valid.
    const QList<OriginalSearch::Occurrence> found = search_.find_separate(text);
    for (auto occurrence = found.crbegin(); occurrence != found.crend(); ++occurrence) {
        std::vector<size_t> covered;
        for (qsizetype i = occurrence->start; i < occurrence->start + occurrence->length; ++i) {
            // Blanks have no code to remove. The letters of one ligature come one after another
            // and name the same unit, which is listed once so that its bytes are not erased twice.
            const qsizetype unit = unit_of_char[size_t(i)];
            if (unit >= 0 && (covered.empty() || covered.back() != size_t(unit))) covered.push_back(size_t(unit));
        }
        if (covered.empty()) continue;
        const Unit first = units[covered.front()];
        Show &target = shows[first.show];
        const QString &alias = search_.final_alias(occurrence->triple);
        QString missing;
        const auto pieces = target.codes->encode(alias, &missing);
        // An alias in several pieces needs an array and "TJ". The quote operators also move to the
        // next line, a step that such an exchange would lose, so there it counts as a failure.
        if (!pieces || (pieces->size() > 1 && target.name != "Tj" && target.name != "TJ")) {
            if (outcome.failure.isEmpty())
                outcome.failure = pieces ? QStringLiteral("the alias \"%1\" needs blanks that its font cannot show").arg(alias)
                                         : QStringLiteral("the font cannot show \"%1\" of the alias \"%2\"").arg(missing, alias);
            continue;
        }
        outcome.replaced += search_.replacements(occurrence->triple);
        // From the last code to the first, because erasing bytes shifts the later offsets in the
        // same string. A match may reach over several strings and operators; the whole alias goes
        // where its first code stood.
        for (auto unit = covered.crbegin(); unit != covered.crend(); ++unit) {
            const Unit &place = units[*unit];
            shows[place.show].elements[place.element].bytes.erase(place.offset, place.length);
            shows[place.show].changed = true;
        }
        std::string &bytes = target.elements[first.element].bytes;
        // With "abc" erased from "x abc y" at offset 2, the rest is " y"; a single piece "Q" then
        // gives "x Q y".
        const std::string rest = bytes.substr(first.offset);
        bytes = bytes.substr(0, first.offset) + pieces->front();
        std::vector<Element> inserted;
        for (size_t piece = 1; piece < pieces->size(); ++piece) {
            inserted.push_back({false, QByteArray::number(kBlankKern).toStdString()});
            inserted.push_back({true, (*pieces)[piece]});
        }
        if (inserted.empty()) {
            bytes += rest;
        } else {
            // Two pieces "Q" and "R" make the elements "x Q", -300 and "R y": the rest moves
            // behind the last piece. The insertion may move the elements in memory, so `bytes`
            // must not be used after it.
            inserted.back().bytes += rest;
            target.elements.insert(target.elements.begin() + std::ptrdiff_t(first.element) + 1, inserted.begin(),
                                   inserted.end());
        }
    }
    struct Edit {
        size_t offset;
        size_t length;
        std::string replacement;
    };
    std::vector<std::vector<Edit>> edits(streams.size());
    for (const Show &entry : shows) {
        if (!entry.changed) continue;
        const Token &operand = tokens[entry.stream][entry.operand];
        const Token &op = tokens[entry.stream][entry.op];
        // An array takes the place of the old one, and the operator stays.
        if (entry.name == "TJ") {
            edits[entry.stream].push_back({operand.offset, operand.length, unparse_elements(entry.elements)});
        } else if (entry.elements.size() == 1) {
            edits[entry.stream].push_back(
                {operand.offset, operand.length, QPDFObjectHandle::newString(entry.elements.front().bytes).unparse()});
        } else {
            // A "Tj" that grew gaps becomes a "TJ": the edit reaches from the start of the operand
            // to the end of the operator.
            edits[entry.stream].push_back(
                {operand.offset, op.offset + op.length - operand.offset, unparse_elements(entry.elements) + " TJ"});
        }
    }
    for (const auto &[stream, token] : property_edits) {
        const Token &properties = tokens[stream][token];
        edits[stream].push_back({properties.offset, properties.length, properties.object.unparse()});
    }
    for (size_t stream = 0; stream < streams.size(); ++stream) {
        // Without edits a stream keeps its stored data, encoding included.
        if (edits[stream].empty()) continue;
        // Text operands and property lists were gathered apart, while the splicing below runs
        // forward once and needs its edits in order of offset.
        std::sort(edits[stream].begin(), edits[stream].end(),
                  [](const Edit &a, const Edit &b) { return a.offset < b.offset; });
        std::string rewritten;
        rewritten.reserve(data[stream].size());
        size_t position = 0;
        for (const Edit &edit : edits[stream]) {
            // Copies what stands between the last edit and this one. In "(ab) Tj" an edit at 0 of
            // length 4 to "(xy)" gives "(xy) Tj", its tail coming from the append after the loop.
            rewritten.append(data[stream], position, edit.offset - position);
            rewritten += edit.replacement;
            position = edit.offset + edit.length;
        }
        rewritten.append(data[stream], position, std::string::npos);
        // The handles in this local list share the document's own streams, so the change reaches
        // the document. The null filter and parameters mark the new data as unencoded.
        streams[stream].replaceStreamData(rewritten, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    return outcome;
}

}  // namespace core::documents::writers
