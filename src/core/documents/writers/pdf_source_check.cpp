#include "core/documents/writers/pdf_source_check.h"

#include "base/errors.h"
#include "core/documents/writers/pdf_stream_writer.h"
#include "core/documents/writers/pdf_text_layer.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>

#include <stdexcept>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace core::documents::writers {

namespace {

// Far above the drawing instructions of any real page; a few kilobytes of compressed data can
// inflate to gigabytes (a "bomb"), which every later reader of the page would hold in memory.
constexpr size_t kMaxDecodedContentBytes = 64ull * 1024 * 1024;

// Counts what a stream decodes to and drops it; stops counting once past the limit.
class DecodedSize : public Pipeline {
public:
    DecodedSize() : Pipeline("decoded size", nullptr) {}
    void write(unsigned char const *, size_t length) override {
        size_ += length;
        if (size_ > kMaxDecodedContentBytes) throw std::length_error("content stream too large");
    }
    void finish() override {}
    bool too_large() const { return size_ > kMaxDecodedContentBytes; }

private:
    size_t size_ = 0;
};

QString unreadable(const QString &reason, const QString &pdf_path) {
    return QStringLiteral("PDF non leggibile (%1): %2").arg(reason, pdf_path);
}

// A source that no strategy can write from is no strategy's failure: ValueError, not the
// RuntimeError by which a strategy says it applied nothing.
[[noreturn]] void refuse(const QString &reason, const QString &pdf_path) {
    throw base::ValueError(unreadable(reason, pdf_path));
}

QString damage(const std::string &cause) {
    return QStringLiteral("file danneggiato: %1").arg(QString::fromUtf8(cause));
}

// Refuses a stream that cannot be decoded, decodes only with warnings (cut short, say) or
// decodes past the limit.
void check_drawing_stream(QPDF &pdf, QPDFObjectHandle stream, const QString &pdf_path) {
    DecodedSize size;
    bool decoded = false;
    pdf.getWarnings();  // those of earlier objects were judged there
    try {
        decoded = stream.pipeStreamData(&size, nullptr, 0, qpdf_dl_generalized, true, false);
    } catch (const std::length_error &) {
    }
    if (size.too_large()) refuse(QStringLiteral("flusso di contenuto troppo grande una volta decompresso"), pdf_path);
    if (!decoded) refuse(damage("a content stream cannot be decoded"), pdf_path);
    if (pdf.anyWarnings()) refuse(damage(pdf.getWarnings().front().what()), pdf_path);
}

}  // namespace

void check_source_pdf(const QString &pdf_path) {
    // A FIFO or a device would block the readers or never end.
    const QFileInfo info(pdf_path);
    if (!info.exists())
        throw base::FileNotFoundError(unreadable(QStringLiteral("file inesistente"), pdf_path));
    if (!info.isFile()) refuse(QStringLiteral("non è un file regolare"), pdf_path);
    if (QFile file(pdf_path); !file.open(QIODevice::ReadOnly))
        throw base::OSError(unreadable(QStringLiteral("file non leggibile"), pdf_path));
    int pages = 0;
    try {
        pages = open_pdf_document(pdf_path)->pageCount();
    } catch (const base::RuntimeError &error) {  // a file the renderer cannot take
        throw base::ValueError(error.message());
    }
    if (pages == 0) refuse(QStringLiteral("nessuna pagina"), pdf_path);
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    try {
        pdf.processFile(QFile::encodeName(pdf_path).constData());
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            for (QPDFObjectHandle &stream : _iter_content_streams(page.getObjectHandle()))
                if (stream.isStream()) check_drawing_stream(pdf, stream, pdf_path);
        }
        // Forms are drawing instructions too, which the page walkers read.
        for (QPDFObjectHandle &object : pdf.getAllObjects()) {
            if (!object.isStream()) continue;
            QPDFObjectHandle subtype = object.getDict().getKey("/Subtype");
            if (subtype.isName() && subtype.getName() == "/Form") check_drawing_stream(pdf, object, pdf_path);
        }
    } catch (const base::Error &) {
        throw;
    } catch (const QPDFExc &error) {
        if (error.getErrorCode() == qpdf_e_password) refuse(QStringLiteral("protetto da password"), pdf_path);
        refuse(damage(error.what()), pdf_path);
    } catch (const std::exception &error) {
        refuse(damage(error.what()), pdf_path);
    }
}

bool _is_other_kind_of_file(const QString &path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    return !file.read(1024).contains("%PDF-");
}

}  // namespace core::documents::writers
