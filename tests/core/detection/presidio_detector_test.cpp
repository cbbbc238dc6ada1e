/*
 * Builds PresidioDetector objects around fakes and checks how languages are loaded, which findings
 * are kept and which offsets come out. A test writes the working languages to QSettings, creates
 * model folders on disk, fills Environment with fake pipelines, and then constructs a detector
 * from the callbacks of Environment::services(). The order matters, because the constructor reads
 * the settings and folders and loads the pipelines. The pipelines are held by shared pointer, so a
 * test can still switch a loaded one to failing, but replacing it in the map needs a new detector.
 * What the callbacks record flows back through Environment, and log output through LogCapture.
 */
#include "core/detection/presidio_detector.h"
#include "core/detection/presidio_detector_internal.h"

#include "../../analyzer/fake_pipeline.h"
#include "../documents/readers/qstring_printer.h"
#include "../process_state.h"
#include "base/errors.h"
#include "core/detection/hf_recognizer.h"
#include "core/models/models_manager.h"
#include "expect_error.h"
#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using analyzer::testing::FakePipeline;
using core::detection::DetectedEntity;
using core::detection::DetectorServices;
using core::detection::PresidioDetector;
using detectors_testing::LogCapture;

constexpr char kLogger[] = "core.detectors.presidio_detector";

// An empty config.cfg is enough for a folder to count as an installed model here, because the
// pipeline itself comes from Environment and not from the folder. Opening for writing creates the
// file, and the temporary QFile closes it at the end of the statement.
void install_model(const QString &name) {
    const QString folder = QDir(core::models::user_models_dir()).filePath(name);
    QDir().mkpath(folder);
    QFile(QDir(folder).filePath("config.cfg")).open(QIODevice::WriteOnly);
}

// Pipelines by model folder name; a name outside the map fails to load.
struct Environment {
    std::map<QString, std::shared_ptr<FakePipeline>> pipelines;
    // Overwritten on each call, so it holds the codes of the latest detector built with these
    // services.
    QStringList pattern_languages;  // what recognizers_for_languages was asked for
    // Text, entity type and reason of each dropped finding, in the order the detector reported
    // them.
    std::vector<std::tuple<QString, QString, QString>> exclusions;
    bool exclusion_log_broken = false;

    // The callbacks capture this, so the Environment must stay at its address and outlive any
    // detector built from them. The fixtures satisfy that: env sits in the base class and is
    // destroyed after a detector held by a derived fixture or by a test body.
    DetectorServices services() {
        DetectorServices s;
        s.load_pipeline =
            [this](const QString &path) -> std::shared_ptr<const analyzer::NerPipeline> {
            // The detector passes a whole path; its last component is the key, so
            // ".../it_core_news_lg" finds the entry "it_core_news_lg".
            const auto found = pipelines.find(QFileInfo(path).fileName());
            if (found == pipelines.end())
                throw base::OSError(QStringLiteral("[E050] broken model"));
            return found->second;
        };
        s.recognizers_for_languages = [this](const QStringList &codes) {
            pattern_languages = codes;
            core::detection::PatternRecognizers recognizers;
            for (const QString &code : codes) {
                analyzer::PatternRecognizerOptions options;
                options.name = "Code_" + code;
                options.supported_entity = "CODE";
                options.supported_language = code;
                // Two strengths on purpose: "C" plus one digit scores 0.9, while the word "Zeta"
                // scores 0.6, which leaves room for the context word "codice" to lift it. The
                // fixture's NER pipeline knows "Zeta" too, which gives two findings on one span.
                options.patterns = {analyzer::Pattern("code", "\\bC\\d\\b", 0.9),
                                    analyzer::Pattern("weak", "\\bZeta\\b", 0.6)};
                options.context = {"codice"};
                recognizers.push_back(std::make_shared<analyzer::PatternRecognizer>(options));
            }
            return recognizers;
        };
        // This builds the program's own recognizer class rather than a fake, so the test for the
        // "trf" variant sees the real failure message.
        s.make_transformer_recognizer = [](const QString &code) {
            core::detection::HuggingFaceRecognizerOptions options;
            options.supported_language = code;
            return std::make_shared<core::detection::HuggingFaceRecognizer>(options);
        };
        s.log_exclusion = [this](const QString &text, const QString &type, const QString &reason) {
            // Throws before recording, so exclusions stays empty while the log is broken.
            if (exclusion_log_broken)
                throw base::OSError(QStringLiteral("[Errno 13] Permission denied"));
            exclusions.emplace_back(text, type, reason);
        };
        return s;
    }
};

