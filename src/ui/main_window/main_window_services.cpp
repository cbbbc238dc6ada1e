/*
 * Binds each entry of MainWindowServices to the program's own function, so the window can call
 * readers, writers, detector and installer without naming them.
 */
#include "ui/main_window/main_window_services.h"

#include "core/anonymization/session_key.h"
#include "core/detection/presidio_detector.h"
#include "core/documents/readers/reader_factory.h"
#include "core/documents/writers/docx_writer.h"
#include "core/mapping_transfer/export_manager.h"
#include "ui/updater/download_update.h"

namespace ui {

MainWindowServices MainWindowServices::defaults() {
    namespace readers = core::documents::readers;
    MainWindowServices services;
    services.is_supported = &readers::is_supported;
    services.load_document = &readers::load_document;
    services.read_document = &readers::read_document;
    // The lambda fetches the instance when it is called, so defaults() itself builds no detector.
    // The explicit return type converts the pointer to the EntityDetector interface that the entry
    // expects.
    services.detector = []() -> std::shared_ptr<core::detection::EntityDetector> {
        return core::detection::PresidioDetector::instance();
    };
    services.reload_detector = []() -> std::shared_ptr<core::detection::EntityDetector> {
        // The reload must come first, so that the instance fetched next is the one it leaves in
        // place.
        core::detection::PresidioDetector::reload();
        return core::detection::PresidioDetector::instance();
    };
    services.session_key = &core::anonymization::get_or_create_session_key;
    services.export_to_csv = &core::mapping_transfer::ExportManager::export_to_csv;
    services.export_to_json = &core::mapping_transfer::ExportManager::export_to_json;
    services.write_pdf = &core::documents::writers::write_anonymized_pdf;
    services.write_docx = &core::documents::writers::write_anonymized_docx;
    services.verify_installer = &updater::verify_installer;
    services.run_installer = &updater::run_installer_and_exit;
    return services;
}

}  // namespace ui
