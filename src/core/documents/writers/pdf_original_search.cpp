/*
 * Turns each original into a pattern and uses it to find, replace or merely detect the original in
 * a text. The constructor fills lists that run parallel to the triples, so one index serves them
 * all. It also works out what each alias becomes once the later triples are applied to it, which
 * lets replaced() finish in a single pass. The searches first ask may_hold, a plain substring
 * test, before running a pattern. originals_held_by_pdf applies holds() to the text of each page,
 * read from an upright copy when a page is turned.
 */
#include "core/documents/writers/pdf_original_search.h"

#include "base/errors.h"
#include "base/python_regex.h"
#include "base/text.h"
#include "core/documents/readers/pdf_reader_text_quality.h"
#include "core/documents/writers/pdf_text_layer.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <memory>

namespace core::documents::writers {

namespace {

bool is_word_character(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

QRegularExpression pattern_for(const QString &original) {
    const QStringList words = base::text::split(original);
    // An original of white space alone gets an empty pattern, which the rest of the class takes as
    // "never matches". Run as a pattern, it would match everywhere.
    if (words.isEmpty()) return QRegularExpression();
    QStringList escaped;
    for (const QString &word : words) escaped.append(QRegularExpression::escape(word));
    // Words may be parted by any run of white space or U+FFFE, so "Mario Rossi" is also found
    // across a line break.
    QString pattern = escaped.join(QStringLiteral("[\\s\\x{FFFE}]+"));
    // A boundary is asked for only at an end that is a word character. "Anna" is not found inside
    // "Annamaria", while "S.p.A." ends in a full stop and may be followed by anything.
    if (is_word_character(words.first().front())) pattern.prepend(QStringLiteral("(?<!\\w)"));
    if (is_word_character(words.last().back())) pattern.append(QStringLiteral("(?!\\w)"));
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

// The renderer reads the text of a page turned by 180 degrees backwards, its words broken, so
// an original on it would go unseen. The file is read as a copy whose pages stand upright:
// the text does not depend on how a page is shown. Empty when no page is turned.
QByteArray upright_copy(const QString &pdf_path) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(pdf_path).constData());
        bool turned = false;
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            // getAttribute also sees a /Rotate inherited from the page tree. A value of 360 leaves
            // no remainder and counts as upright; -90 leaves -90 and counts as turned.
            QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
            if (rotate.isInteger() && rotate.getIntValue() % 360 != 0) {
                // With false the angle is absolute, so 0 sets the page upright instead of turning
                // it by nothing.
                page.rotatePage(0, false);
                turned = true;
            }
        }
        if (!turned) return QByteArray();
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        // getBuffer hands over ownership, and the QByteArray below copies the bytes before the
        // buffer is freed.
        const std::unique_ptr<Buffer> buffer(writer.getBuffer());
        return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &error) {
        throw base::RuntimeError(QStringLiteral("PDF non leggibile (%1): %2").arg(QString::fromUtf8(error.what()), pdf_path));
    }
}

}  // namespace

OriginalSearch::OriginalSearch(const MappingTriples &triples) : triples_(triples) {
    for (const MappingTriple &triple : triples_) {
        patterns_.append(pattern_for(triple.original));
        const QStringList words = base::text::split(triple.original);
        first_words_.append(words.isEmpty() ? QString() : words.first());
    }
    // A second loop is needed because each alias is checked against the patterns of later triples,
    // which must all exist by then.
    for (qsizetype index = 0; index < patterns_.size(); ++index) {
        QString alias = triples_[size_t(index)].alias;
        int count = 1;
        // With Anna → Bianchi followed by Bianchi → Verdi, the first triple ends with the alias
        // Verdi and a count of 2, as if the triples were applied one after another. Earlier
        // triples are not applied to a later alias.
        for (qsizetype later = index + 1; later < patterns_.size(); ++later) {
            if (patterns_[later].pattern().isEmpty()) continue;
            QString rewritten;
            qsizetype position = 0;
            auto matches = patterns_[later].globalMatch(base::regex_subject(alias));
            while (matches.hasNext()) {
                const auto match = matches.next();
                rewritten += QStringView(alias).mid(position, match.capturedStart() - position);
                rewritten += triples_[size_t(later)].alias;
                position = match.capturedEnd();
                ++count;
            }
            // A non-empty pattern consumes at least one character, so position is still 0 only
            // when nothing matched.
            if (position == 0) continue;
            alias = rewritten + alias.mid(position);
        }
        final_aliases_.append(alias);
        replacements_.append(count);
    }
}