class Detector : public test_support::ProcessStateTest {
protected:
    static void set_working(const QStringList &codes) {
        // Takes effect for detectors constructed afterwards; one that already exists keeps the
        // languages it loaded.
        QSettings().setValue("languages/working", codes);
    }
    Environment env;
};

// Gives "name/language" in registry order, so one list comparison covers both the selection and
// the order.
QStringList names(const analyzer::RecognizerRegistry &registry) {
    QStringList result;
    for (const auto &r : registry.recognizers())
        result << r->name() + "/" + r->supported_language();
    return result;
}

// "de" is a working language without a model folder. It is skipped without a log line, which is
// why exactly two INFO lines are expected for three codes.
TEST_F(Detector, LoadsTheInstalledWorkingLanguagesInOrder) {
    set_working({"en", "de", "it"});
    install_model("en_core_web_lg");
    install_model("it_core_news_lg");
    env.pipelines = {{"en_core_web_lg", std::make_shared<FakePipeline>()},
                     {"it_core_news_lg", std::make_shared<FakePipeline>()}};
    LogCapture log(kLogger);
    PresidioDetector detector(env.services());
    EXPECT_EQ(detector.supported_languages(), QStringList({"en", "it"}));
    EXPECT_EQ(log.lines(), QStringList({"INFO  core.detectors.presidio_detector  Lingua 'en': "
                                        "spaCy=en_core_web_lg, variante=lg",
                                        "INFO  core.detectors.presidio_detector  Lingua 'it': "
                                        "spaCy=it_core_news_lg, variante=lg"}));
    // Pattern recognizers are requested for the languages that loaded, not for all the working
    // ones: "de" is absent.
    EXPECT_EQ(env.pattern_languages, QStringList({"en", "it"}));
    // Predefined recognizers (the NER ones last), then the pattern recognizers language by
    // language.
    const QStringList registry = names(detector.engine().registry());
    // Comparing just the last four entries keeps the test independent of how many predefined
    // recognizers come before them.
    EXPECT_EQ(
        registry.mid(registry.size() - 4),
        QStringList({"SpacyRecognizer/en", "SpacyRecognizer/it", "Code_en/en", "Code_it/it"}));
    // No text has been examined yet, so this is the initial value. It is "it" although "en" was
    // loaded first.
    EXPECT_EQ(detector.get_detected_language(), "it");
    EXPECT_EQ(detector.get_override_language(), std::nullopt);
}

// Both folders exist, but "en" has no entry in the map, so its load throws. The exception must end
// as a warning that carries its message, and loading must go on with "it".
TEST_F(Detector, AModelThatFailsToLoadCostsOnlyItsLanguage) {
    set_working({"en", "it"});
    install_model("en_core_web_lg");
    install_model("it_core_news_lg");
    env.pipelines = {{"it_core_news_lg", std::make_shared<FakePipeline>()}};
    LogCapture log(kLogger);
    PresidioDetector detector(env.services());
    EXPECT_EQ(detector.supported_languages(), QStringList({"it"}));
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(
        log.lines()[0],
        QStringLiteral("WARNING  core.detectors.presidio_detector  Modello 'en_core_web_lg' "
                       "non caricabile per lingua 'en': [E050] broken model. Se è un modello "
                       "Transformer (_trf), verificare che spacy-transformers sia installato."));
}

