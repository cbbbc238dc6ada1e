/*
 * Checks how anonymizing a loaded document treats its plain, Markdown and HTML forms. Each test
 * builds a LoadedDocument, runs anonymize_loaded_document with an Anonymizer on a fake detector,
 * and compares the forms that come back. Plain text changes where the detector reports findings,
 * while the rich forms are rewritten from the mappings held by the session. That session is the
 * shared state: tests register aliases in it before the call, and read them back or hand it to a
 * DeAnonymizer afterwards. The last test calls the replacement helper directly.
 */
#include "core/anonymization/document_outputs.h"
#include "core/anonymization/document_outputs_internal.h"

#include "core/anonymization/deanonymizer.h"

#include "base/text.h"
#include "fake_entity_detector.h"

#include <gtest/gtest.h>

namespace core {
namespace {

using anonymization::AliasProvider;
using anonymization::AliasStyle;
using detection::DetectedEntity;
using documents::readers::LoadedDocument;
using documents::readers::OutputMode;
using documents::readers::OutputModes;
using testing::FakeEntityDetector;

// Builds the finding for the first place where `part` stands in `text`; `part` must occur there,
// since a failed indexOf is not checked. Offsets in a DetectedEntity count code points, whereas
// QString counts UTF-16 units. In "😀 Mario Rossi e Mario" the name is at index 3, because the
// emoji takes two units, but it starts at code point 2 and, being 11 long, ends at 13.
DetectedEntity finding(const QString &text, const QString &part, const QString &type) {
    const qsizetype start = base::text::utf16_to_cp(text, text.indexOf(part));
    return DetectedEntity(type, start, start + base::text::cp_length(part), part, 0.85);
}

// Pairs one session with an anonymizer whose detector gives the same findings whatever text it
// gets, so their offsets have to fit the plain text of the document under test.
struct Fixture {
    explicit Fixture(std::vector<DetectedEntity> findings = {})
        : session(std::make_shared<anonymization::Session>()),
          anonymizer(session, std::make_shared<AliasProvider>(AliasStyle::PLACEHOLDER),
                     std::make_shared<FakeEntityDetector>(std::move(findings))) {}

