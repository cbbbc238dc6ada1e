#pragma once

// Steps of the OCR reader that the PDF reader and the tests use besides its public functions.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace base {
class RegularFile;
}

namespace core::documents::readers {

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
// What a header declares of one frame of an image file.
struct DeclaredFrame {
    quint64 width = 0;
    quint64 height = 0;
    quint64 samples = 1;
    quint64 bits_per_sample = 1;
};
// The frames of a TIFF file as its directories declare them, in order; empty when the file is
// no TIFF or its first directory cannot be read.
std::vector<DeclaredFrame> _declared_tiff_frames(const QString &path);
// Why a frame declared so is not decoded (more pixels, samples or bytes than any page has), or
// nothing when it is within the budget.
std::optional<QString> _over_budget(const DeclaredFrame &frame);

// The "+"-joined OCR languages of the working languages.
QString _languages();

}  // namespace core::documents::readers