// Three working lists that yield no installed model: one language, none at all, and another
// language. Without the Italian model the constructor throws; once that model is there it is
// loaded even though no list names it.
TEST_F(Detector, FallsBackToItalianAndFailsWhenNothingIsInstalled) {
    env.pipelines = {{"it_core_news_lg", std::make_shared<FakePipeline>()}};
    for (const QStringList &working : {QStringList{"de"}, QStringList{}, QStringList{"pt"}}) {
        // Called again in each round because the previous one installed the Italian model, and the
        // throw expected next needs a state without it. The pipeline map lives in env and is
        // filled once, before the loop.
        SetUp();
        set_working(working);
        // EXPECT_THROW checks just the type. The inner handler compares the message and then
        // rethrows, so that the macro still sees the exception.
        EXPECT_THROW(
            try { PresidioDetector{env.services()}; } catch (const base::RuntimeError &e) {
                EXPECT_EQ(
                    e.message(),
                    QStringLiteral("Modelli linguistici non trovati. Riavvia l'app per "
                                   "scaricarli con la configurazione iniziale (menu Strumenti → "
                                   "Esegui configurazione...), o reinstalla l'app."));
                throw;
            },
            base::RuntimeError);
        install_model("it_core_news_lg");
        LogCapture log(kLogger);
        PresidioDetector detector(env.services());
        EXPECT_EQ(detector.supported_languages(), QStringList({"it"}));
        // The fallback is silent, unlike the normal path, which logs one INFO line per loaded
        // language.
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

// The variant asks for an extra transformer recognizer on top of the spaCy model. When that one
// cannot be set up, the language must still load with "it_core_news_lg", and the registry must
// hold no half-made recognizer.
TEST_F(Detector, ATransformerVariantWithoutItsRuntimeLogsAndIsLeftOut) {
    set_working({"it"});
    QSettings().setValue("models/it/variant", "trf");
    install_model("it_core_news_lg");
    env.pipelines = {{"it_core_news_lg", std::make_shared<FakePipeline>()}};
    LogCapture log(kLogger);
    PresidioDetector detector(env.services());
    EXPECT_EQ(detector.supported_languages(), QStringList({"it"}));
    EXPECT_TRUE(
        log.lines().contains("ERROR  core.detectors.presidio_detector  Impossibile inizializzare "
                             "HuggingFaceRecognizer per 'it': No module named 'transformers'"));
    EXPECT_FALSE(names(detector.engine().registry()).contains("HuggingFaceRecognizer_it/it"));
}

// Italian is loaded before English, and the tests rely on that order: it decides ties in language
// detection and appears as "it, en" in the error messages. The member initializers below run
// before SetUp, so both pipelines exist when the map is filled.
class Detection : public Detector {
protected:
    void SetUp() override {
        // Must come first: the base prepares the process state, and the settings and models
        // written below have to land in it.
        Detector::SetUp();
        set_working({"it", "en"});
        install_model("it_core_news_lg");
        install_model("en_core_web_lg");
        env.pipelines = {{"it_core_news_lg", italian}, {"en_core_web_lg", english}};
        detector = std::make_unique<PresidioDetector>(env.services());
    }
    // Analyses as Italian. The default types are the one the NER fake yields and the one the fake
    // patterns yield; an empty list makes the detector choose its own.
    std::vector<DetectedEntity> detect(const QString &text,
                                       QStringList entities = {"PERSON", "CODE"}) {
        core::detection::DetectOptions options;
        options.entities = entities;
        return detector->detect(text, "it", options);
    }
    // Each text serves a case: "Al" and " Al " are too short, "Bianchi\nVerdi" spans lines,
    // "NeriLupo" matches once a no-break space is dropped, and "Zeta" collides with a pattern. The
    // label PER comes out of the detector as PERSON.
    std::shared_ptr<FakePipeline> italian = std::make_shared<FakePipeline>(
        std::vector<std::pair<QString, QString>>{{"Al", "PER"},
                                                 {"Rossi", "PER"},
                                                 {"Bianchi\nVerdi", "PER"},
                                                 {"Mario", "PER"},
                                                 {"Codice Fiscale", "PER"},
                                                 {"NeriLupo", "PER"},
                                                 {" Al ", "PER"},
                                                 {"Zeta", "PER"}});
    std::shared_ptr<FakePipeline> english = std::make_shared<FakePipeline>();
    std::unique_ptr<PresidioDetector> detector;
};

TEST_F(Detection, AnUnloadedLanguageIsRefusedWithTheAvailableOnes) {
    EXPECT_EQ(test_support::error_message<base::RuntimeError>(
                  [&] { detector->detect("Mario Rossi", "fr"); }),
              QStringLiteral("Lingua 'fr' non disponibile: scarica il modello "
                             "corrispondente. Lingue NER disponibili: it, en."));
    // The language is checked before any analysis, so the refused call must not have reached a
    // pipeline.
    EXPECT_EQ(italian->calls, 0);
    EXPECT_TRUE(detector->detect("", "it").empty());
}

// The pipeline's memory failure has to surface as base::RuntimeError, with the length of the text
// in the message: "Mario Rossi" is 5 + 1 + 5 = 11 characters.
TEST_F(Detection, RunningOutOfMemoryIsAnErrorOfTheProgramsOwnKind) {
    italian->out_of_memory = true;
    EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] { detect("Mario Rossi"); }),
              QStringLiteral("Memoria insufficiente per analizzare un testo di "
                             "11 caratteri: dividerlo in parti più piccole."));
}

