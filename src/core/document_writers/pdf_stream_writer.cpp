/*
 * Rewrites the text strings inside the content streams of a PDF and saves the result as a new
 * file. The triples are first encoded as bytes; then each stream is decoded and parsed, and
 * TextOperandRewriter notes which byte ranges have to change. rewrite_stream splices those edits
 * into the decoded data, so all bytes outside them stay as they were. The new file is opened only
 * after the last page has been handled, and any exception on the way is rethrown as one
 * RuntimeError that names the source.
 */
#include "core/document_writers/pdf_stream_writer.h"

#include "base/errors.h"

#include <QFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <optional>
#include <string>

namespace core::document_writers {

namespace {

// Both texts are in the same encoding, so that an alias is written in the encoding in which its
// original was found.
struct EncodedTriple {
    std::string original;
    std::string alias;
};

// Each triple as UTF-8 bytes, then as Latin-1 bytes when both texts have a different Latin-1
// form: simple fonts show one byte per character.
std::vector<EncodedTriple> encode(const MappingTriples &mappings) {
    std::vector<EncodedTriple> encoded;
    // Code points up to U+00FF have the same value in Latin-1; one character above that rules the
    // form out for the whole text.
    const auto latin1 = [](const QString &text) -> std::optional<std::string> {
        for (const QChar c : text)
            if (c.unicode() > 0xFF) return std::nullopt;
        return text.toLatin1().toStdString();
    };
    for (const MappingTriple &triple : mappings) {
        // An empty original would be found at every position, and replace_all would never end.
        if (triple.original.isEmpty()) continue;
        const std::string original = triple.original.toUtf8().toStdString();
        encoded.push_back({original, triple.alias.toUtf8().toStdString()});
        const auto original_latin1 = latin1(triple.original);
        const auto alias_latin1 = latin1(triple.alias);
        // Plain ASCII has the same bytes in both encodings and needs one entry; "é" is C3 A9 in
        // UTF-8 but E9 in Latin-1, so it gets a second one.
        if (original_latin1 && alias_latin1 && *original_latin1 != original)
            encoded.push_back({*original_latin1, *alias_latin1});
    }
    return encoded;
}

// Replaces the occurrences of each original in turn, non-overlapping from the start; answers
// how many.
int replace_all(std::string &text, const std::vector<EncodedTriple> &triples) {
    int count = 0;
    for (const EncodedTriple &triple : triples) {
        size_t position = text.find(triple.original);
        while (position != std::string::npos) {
            text.replace(position, triple.original.size(), triple.alias);
            ++count;
            // The search resumes after the alias, which may itself contain the original: with "Al"
            // to "Alba", "Al Al" becomes "Alba Al", the search goes on from 4, and the end is
            // "Alba Alba" with a count of 2.
            position = text.find(triple.original, position + triple.alias.size());
        }
    }
    return count;
}

// A range of the decoded stream and the bytes that take its place; the two lengths may differ.
struct Edit {
    size_t offset;
    size_t length;
    std::string replacement;
};

// Collects the rewritten text operands of one content stream.
class TextOperandRewriter : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit TextOperandRewriter(const std::vector<EncodedTriple> &triples) : triples_(triples) {}

    // In a content stream operands come before their operator, so they are kept until the operator
    // tells whether they show text, then dropped.
    void handleObject(QPDFObjectHandle object, size_t offset, size_t length) override {
        if (!object.isOperator()) {
            operands_.push_back({object, offset, length});
            return;
        }
        const std::string op = object.getOperatorValue();
        // The string or array is the last operand in all four cases; the double-quote operator has
        // two spacing numbers before it.
        if (!operands_.empty() && (op == "Tj" || op == "'" || op == "\"" || op == "TJ")) rewrite(operands_.back(), op == "TJ");
        operands_.clear();
    }
    void handleEOF() override {}

    const std::vector<Edit> &edits() const { return edits_; }
    int count() const { return count_; }

private:
    struct Operand {
        QPDFObjectHandle object;
        size_t offset;
        size_t length;
    };