    // Declared before `anonymizer` because members are initialized in declaration order and the
    // anonymizer's constructor takes this pointer. Tests keep using it to register mappings or
    // look up aliases.
    std::shared_ptr<anonymization::Session> session;
    anonymization::Anonymizer anonymizer;
};

TEST(DocumentOutputsTest, DocumentWithoutRichFormsKeepsThemEmpty) {
    const QString plain = QStringLiteral("Mario");
    Fixture f({finding(plain, "Mario", "PERSON")});
    // Both rich forms are empty and the flag before the warnings is false, so PLAIN is the one
    // output left. The two warnings must come through unchanged and in order.
    const LoadedDocument loaded(plain, "", "", "txt", "/tmp/a.txt", false, {"w1", "w2"});
    // The function is found without its namespace through argument-dependent lookup, as
    // f.anonymizer has a type from core::anonymization.
    auto result = anonymize_loaded_document(loaded, f.anonymizer);
    EXPECT_EQ(result.plain_text, QStringLiteral("[PERSONA_1]"));
    EXPECT_EQ(result.markdown_text, QString());
    EXPECT_EQ(result.rich_text_html, QString());
    EXPECT_EQ(result.preserved_output_path, std::nullopt);
    EXPECT_EQ(result.available_outputs, OutputModes{OutputMode::PLAIN});
    EXPECT_EQ(result.warnings, (QStringList{"w1", "w2"}));
}

TEST(DocumentOutputsTest, NothingFoundKeepsEveryFormAsLoaded) {
    Fixture f;
    // The bare "&" in Markdown and the "&amp;" in HTML would show any needless unescaping or
    // re-escaping when there is nothing to replace. The flag is true here, and PRESERVED joins the
    // outputs.
    const LoadedDocument loaded("Mario", "**Mario** &", "<b>Mario</b> &amp;", "docx", "/x.docx",
                                true);
    const auto result = anonymize_loaded_document(loaded, f.anonymizer);
    EXPECT_EQ(result.markdown_text, loaded.markdown_text);
    EXPECT_EQ(result.rich_text_html, loaded.rich_text_html);
    EXPECT_EQ(result.available_outputs,
              (OutputModes{OutputMode::PLAIN, OutputMode::MARKDOWN, OutputMode::PRESERVED}));
}

// The mapping road: every mapping of the session, longest original first, also inside longer
// words and also for pairs of earlier documents or of types no longer enabled.
TEST(DocumentOutputsTest, RichFormsTakeEverySessionMapping) {
    // The leading emoji makes code point and UTF-16 offsets differ, so a mix-up of the two would
    // cut the plain text in the wrong place.
    const QString plain = QString::fromUtf8("😀 Mario Rossi e Mario");
    Fixture f({finding(plain, "Mario Rossi", "PERSON")});
    // These two pairs come from no finding: one has a type that the options below leave out, the
    // other stands for an earlier forced replacement. Both must still reach the rich forms.
    f.session->register_("LOCATION", "Roma", "[LUOGO_9]");
    f.session->register_("FORCED", "mario", "[FORCED_9]");
    const LoadedDocument loaded(plain, QString::fromUtf8("# Mario Rossi, Mario, Romano, mario"),
                                "<p>Mario Rossi da Roma</p>", "docx", "/x.docx", true);
    const auto result = anonymize_loaded_document(loaded, f.anonymizer,
                                                  {.enabled_entity_types = QStringList{"PERSON"}});
    // The second "Mario" stays because the finding covers only the full name at the start.
    EXPECT_EQ(result.plain_text, QString::fromUtf8("😀 [PERSONA_1] e Mario"));
    // "Mario" alone is no original in the session and stays, and matching is case-sensitive, so
    // only the lower-case "mario" takes the FORCED alias. "Romano" becomes "[LUOGO_9]no" because
    // matches need no word boundary.
    EXPECT_EQ(result.markdown_text,
              QStringLiteral("# [PERSONA_1], Mario, [LUOGO_9]no, [FORCED_9]"));
    EXPECT_EQ(result.rich_text_html, QStringLiteral("<p>[PERSONA_1] da [LUOGO_9]</p>"));
}

TEST(DocumentOutputsTest, ExcludedOriginalsAndCategoriesStayInRichForms) {
    Fixture f;
    f.session->register_("PERSON", "Mario", "A1");
    f.session->register_("LOCATION", "Roma", "B1");
    f.session->register_("ORGANIZATION", "Acme", "C1");
    // Each original is held back by a different option: "Mario" by excluded_mappings, "Roma" by
    // permanent_exclusions and "Acme" through its category. If one option were ignored, exactly
    // its word would change.
    const LoadedDocument loaded("", "Mario Roma Acme", "Mario Roma Acme", "docx", "/x", true);
    const auto result = anonymize_loaded_document(loaded, f.anonymizer,
                                                  {.excluded_mappings = {"Mario"},
                                                   .excluded_categories = {"ORGANIZATION"},
                                                   .permanent_exclusions = {"Roma"}});
    EXPECT_EQ(result.markdown_text, QStringLiteral("Mario Roma Acme"));
    EXPECT_EQ(result.rich_text_html, QStringLiteral("Mario Roma Acme"));
}

// HTML writes "&" as "&amp;" and "'" as "&#39;" or "&#x27;": the original is found there as
// well, and an alias with markup characters goes in escaped. Markdown keeps plain replacement.
TEST(DocumentOutputsTest, HtmlFormMatchesCharacterReferencesAndEscapesAliases) {
    Fixture f;
    f.session->register_("ORGANIZATION", "Rossi & Figli", "<A&B>");
    f.session->register_("PERSON", "D'Amico", "O'Neil");
    const LoadedDocument loaded(
        "", "Rossi & Figli, Rossi &amp; Figli, D'Amico",
        "<p>Rossi &amp; Figli, Rossi & Figli, D&#39;Amico, D&#x27;Amico, D&apos;Amico</p>", "docx",
        "/x", true);
    const auto result = anonymize_loaded_document(loaded, f.anonymizer);
    // In Markdown "&amp;" is ordinary text, so the second spelling does not match the original and
    // stays, and the alias "<A&B>" goes in unescaped.
    EXPECT_EQ(result.markdown_text, QStringLiteral("<A&B>, Rossi &amp; Figli, O'Neil"));
    // All spellings of an original lead to the same escaped alias, so the apostrophe comes out as
    // "&#x27;" whichever reference the source used.
    EXPECT_EQ(result.rich_text_html,
              QStringLiteral("<p>&lt;A&amp;B&gt;, &lt;A&amp;B&gt;, O&#x27;Neil, O&#x27;Neil, "
                             "O&#x27;Neil</p>"));
}

// An original written with formatting inside it ("<b>Mario</b> Rossi", as a DOCX run break
// gives it) does not show in the HTML form; its formatting stays.
TEST(DocumentOutputsTest, HtmlFormReplacesAnOriginalThatFormattingSplits) {
    const QString plain = QStringLiteral("Firma: Mario Rossi, Milano");
    Fixture f({finding(plain, "Mario Rossi", "PERSON")});
    // The original is spread over four pieces of text: "Mario", a space, "Ro" and "ssi". The alias
    // goes where the first piece was and the others are emptied, which leaves "<i></i>" behind and
    // keeps the tags balanced.
    const LoadedDocument loaded(
        plain, "", "<p>Firma: <b>Mario</b> <i>Ro</i>ssi, Milano</p>", "docx", "/x", true);
    const auto result = anonymize_loaded_document(loaded, f.anonymizer);
    // The alias is read from the session, so the check does not depend on how placeholders are
    // numbered; value() throws if the run registered no such pair.
    const QString alias = f.session->get_alias("PERSON", "Mario Rossi").value();
    EXPECT_EQ(result.rich_text_html,
              QStringLiteral("<p>Firma: <b>") + alias + QStringLiteral("</b><i></i>, Milano</p>"));
}

// An alias put in for a longer original is never rewritten by a shorter original it holds, so
// the rich forms say what the plain text says.
TEST(DocumentOutputsTest, InsertedAliasesAreNotReplacedAgain) {
    const QString plain = QStringLiteral("Bianchi e Rossi");
    Fixture f({finding(plain, "Bianchi", "PERSON"), finding(plain, "Rossi", "PERSON")});
    // One alias equals another original on purpose. Replacing pair after pair over the whole text
    // would turn "Bianchi e Rossi" into "Rossi e Rossi" and then "Neri e Neri"; the right result
    // is "Rossi e Neri". Registering before the run also makes the findings take these aliases
    // instead of new placeholders.
    f.session->register_("PERSON", "Rossi", "Neri");
    f.session->register_("PERSON", "Bianchi", "Rossi");
    const LoadedDocument loaded(plain, plain, "<p>" + plain + "</p>", "docx", "/x", true);
    const auto result = anonymize_loaded_document(loaded, f.anonymizer);
    EXPECT_EQ(result.plain_text, QStringLiteral("Rossi e Neri"));
    EXPECT_EQ(result.markdown_text, QStringLiteral("Rossi e Neri"));
    EXPECT_EQ(result.rich_text_html, QStringLiteral("<p>Rossi e Neri</p>"));
}

// What the session took out of each form, de-anonymization puts back, also in HTML where the
// originals are written with character references.
TEST(DocumentOutputsTest, DeAnonymizationPutsEveryFormBack) {
    const QString plain = QString::fromUtf8("😀 Rossi & Figli, Via Po 3, scrive a D'Amico.");
    Fixture f({finding(plain, "Rossi & Figli", "ORGANIZATION"),
               finding(plain, "Via Po 3", "IT_ADDRESS"), finding(plain, "D'Amico", "PERSON")});
    // The HTML form spells its characters as "&amp;" and "&#x27;", and the round trip below has to
    // give back those same spellings, not just the same visible text.
    const LoadedDocument loaded(
        plain, QString::fromUtf8("**Rossi & Figli**, Via Po 3, scrive a *D'Amico*."),
        QString::fromUtf8("<p><b>Rossi &amp; Figli</b>, Via Po 3, scrive a D&#x27;Amico.</p>"),
        "docx", "/x.docx", true);
    const auto result = anonymize_loaded_document(loaded, f.anonymizer);
    for (const QString &form : {result.plain_text, result.markdown_text, result.rich_text_html}) {
        EXPECT_FALSE(form.contains("Rossi")) << form.toStdString();
        EXPECT_FALSE(form.contains("Amico")) << form.toStdString();
    }
    const anonymization::DeAnonymizer deanonymizer(f.session);
    EXPECT_EQ(deanonymizer.deanonymize(result.plain_text), loaded.plain_text);
    EXPECT_EQ(deanonymizer.deanonymize(result.markdown_text), loaded.markdown_text);
    // The HTML form has to be named here so that originals go back in with character references;
    // the two calls above use the default options.
    EXPECT_EQ(
        deanonymizer.deanonymize(result.rich_text_html, {.form = anonymization::TextForm::HTML}),
        loaded.rich_text_html);
}

// Finds its words wherever they stand in the text it is given.
class WordDetector : public FakeEntityDetector {
public:
    explicit WordDetector(std::vector<std::pair<QString, QString>> words)
        : words_(std::move(words)) {}
    // Offsets are worked out anew for each text, which the fixed findings of the base class cannot
    // do once link targets and attribute texts are looked at besides the plain text.
    std::vector<DetectedEntity> detect(const QString &text, const QString &language,
                                       const detection::DetectOptions &options) override {
        // Called only to record the text and language in `calls`; its return value, an empty list
        // here, is dropped.
        FakeEntityDetector::detect(text, language, options);
        std::vector<DetectedEntity> found;
        for (const auto &[word, type] : words_) {
            // Moving on by one unit rather than by the word's length also reports overlapping
            // occurrences.
            for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
                const qsizetype start = base::text::utf16_to_cp(text, at);
                found.emplace_back(type, start, start + base::text::cp_length(word), word, 0.9);
            }
        }
        return found;
    }

private:
    // Word and entity type. Findings come out grouped in this order, not sorted by their position
    // in the text.
    std::vector<std::pair<QString, QString>> words_;
};

// Link targets, titles and alt texts are not in the plain text, yet Copy and Save put them out.
TEST(DocumentOutputsTest, LinkTargetsAndAttributeTextsAreDetectedAndReplaced) {
    auto session = std::make_shared<anonymization::Session>();
    auto detector = std::make_shared<WordDetector>(std::vector<std::pair<QString, QString>>{
        {"mario.rossi@azienda.it", "EMAIL_ADDRESS"},
        {"anna.verdi@azienda.it", "EMAIL_ADDRESS"},
        {"Luca Neri", "PERSON"},
        {"Sara Blu", "PERSON"},
        {"Paolo Gialli", "PERSON"}});
    anonymization::Anonymizer anonymizer(
        session, std::make_shared<AliasProvider>(AliasStyle::PLACEHOLDER), detector);
    // Holds none of the five words, so it must come back unchanged; whatever is replaced below was
    // found outside the plain text.
    const QString plain = QStringLiteral("Scrivere al secondo indirizzo. Foto. Profilo.");
    // The Markdown has an inline link, an image with alt text and title, and a reference
    // definition; the HTML has attributes in double quotes, in single quotes and without quotes.
    // "Paolo Gialli" stands only in the Markdown.
    const LoadedDocument loaded(
        plain,
        QStringLiteral("Scrivere al [secondo indirizzo](mailto:mario.rossi@azienda.it). "
                       "![Foto di Luca Neri](foto.png \"Sara Blu\"). [Profilo][p]\n\n"
                       "[p]: <https://crm.example.com/?u=anna.verdi@azienda.it> 'Paolo Gialli'\n"),
        QStringLiteral("<p>Scrivere al <a href=\"mailto:mario.rossi@azienda.it\">secondo "
                       "indirizzo</a>. <img src='x.png' alt=\"Luca Neri\" title=\"Sara Blu\">"
                       "<a href=https://crm.example.com/?u=anna.verdi@azienda.it>Profilo</a>.</p>"),
        "docx", "/x.docx", true);
    const auto result = anonymize_loaded_document(loaded, anonymizer);
    EXPECT_EQ(result.plain_text, plain);
    for (const QString &form : {result.markdown_text, result.rich_text_html}) {
        // The addresses are searched for by the part before the "@", so one that was replaced only
        // in part is noticed too.
        for (const char *original :
             {"mario.rossi", "anna.verdi", "Luca Neri", "Sara Blu", "Paolo Gialli"})
            EXPECT_FALSE(form.contains(QLatin1StringView(original)))
                << original << " in " << form.toStdString();
    }
    // Only the address gives way to an alias; the "mailto:" before it stays, so the link keeps its
    // kind.
    EXPECT_TRUE(result.rich_text_html.contains(QStringLiteral("href=\"mailto:[EMAIL_")));
}

TEST(DocumentOutputsTest, ApplyExistingMappingsReplacesLongestFirst) {
    // The shorter name is listed first on purpose: applied in list order, "Mario Rossi" would
    // become "X Rossi" instead of "Y". The empty original must be skipped, as an empty string
    // matches at every position, while an empty alias is valid and deletes its original, so
    // "Anna." becomes ".".
    const std::vector<anonymization::Mapping> mappings = {{"PERSON", "Mario", "X"},
                                                          {"PERSON", "Mario Rossi", "Y"},
                                                          {"PERSON", "", "Z"},
                                                          {"PERSON", "Anna", ""}};
    EXPECT_EQ(_apply_existing_mappings("Mario Rossi, Mario, Anna.", mappings),
              QStringLiteral("Y, X, ."));
    EXPECT_EQ(_apply_existing_mappings("", mappings), QString());
    // Needs the namespace because neither a string literal nor "{}" gives argument-dependent
    // lookup a type to go by; the calls above have `mappings` for that.
    EXPECT_EQ(anonymization::_apply_existing_mappings("Mario", {}), QStringLiteral("Mario"));
}

}  // namespace
}  // namespace core