// Expects two survivors out of many candidates. "1Rossi" passes since a digit before the name is
// not a letter, whereas the "è" of "èMario" is one. "Bianchi\nVerdi" and "Codice Fiscale" are
// dropped too, but without an entry in the exclusion log.
TEST_F(Detection, FiltersDropShortMultilineAndPartialFindingsAndLogTheirReasons) {
    const QString text = QStringLiteral(
        "Al e  C1, Bianchi\nVerdi; Rossini, xRossix, èMario, 1Rossi. "
        "Codice Fiscale");
    const auto found = detect(text);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], DetectedEntity("CODE", 6, 8, "C1", 0.9));  // short but not a NER type
    EXPECT_EQ(found[1].text(), "Rossi");
    EXPECT_EQ(found[1].start(), 52);
    using Line = std::tuple<QString, QString, QString>;
    const QString before = QStringLiteral("Entità è sub-stringa (carattere precedente alfabetico)");
    const QString after = QStringLiteral("Entità è sub-stringa (carattere successivo alfabetico)");
    // The order follows the text. "Rossini" fails on the letter after the name. "xRossix" has
    // letters on both sides yet logs just the preceding one, so that side is tested first and one
    // reason is given per finding.
    EXPECT_EQ(env.exclusions,
              (std::vector<Line>{{"Al", "PERSON", QStringLiteral("Entità troppo corta")},
                                 {"Rossi", "PERSON", after},
                                 {"Rossi", "PERSON", before},
                                 {"Mario", "PERSON", before}}));
}

TEST_F(Detection, OffsetsAndTextsAreThoseOfTheCallersText) {
    // The no-break space is dropped for the analysis but stays in the finding.
    const QString text = QStringLiteral("😀 Neri\u00A0Lupo, 😀 Rossi");
    const auto found = detect(text);
    ASSERT_EQ(found.size(), 2u);
    // Offsets count code points, not UTF-16 units: the emoji is one, the blank one, so "Neri"
    // starts at 2, where QString indexing would say 3. The pipeline knows "NeriLupo" without a
    // gap, so a match proves that the no-break space was removed before analysis.
    EXPECT_EQ(found[0], DetectedEntity("PERSON", 2, 11, QStringLiteral("Neri\u00A0Lupo"), 0.85));
    // With two emojis ahead, the QString index would be 17; in code points it is 15.
    EXPECT_EQ(found[1], DetectedEntity("PERSON", 15, 20, "Rossi", 0.85));
    // The length is measured without the blanks; the log shows them.
    EXPECT_EQ(detect(" Al ").size(), 0u);
    EXPECT_NE(std::find(env.exclusions.begin(), env.exclusions.end(),
                        std::make_tuple(QString(" Al "), QString("PERSON"),
                                        QStringLiteral("Entità troppo corta"))),
              env.exclusions.end());
}

// Three findings are dropped over the two calls ("Al", the "Rossi" in "Rossini", then "Al" again),
// so the log callback fails three times. The failure must neither stop detection nor be printed
// more than once.
TEST_F(Detection, AnUnwritableExclusionLogIsReportedOnceAndDetectionGoesOn) {
    env.exclusion_log_broken = true;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(detect("Al, Rossini").empty());
    EXPECT_TRUE(detect("Al").empty());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Errno 13] Permission denied"), std::string::npos);
    // First and last position are equal, so the message occurs exactly once. The check above is
    // needed as well, because both searches would also agree if nothing were found.
    EXPECT_EQ(err.find("Permission denied"), err.rfind("Permission denied"));
}

// Sorting is by start offset and then by falling score. "Zeta" at 12-16 is found by both sides:
// PERSON at 0.85 precedes CODE at 0.6, and both stay because their types differ.
TEST_F(Detection, FindingsComeInReadingOrderThenStrongestFirst) {
    const auto sorted = detect("C2 Rossi C1 Zeta");
    const std::vector<DetectedEntity> expected = {
        {"CODE", 0, 2, "C2", 0.9},     {"PERSON", 3, 8, "Rossi", 0.85},
        {"CODE", 9, 11, "C1", 0.9},    {"PERSON", 12, 16, "Zeta", 0.85},
        {"CODE", 12, 16, "Zeta", 0.6},
    };
    EXPECT_EQ(sorted, expected);
}

