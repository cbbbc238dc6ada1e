#include "core/detection/presidio_detector.h"
#include "core/detection/presidio_detector_internal.h"

#include "core/detection/hf_recognizer.h"
#include "core/utils/filters_logger.h"

// The program's own collaborators and the shared instance, apart from the detector's logic so
// that a detector built with other services links without them.

namespace core::detection {

namespace {

std::shared_ptr<PresidioDetector> &shared_instance() {
    static std::shared_ptr<PresidioDetector> detector;
    return detector;
}

}  // namespace

DetectorServices DetectorServices::defaults() {
    DetectorServices services;
    // A program without Python has no installed model packages: a path equal to a package
    // name can only be loaded the way spaCy's loader would, from the text itself.
    services.load_pipeline = analyzer::load_spacy_pipeline;
    services.recognizers_for_languages = core::detection::recognizers_for_languages;
    services.make_transformer_recognizer = [](const QString &language_code) {
        HuggingFaceRecognizerOptions options;
        options.supported_language = language_code;
        return std::make_shared<HuggingFaceRecognizer>(options);
    };
    services.log_exclusion = [](const QString &text, const QString &type, const QString &reason) {
        core::utils::log_exclusion(text, type, reason);
    };
    return services;
}

DetectorServices &PresidioDetector::default_services() {
    static DetectorServices services = DetectorServices::defaults();
    return services;
}

std::shared_ptr<PresidioDetector> PresidioDetector::instance() {
    auto &detector = shared_instance();
    if (!detector) detector = std::make_shared<PresidioDetector>(default_services());
    return detector;
}

void PresidioDetector::reload() {
    shared_instance() = std::make_shared<PresidioDetector>(default_services());
}

void _reset_shared_detector() { shared_instance().reset(); }

}  // namespace core::detection
