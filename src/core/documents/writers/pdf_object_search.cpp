/*
 * Opens a PDF with qpdf and checks its strings, names, dictionary keys and stream data for the
 * originals. One ObjectSearch receives the trailer and then each indirect object; look_at walks
 * the direct values inside, and each text it meets goes to look_in. The state is one flag per
 * triple, which is only ever raised, so the order of the objects does not affect the result.
 */
#include "core/documents/writers/pdf_object_search.h"

#include "base/errors.h"
#include "core/documents/writers/pdf_original_search.h"

#include <QFile>
#include <QStringDecoder>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include <vector>

namespace core::documents::writers {

namespace {

bool is_picture(QPDFObjectHandle dict) {
    // A missing key yields a null object, which is not a name, so a dictionary without /Subtype is
    // no picture.
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    return subtype.isName() && subtype.getName() == "/Image";
}

class ObjectSearch {
public:
    explicit ObjectSearch(const MappingTriples &triples) : search_(triples), held_(triples.size(), false) {}

    void look_at(QPDFObjectHandle object) {
        if (object.isString()) {
            // The first reading decodes the string as PDF text, the second takes each stored byte
            // as one character.
            look_in(QString::fromStdString(object.getUTF8Value()));
            look_in(QString::fromLatin1(object.getStringValue()));
        } else if (object.isName()) {
            look_in(QString::fromStdString(object.getName()));
        } else if (object.isArray()) {
            // Indirect items are skipped here and below because getAllObjects delivers them
            // separately. Following them would repeat work and never end on cycles such as /Parent
            // and /Kids.
            for (auto &item : object.getArrayAsVector())
                if (!item.isIndirect()) look_at(item);
        } else if (object.isDictionary() || object.isStream()) {
            QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
            for (const std::string &key : dict.getKeys()) {
                look_in(QString::fromStdString(key));
                QPDFObjectHandle value = dict.getKey(key);
                if (!value.isIndirect()) look_at(value);
            }
            // Pixels hold no text; decoding every picture of a page would cost more than all else.
            if (object.isStream() && !is_picture(dict)) look_at_data(object);
        }
    }

    MappingTriples held() const {
        MappingTriples result;
        for (size_t index = 0; index < held_.size(); ++index)
            if (held_[index]) result.push_back(search_.triples()[index]);
        return result;
    }

private:
    void look_at_data(QPDFObjectHandle stream) {
        std::shared_ptr<Buffer> buffer;
        try {
            buffer = stream.getStreamData(qpdf_dl_generalized);
        } catch (const std::exception &) {
            buffer = stream.getRawStreamData();  // a filter qpdf cannot undo: the stored bytes
        }
        // fromRawData does not copy, so buffer has to stay alive as long as data is in use.
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(buffer->getBuffer()),
                                                        qsizetype(buffer->getSize()));
        look_in(QString::fromUtf8(data));
        look_in(QString::fromLatin1(data));
        // The first two bytes choose the byte order: FE FF 00 41 is "A" in big-endian. The Latin-1
        // reading would leave a NUL between such letters and miss the word.
        if (data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE")) {
            auto decoder = QStringDecoder(data.startsWith("\xFE\xFF") ? QStringConverter::Utf16BE
                                                                      : QStringConverter::Utf16LE);
            look_in(decoder.decode(data));
        }
    }

    void look_in(const QString &text) {
        if (text.isEmpty()) return;
        for (size_t index = 0; index < held_.size(); ++index) {
            // A triple already found is not searched again, which spares the pattern match on
            // later texts.
            if (!held_[index] && search_.holds(text, qsizetype(index))) held_[index] = true;
        }
    }

    OriginalSearch search_;
    std::vector<bool> held_;
};

}  // namespace

MappingTriples originals_in_decoded_objects(const QString &pdf_path, const MappingTriples &triples) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(QFile::encodeName(pdf_path).constData());
    } catch (const std::exception &error) {
        throw base::RuntimeError(
            QStringLiteral("PDF non leggibile (%1): %2").arg(QString::fromUtf8(error.what()), pdf_path));
    }
    ObjectSearch search(triples);
    // The trailer is not an indirect object, so the loop over all objects would not reach its
    // direct values.
    search.look_at(pdf.getTrailer());
    for (QPDFObjectHandle &object : pdf.getAllObjects()) search.look_at(object);
    return search.held();
}

}  // namespace core::documents::writers