TEST_F(Detection, AnEmptyEntityListAsksForTheLanguagesDefaults) {
    const QStringList defaults = core::detection::_default_entities_for_language("it");
    EXPECT_EQ(defaults.mid(0, 3), QStringList({"PERSON", "LOCATION", "ORGANIZATION"}));
    EXPECT_TRUE(defaults.contains("IT_CODICE_FISCALE"));
    EXPECT_FALSE(defaults.contains("US_SSN"));
    // The pipeline knows "Mario" and "Rossi" as separate names, hence two findings.
    EXPECT_EQ(detect("Mario Rossi", {}).size(), 2u);
}

// Each loaded pipeline reads the start of the text and the one with the most entities wins. With
// no entity at all, or no working pipeline, the second argument is returned, even if that language
// is not loaded.
TEST_F(Detection, LanguageDetectionCountsEntitiesInTheFirst500Characters) {
    english = std::make_shared<FakePipeline>(
        std::vector<std::pair<QString, QString>>{{"London", "GPE"}, {"Paris", "GPE"}});
    env.pipelines["en_core_web_lg"] = english;
    // The fixture's detector still holds the old English pipeline, so a second one is built from
    // the changed map.
    PresidioDetector two(env.services());
    // Empty text returns the fallback without running a pipeline, and the result is still stored
    // as the detected language.
    EXPECT_EQ(two.detect_language("", "de"), "de");
    EXPECT_EQ(italian->calls, 0);
    EXPECT_EQ(two.get_detected_language(), "de");
    EXPECT_EQ(two.detect_language("   "), "it");
    // Italian finds one entity (Rossi) and English two (London, Paris).
    EXPECT_EQ(two.detect_language("Rossi London Paris"), "en");
    EXPECT_EQ(two.detect_language("Rossi Mario London Paris"), "it");  // a tie: loading order
    // The 500 letters fill the whole window, so the two cities after them are not counted and the
    // fallback applies.
    EXPECT_EQ(two.detect_language(QString(500, 'x') + " London Paris", "fr"), "fr");
    // The detector shares this object, so the switch works on the pipeline it already loaded.
    // Italian would have won by 2 to 1; failing, it is left out, and English wins with London
    // alone.
    italian->fail = true;
    EXPECT_EQ(two.detect_language("Rossi Mario London"), "en");
    english->fail = true;
    EXPECT_EQ(two.detect_language("Rossi Mario London", "es"), "es");
    EXPECT_EQ(two.get_detected_language(), "es");
}

// A null QString is a code like any other and is refused with empty quotes in the message;
// std::nullopt is what removes the override.
TEST_F(Detection, TheOverrideAcceptsOnlyLoadedLanguages) {
    detector->set_override_language(QStringLiteral("en"));
    for (const QString &code : {QStringLiteral("de"), QString()}) {
        EXPECT_EQ(test_support::error_message<base::ValueError>(
                      [&] { detector->set_override_language(code); }),
                  QStringLiteral("Language '%1' not supported. Available: it, en").arg(code));
    }
    // The two refused calls must leave the earlier override in place.
    EXPECT_EQ(detector->get_override_language(), QStringLiteral("en"));
    detector->set_override_language(std::nullopt);
    EXPECT_EQ(detector->get_override_language(), std::nullopt);
    detector->set_override_language(QStringLiteral("it"));
    detector->clear_override_language();
    EXPECT_EQ(detector->get_override_language(), std::nullopt);
}