bool OriginalSearch::may_hold(const QString &text, qsizetype triple) const {
    // The first word has no white space inside, so it must appear unbroken in any text that
    // matches. The pattern test comes first because an empty first word is contained in every
    // text.
    return !patterns_[triple].pattern().isEmpty() && text.contains(first_words_[triple], Qt::CaseInsensitive);
}

QList<OriginalSearch::Occurrence> OriginalSearch::find_all(const QString &text) const {
    QString subject;
    QList<Occurrence> found;
    for (qsizetype index = 0; index < patterns_.size(); ++index) {
        if (!may_hold(text, index)) continue;
        // The subject is prepared on first need and then reused; a text that passes no may_hold
        // test never pays for it.
        if (subject.isNull()) subject = base::regex_subject(text);
        auto matches = patterns_[index].globalMatch(subject);
        while (matches.hasNext()) {
            const auto match = matches.next();
            found.append(Occurrence{index, match.capturedStart(), match.capturedLength()});
        }
    }
    return found;
}

QList<OriginalSearch::Occurrence> OriginalSearch::find_separate(const QString &text) const {
    QList<Occurrence> found = find_all(text);
    // At the same start the longer occurrence comes first, so "Mario Rossi" is kept over "Mario".
    std::sort(found.begin(), found.end(), [](const Occurrence &a, const Occurrence &b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QList<Occurrence> separate;
    for (const Occurrence &occurrence : found)
        if (separate.isEmpty() || occurrence.start >= separate.last().start + separate.last().length)
            separate.append(occurrence);
    return separate;
}

QString OriginalSearch::replaced(const QString &text, int &count) const {
    const QList<Occurrence> found = find_separate(text);
    if (found.isEmpty()) return text;
    QString result;
    qsizetype position = 0;
    for (const Occurrence &occurrence : found) {
        result += QStringView(text).mid(position, occurrence.start - position);
        result += final_aliases_[occurrence.triple];
        position = occurrence.start + occurrence.length;
        // The count is added to, never reset, so a caller can total several texts. A chained alias
        // adds more than one.
        count += replacements_[occurrence.triple];
    }
    result += QStringView(text).mid(position);
    return result;
}

bool OriginalSearch::holds(const QString &text, qsizetype triple) const {
    return may_hold(text, triple) && patterns_[triple].match(base::regex_subject(text)).hasMatch();
}

MappingTriples originals_held_by_pdf(const QString &pdf_path, const MappingTriples &triples,
                                     QList<int> *undecodable_pages) {
    const OriginalSearch search(triples);
    // Declared before the document so that it is destroyed after it: the document reads from this
    // buffer once the copy is loaded.
    QBuffer upright;
    upright.setData(upright_copy(pdf_path));
    auto document = open_pdf_document(pdf_path);
    if (!upright.data().isEmpty()) {
        upright.open(QIODevice::ReadOnly);
        document->load(&upright);
        if (document->status() != QPdfDocument::Status::Ready)
            throw base::RuntimeError(QStringLiteral("PDF non leggibile (copia a pagine diritte): ") + pdf_path);
    }
    std::vector<bool> held(triples.size(), false);
    for (int page = 0; page < document->pageCount(); ++page) {
        const QString text = page_text(*document, page);
        // Page numbers are zero-based and come in ascending order. A null list skips the check
        // altogether.
        if (undecodable_pages != nullptr && documents::readers::is_undecodable_text(text))
            undecodable_pages->append(page);
        for (size_t index = 0; index < triples.size(); ++index) {
            if (!held[index] && search.holds(text, qsizetype(index))) held[index] = true;
        }
    }
    MappingTriples result;
    // Collecting by index returns the triples in their given order, not in the order the pages
    // showed them.
    for (size_t index = 0; index < triples.size(); ++index)
        if (held[index]) result.push_back(triples[index]);
    return result;
}

}  // namespace core::documents::writers
