#pragma once

// What the main window calls below the user interface, and the updater's installer hand-off,
// bound to the program's own functions by defaults(). Tests replace single entries with fakes,
// so the whole window runs offscreen without models, OCR or file formats that a test is not
// about, and without ending the test program.

#include "core/anonymization/session.h"
#include "core/detection/entity_detector.h"
#include "core/documents/readers/document_models.h"
#include "core/documents/writers/pdf_writer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

struct MainWindowServices {
    std::function<bool(const QString &path)> is_supported;
    // Both may run on a worker thread.
    std::function<core::documents::readers::LoadedDocument(const QString &path)> load_document;
    std::function<QString(const QString &path)> read_document;
    // The process-wide detector; building it the first time loads the NER pipelines.
    std::function<std::shared_ptr<core::detection::EntityDetector>()> detector;
    // Rebuilds the process-wide detector for the stored languages and models and returns it.
    std::function<std::shared_ptr<core::detection::EntityDetector>()> reload_detector;
    std::function<QByteArray()> session_key;
    std::function<void(const core::anonymization::Session &session, const QString &path)>
        export_to_csv;
    std::function<void(const core::anonymization::Session &session, const QString &path)>
        export_to_json;

    // The preserved-format writers (core::document_writers), on the GUI thread.
    std::function<core::documents::writers::PreservedPdfWriteResult(
        const QString &source_pdf_path, const core::documents::readers::AnonymizedDocument &,
        const QString &output_path, const std::vector<core::anonymization::Mapping> &mappings,
        const QString &strategy)>
        write_pdf;
    std::function<QString(const core::documents::readers::AnonymizedDocument &,
                          const QString &output_path)>
        write_docx;

    // Why a downloaded installer must not run (its signature does not verify); none when it may.
    std::function<std::optional<QString>(const QString &installer_path)> verify_installer;
    // Starts a verified installer and ends the program; returns when the start failed.
    std::function<void(const QString &installer_path)> run_installer;

    static MainWindowServices defaults();
};

}  // namespace ui