TEST_F(Detection, NerAndPatternsEachReadTheirFormAndReportOffsetsOfTheCallersText) {
    // The NER model reads "Rossi / Bianchi" and "Mario Rossi" (capitals softened); the
    // pattern finds "C1" in "C1/C2" as written, and the context rule reads the words before a
    // match in the same coordinates although the NER form is longer.
    italian = std::make_shared<FakePipeline>(std::vector<std::pair<QString, QString>>{
        {"Bianchi", "PER"}, {"Mario Rossi", "PER"}});
    env.pipelines["it_core_news_lg"] = italian;
    // Needed because the detector made in SetUp keeps the pipeline it loaded then.
    detector = std::make_unique<PresidioDetector>(env.services());
    const QString text = QStringLiteral("a/b/c/d Rossi/Bianchi C1/C2 MARIO ROSSI codice Zeta "
                                        "e/f/g/h/i/j/k Zeta");
    QStringList found;
    for (const DetectedEntity &f : detect(text))
        found << QStringLiteral("%1 %2-%3 %4 %5")
                     .arg(f.entity_type())
                     .arg(f.start())
                     .arg(f.end())
                     .arg(f.text())
                     .arg(f.score());
    // The first "Zeta" follows "codice" and rises from 0.6 by 0.35 to 0.95. The second has seven
    // single letters in between and stays at 0.6. No PERSON appears for "Zeta" or for the first
    // "Rossi", since this pipeline knows neither on its own.
    EXPECT_EQ(found, (QStringList{"PERSON 14-21 Bianchi 0.85", "CODE 22-24 C1 0.9",
                                  "CODE 25-27 C2 0.9", "PERSON 28-39 MARIO ROSSI 0.85",
                                  "CODE 47-51 Zeta 0.95", "CODE 66-70 Zeta 0.6"}));
}

// Swaps the fake patterns for the program's pattern recognizers and adds French, while the NER
// side stays fake.
class DetectionWithTheProgramsRecognizers : public Detection {
protected:
    void SetUp() override {
        // The base builds a detector that is replaced below. It must run before the settings are
        // written, because it sets the working languages to two.
        Detection::SetUp();
        set_working({"it", "en", "fr"});
        install_model("fr_core_news_lg");
        env.pipelines["fr_core_news_lg"] = std::make_shared<FakePipeline>();
        DetectorServices services = env.services();
        // Just this callback is exchanged; the others still point into env, so env.pipelines goes
        // on deciding what loads.
        services.recognizers_for_languages = core::detection::recognizers_for_languages;
        detector = std::make_unique<PresidioDetector>(services);
    }
    // The texts of the findings of one type.
    QStringList found(const QString &text, const QString &type,
                      const QString &language = QStringLiteral("it")) {
        QStringList texts;
        // No options are passed, so the types searched are the language's defaults. Findings of
        // other types are ignored.
        for (const DetectedEntity &f : detector->detect(text, language))
            if (f.entity_type() == type) texts << f.text();
        return texts;
    }
};

TEST_F(DetectionWithTheProgramsRecognizers, SlashesAndInvisibleCharactersDoNotCutIdentifiers) {
    struct Case {
        QString text;
        QString type;
        QString expected;
    };
    const Case cases[] = {
        {"Nata il 14/03/1979.", "DATE_TIME", "14/03/1979"},
        {"Profilo: https://www.linkedin.com/in/giovanna-ferraresi-79 grazie", "URL",
         "https://www.linkedin.com/in/giovanna-ferraresi-79"},
        // A soft hyphen and a zero-width space inside the identifiers stay inside the finding.
        {QStringLiteral("IBAN IT60X05428\u00AD11101000000123456 ok"), "IBAN_CODE",
         QStringLiteral("IT60X05428\u00AD11101000000123456")},
        {QStringLiteral("scrivere a mario.ros\u200Bsi@azienda.it oggi"), "EMAIL_ADDRESS",
         QStringLiteral("mario.ros\u200Bsi@azienda.it")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Comparing with a one-element list also rules out an identifier that is reported in
        // pieces or twice.
        EXPECT_EQ(found(c.text, c.type), QStringList{c.expected});
    }
}

// The finding must contain the line break as the caller wrote it. The same digits with a second
// break give nothing.
TEST_F(DetectionWithTheProgramsRecognizers, ValidatedIdentifiersMaySpanOneLineBreak) {
    EXPECT_EQ(found("IBAN FR76\n3000 4012 3400 0123 4567 862 pour le solde", "FR_IBAN", "fr"),
              QStringList{"FR76\n3000 4012 3400 0123 4567 862"});
    // Two line breaks are no longer one wrapped identifier.
    EXPECT_TRUE(
        found("IBAN FR76\n3000\n4012 3400 0123 4567 862 pour le solde", "FR_IBAN", "fr")
            .isEmpty());
    // NER spans keep the filter (the fixture's model finds "Bianchi\nVerdi").
    EXPECT_TRUE(found("Bianchi\nVerdi", "PERSON").isEmpty());
}

}  // namespace
