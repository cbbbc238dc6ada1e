#pragma once

// Steps of the OCR reader that the PDF reader and the tests use besides its public functions.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace base {
class RegularFile;
}

namespace core::document_readers {

// Points the engine command and the process's TESSDATA_PREFIX at the resolved engine and data,
// each only when found. Both stay set for the rest of the process.
void _configure_tesseract();
// The engine command recognitions start: "tesseract" until a configuration finds one.
QString _tesseract_cmd();

// ocr_pil_image for one page of a document: a time-out names `page` ("page 2 of 'scan.pdf'").
QString _ocr_page(const QImage &image, const QString &page);

// A word that the engine read, with its box in the image's pixels; words of one line share
// `line`, counted from 0 in reading order.
struct OcrWord {
    QString text;
    QRect box;
    int line;
};
// The words of the image as the engine reads them, in reading order; fails as _ocr_page.
QList<OcrWord> _ocr_page_words(const QImage &image, const QString &page);
// Whether an image file of the format Qt found (`format`, as QImageReader::format) ends before
// its image data does. Decoders fill in what is missing without failing, so the recognised
// text would lack the missing part without notice.
bool _is_cut_short(const base::RegularFile &file, const QByteArray &format);
// The "+"-joined OCR languages of the working languages.
QString _languages();

}  // namespace core::document_readers
