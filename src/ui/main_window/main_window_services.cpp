#include "ui/main_window/main_window_services.h"

#include "core/detectors/presidio_detector.h"
#include "core/document_readers/reader_factory.h"
#include "core/document_writers/docx_writer.h"
#include "core/export_manager.h"
#include "core/session_key.h"
#include "ui/updater/download_update.h"

namespace ui {

MainWindowServices MainWindowServices::defaults() {
    namespace readers = core::document_readers;
    MainWindowServices services;
    services.is_supported = &readers::is_supported;
    services.load_document = &readers::load_document;
    services.read_document = &readers::read_document;
    services.detector = []() -> std::shared_ptr<core::detectors::EntityDetector> {
        return core::detectors::PresidioDetector::instance();
    };
    services.reload_detector = []() -> std::shared_ptr<core::detectors::EntityDetector> {
        core::detectors::PresidioDetector::reload();
        return core::detectors::PresidioDetector::instance();
    };
    services.session_key = &core::get_or_create_session_key;
    services.export_to_csv = &core::ExportManager::export_to_csv;
    services.export_to_json = &core::ExportManager::export_to_json;
    services.write_pdf = &core::document_writers::write_anonymized_pdf;
    services.write_docx = &core::document_writers::write_anonymized_docx;
    services.verify_installer = &updater::verify_installer;
    services.run_installer = &updater::run_installer_and_exit;
    return services;
}

}  // namespace ui
