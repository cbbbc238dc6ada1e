/*
 * Reads a PDF in full before it is used: Qt's PDF module must open it and count at least one page,
 * then qpdf, with its repair switched off, must decode the content streams of the pages. Failures
 * found here leave through refuse, while those of open_pdf_document pass on as thrown.
 */
#include "core/document_writers/pdf_source_check.h"

#include "base/errors.h"
#include "core/document_writers/pdf_stream_writer.h"
#include "core/document_writers/pdf_text_layer.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace core::document_writers {

namespace {

[[noreturn]] void refuse(const QString &reason, const QString &pdf_path) {
    throw base::RuntimeError(QStringLiteral("PDF non leggibile (%1): %2").arg(reason, pdf_path));
}

QString damage(const std::string &cause) {
    return QStringLiteral("file danneggiato: %1").arg(QString::fromUtf8(cause));
}

}  // namespace

void check_source_pdf(const QString &pdf_path) {
    // A FIFO or a device would block the readers or never end.
    const QFileInfo info(pdf_path);
    if (info.exists() && !info.isFile()) refuse(QStringLiteral("non è un file regolare"), pdf_path);
    if (open_pdf_document(pdf_path)->pageCount() == 0) refuse(QStringLiteral("nessuna pagina"), pdf_path);
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // Without this, qpdf would rebuild a broken cross-reference table and go on; now processFile
    // throws.
    pdf.setAttemptRecovery(false);
    try {
        pdf.processFile(QFile::encodeName(pdf_path).constData());
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            // The decoded bytes are dropped: decoding is itself the test, as a stream that cannot
            // be decoded throws.
            for (QPDFObjectHandle &stream : _iter_content_streams(page.getObjectHandle()))
                if (stream.isStream()) stream.getStreamData(qpdf_dl_generalized);
        }
    } catch (const QPDFExc &error) {
        // An exception thrown from this handler is not caught by the handler below, so the reason
        // is not wrapped twice.
        if (error.getErrorCode() == qpdf_e_password) refuse(QStringLiteral("protetto da password"), pdf_path);
        refuse(damage(error.what()), pdf_path);
    } catch (const std::exception &error) {
        refuse(damage(error.what()), pdf_path);
    }
    // Suppressed warnings are not printed but still recorded, so a problem that qpdf tolerated
    // counts as damage too.
    if (pdf.anyWarnings()) refuse(damage(pdf.getWarnings().front().what()), pdf_path);
}

}  // namespace core::document_writers