    void rewrite(Operand &operand, bool is_array) {
        std::string text;
        if (is_array) {
            if (!operand.object.isArray()) return;
            // The numbers between the pieces, which adjust spacing, are skipped, so an original
            // split as "Ro" -20 "ssi" is still found as "Rossi".
            for (auto &item : operand.object.getArrayAsVector())
                if (item.isString()) text += item.getStringValue();
        } else {
            if (!operand.object.isString()) return;
            text = operand.object.getStringValue();
        }
        const int replaced = replace_all(text, triples_);
        // Leaving here keeps an array without a match exactly as it was, spacing numbers included.
        if (replaced == 0) return;
        count_ += replaced;
        // Unparsing yields valid PDF string syntax, so parentheses or backslashes in an alias
        // cannot end the string early.
        std::string unparsed = QPDFObjectHandle::newString(text).unparse();
        if (is_array) unparsed = "[" + unparsed + "]";
        edits_.push_back({operand.offset, operand.length, unparsed});
    }

    const std::vector<EncodedTriple> &triples_;
    std::vector<Operand> operands_;
    std::vector<Edit> edits_;
    int count_ = 0;
};

// Answers the number of replacements made in the stream.
int rewrite_stream(QPDFObjectHandle stream, const std::vector<EncodedTriple> &triples) {
    // The offsets given by the parser count bytes of the decoded stream, so the splicing needs
    // this decoded copy.
    const std::shared_ptr<Buffer> buffer = stream.getStreamData(qpdf_dl_generalized);
    const std::string data(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
    TextOperandRewriter rewriter(triples);
    QPDFObjectHandle::parseContentStream(stream, &rewriter);
    if (rewriter.count() == 0) return 0;
    std::string rewritten;
    rewritten.reserve(data.size());
    size_t position = 0;
    // Edits were appended in parsing order, so they ascend and do not overlap. With "(AB) Tj" and
    // an edit at 0 of length 4 to "(XYZ)", position moves to 4 and the tail " Tj" follows, giving
    // "(XYZ) Tj".
    for (const Edit &edit : rewriter.edits()) {
        rewritten.append(data, position, edit.offset - position);
        rewritten += edit.replacement;
        position = edit.offset + edit.length;
    }
    rewritten.append(data, position, std::string::npos);
    // The null filter and parameters declare the new data as unencoded; keeping the old filter
    // would make readers decode plain bytes.
    stream.replaceStreamData(rewritten, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    return rewriter.count();
}

}  // namespace

std::vector<QPDFObjectHandle> _iter_content_streams(QPDFObjectHandle page) {
    if (!page.hasKey("/Contents")) return {};
    QPDFObjectHandle contents = page.getKey("/Contents");
    // The elements are passed on unchecked, so callers test isStream before they read one.
    if (contents.isArray()) return contents.getArrayAsVector();
    return {contents};
}

StreamReplacementResult write_anonymized_pdf_stream(const QString &source_pdf_path,
                                                    const QString &output_path,
                                                    const MappingTriples &mappings) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(source_pdf_path).constData());
        const std::vector<EncodedTriple> triples = encode(mappings);
        int total = 0;
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            for (QPDFObjectHandle &stream : _iter_content_streams(page.getObjectHandle())) {
                if (stream.isStream()) total += rewrite_stream(stream, triples);
            }
        }
        // Opening the output only now means that a failure on any page leaves no file behind.
        QPDFWriter writer(pdf, QFile::encodeName(output_path).constData());
        writer.write();
        return StreamReplacementResult{output_path, QStringLiteral("stream-replacement"), total};
    } catch (const std::exception &error) {
        // The project's own errors carry their message as a QString; for others the bytes of
        // what() are read as UTF-8.
        const auto *own = dynamic_cast<const base::Error *>(&error);
        throw base::RuntimeError(QStringLiteral("Failed to process PDF at %1: %2")
                                     .arg(source_pdf_path,
                                          own != nullptr ? own->message() : QString::fromUtf8(error.what())));
    }
}

}  // namespace core::document_writers
