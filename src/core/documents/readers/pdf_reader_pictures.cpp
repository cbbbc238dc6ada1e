#include "core/documents/readers/pdf_reader_pictures.h"

#include "base/errors.h"
#include "base/path_bytes.h"
#include "core/documents/readers/pdf_content_walker.h"
#include "core/documents/readers/pdf_reader_pages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>

namespace core::documents::readers {

namespace {

// Rules, bullets and small logos hold no line of text worth reading; a line of 8-point text
// needs a picture about 10 points high, a short name one some 40 points wide.
constexpr double kMinSidePoints = 10;
constexpr double kMinAreaPoints = 400;

QRectF as_rect(const QPDFObjectHandle::Rectangle &box) {
    return QRectF(QPointF(box.llx, box.lly), QPointF(box.urx, box.ury)).normalized();
}

// The boxes of the page's pictures as fractions of its crop box as the renderer shows it:
// turned by /Rotate, y from the top.
QList<QRectF> page_picture_boxes(QPDFPageObjectHelper page) {
    QPDFMatrix shown(page.getMatrixForTransformations());
    const QRectF crop = as_rect(shown.transformRectangle(page.getCropBox().getArrayAsRectangle()));
    if (crop.width() <= 0 || crop.height() <= 0) return {};
    QList<QRectF> user_boxes;
    try {
        user_boxes = walk_page_graphics(page).image_boxes;
    } catch (const base::RuntimeError &) {
        return {QRectF(0, 0, 1, 1)};
    }
    QList<QRectF> boxes;
    for (const QRectF &user_box : user_boxes) {
        const QRectF box = as_rect(shown.transformRectangle(QPDFObjectHandle::Rectangle(
                                       user_box.left(), user_box.top(), user_box.right(),
                                       user_box.bottom())))
                               .intersected(crop);
        if (std::min(box.width(), box.height()) < kMinSidePoints ||
            box.width() * box.height() < kMinAreaPoints)
            continue;
        const QRectF fraction((box.left() - crop.left()) / crop.width(),
                              (crop.bottom() - box.bottom()) / crop.height(),
                              box.width() / crop.width(), box.height() / crop.height());
        if (!boxes.contains(fraction)) boxes.append(fraction);
    }
    return boxes;
}

}  // namespace

QHash<int, QList<QRectF>> picture_boxes(const QString &path, int page_count,
                                        const QList<int> &pages) {
    QHash<int, QList<QRectF>> found;
    if (pages.isEmpty()) return found;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(base::encode_path(path).constData());
        // By the page tree's listing, which matches the renderer's pages; a tree that lists one
        // page many times would make qpdf copy it as many times.
        std::vector<QPDFPageObjectHelper> listed;
        if (const auto objects = listed_page_objects(pdf, page_count)) {
            for (const QPDFObjGen &object : *objects) listed.emplace_back(pdf.getObject(object));
        }
        const auto direct = [](const QPDFPageObjectHelper &page) {
            return !page.getObjectHandle().isIndirect();
        };
        if (listed.empty() || std::any_of(listed.begin(), listed.end(), direct))
            listed = QPDFPageDocumentHelper(pdf).getAllPages();
        for (const int page : pages) {
            if (std::size_t(page) >= listed.size()) continue;
            const QList<QRectF> boxes = page_picture_boxes(listed[std::size_t(page)]);
            if (!boxes.isEmpty()) found.insert(page, boxes);
        }
    } catch (const QPDFExc &) {
    }
    return found;
}

}  // namespace core::documents::readers
