/*
 * Runs whole pipelines from folder or wheel to finished Doc and compares them with spaCy's
 * recorded output or with a second run. The parameterized tests load a pipeline, let its language
 * choose the text, and check tokens, entities and the attributes set by each component. Other
 * tests copy a fixture folder to a temporary place and rewrite a file in it before loading, so the
 * fixtures stay untouched. The wheel tests pack such folders into ZIP archives and follow them
 * through extraction, caching, refusal and cleanup.
 */
#include "nlp/pipeline.h"

#include "base/errors.h"
#include "expect_error.h"
#include "ner_fixtures.h"
#include "nlp/strings.h"
#include "nlp/wheel.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

using nlp::testing::read_json_file;
using nlp::testing::tiny_pipeline_dir;

// Uses EXPECT because ASSERT needs a void function; after a failed open the test carries on with
// an empty text.
QString read_text(const QString &lang) {
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/text/") + lang + QStringLiteral(".txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// Length, lower and lemma are not printed although same_token compares them, so two tokens that
// look identical in a failure differ in one of those three.
std::string show(const nlp::Token &t) {
    return QStringLiteral(
               "[%1 \"%2\" ws=%3 norm=%4 prefix=%5 suffix=%6 shape=%7 space=%8 "
               "punct=%9 stop=%10]")
        .arg(t.idx)
        .arg(t.text)
        .arg(t.whitespace)
        .arg(t.norm, t.prefix, t.suffix, t.shape)
        .arg(t.is_space)
        .arg(t.is_punct)
        .arg(t.is_stop)
        .toStdString();
}

// Covers what doc_from_expected fills in. Head, dep, pos, tag, morph and sent_start are left out
// because that helper does not set them; TinyFullPipeline compares these against the JSON instead.
bool same_token(const nlp::Token &a, const nlp::Token &b) {
    return a.text == b.text && a.idx == b.idx && a.length == b.length &&
           a.whitespace == b.whitespace && a.norm == b.norm && a.lower == b.lower &&
           a.lemma == b.lemma && a.prefix == b.prefix && a.suffix == b.suffix &&
           a.shape == b.shape && a.is_space == b.is_space && a.is_punct == b.is_punct &&
           a.is_stop == b.is_stop;
}

// Walks the common part of both token lists before comparing their sizes, so a wrong split is
// reported as the first token that differs instead of as two bare counts. It stops there, since
// one extra token shifts all that follow. The size checks must come before the entity loop, which
// indexes both lists with one counter.
void expect_same_doc(const nlp::Doc &doc, const nlp::Doc &want, const std::string &label) {
    for (std::size_t i = 0; i < std::min(doc.tokens.size(), want.tokens.size()); ++i) {
        if (!same_token(doc.tokens[i], want.tokens[i])) {
            ADD_FAILURE() << label << ": token " << i << " is " << show(doc.tokens[i])
                          << ", expected " << show(want.tokens[i]);
            return;
        }
    }
    ASSERT_EQ(doc.tokens.size(), want.tokens.size()) << label;
    ASSERT_EQ(doc.ents.size(), want.ents.size()) << label;
    for (std::size_t i = 0; i < doc.ents.size(); ++i) {
        const nlp::Entity &e = doc.ents[i];
        const nlp::Entity &w = want.ents[i];
        EXPECT_TRUE(e.label == w.label && e.start_char == w.start_char &&
                    e.end_char == w.end_char && e.start_token == w.start_token &&
                    e.end_token == w.end_token)
            << label << ": entity " << i << " " << e.label.toStdString() << " " << e.start_char
            << "-" << e.end_char << ", expected " << w.label.toStdString() << " " << w.start_char
            << "-" << w.end_char;
    }
}

// Adds the recorded entities to the Doc of recorded tokens. The braces fill the Entity fields by
// position: label, character start and end, then token start and end.
nlp::Doc expected_doc(const QString &text, const nlohmann::json &expected) {
    nlp::Doc doc = nlp::testing::doc_from_expected(text, expected);
    for (const auto &e : expected.at("ents")) {
        doc.ents.push_back({QString::fromStdString(e.at("label").get<std::string>()),
                            e.at("start_char").get<qsizetype>(), e.at("end_char").get<qsizetype>(),
                            e.at("start").get<int>(), e.at("end").get<int>()});
    }
    return doc;
}

class TinyPipeline : public ::testing::TestWithParam<std::string> {};

TEST_P(TinyPipeline, TokensAndEntitiesEqualSpacys) {
    const QString dir = tiny_pipeline_dir(GetParam());
    const auto pipeline = nlp::Pipeline::load(dir);
    // The language reported by the loaded pipeline selects the text, so a wrong value there also
    // shows up as a token mismatch.
    const QString text = read_text(pipeline->lang());
    expect_same_doc(pipeline->process(text),
                    expected_doc(text, read_json_file(dir + QStringLiteral("/expected.json"))),
                    GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, TinyPipeline,
                         ::testing::ValuesIn(nlp::testing::tiny_pipeline_names()));

// The pipelines with every component of the language's core pipeline, and the one whose
// sentence starts come from an enabled senter and whose attribute rulers use every predicate and
// quantifier: what each component sets equals spaCy's full pipeline on the committed text.
class TinyFullPipeline : public ::testing::TestWithParam<std::string> {};

TEST_P(TinyFullPipeline, EveryComponentEqualsSpacys) {
    const QString dir = tiny_pipeline_dir(GetParam());
    const auto pipeline = nlp::Pipeline::load(dir);
    const QString text = read_text(pipeline->lang());
    const nlp::Doc doc = pipeline->process(text);
    const auto expected = read_json_file(dir + QStringLiteral("/expected.json"));
    const auto &tokens = expected.at("tokens");
    // Fatal, because the loop below uses the same index for our tokens and the recorded ones.
    ASSERT_EQ(doc.tokens.size(), tokens.size());
    std::vector<std::string> differences;
    for (std::size_t i = 0; i < doc.tokens.size(); ++i) {
        const nlp::Token &t = doc.tokens[i];
        const auto &w = tokens[i];
        // Compares as JSON values, so one lambda serves numbers and strings alike. Differences are
        // collected rather than failed one by one, and the single check after the loop then prints
        // them together, each with token index, text and attribute name.
        const auto differ = [&](const char *key, const nlohmann::json &ours) {
            if (ours != w.at(key))
                differences.push_back(std::to_string(i) + " " + t.text.toStdString() + " " + key +
                                      ": " + ours.dump() + ", spaCy " + w.at(key).dump());
        };
        differ("idx", t.idx);
        differ("head", t.head);
        differ("dep", t.dep.toStdString());
        differ("sent_start", t.sent_start);
        differ("pos", t.pos.toStdString());
        differ("tag", t.tag.toStdString());
        differ("morph", t.morph.toStdString());
        differ("lemma", t.lemma.toStdString());
    }
    EXPECT_EQ(differences, std::vector<std::string>{});
    // Builds objects with the same five keys as the recording, so equality covers the values, the
    // number of entities and their order; an additional key in the recording would make the
    // comparison fail.
    nlohmann::json ents = nlohmann::json::array();
    for (const nlp::Entity &e : doc.ents)
        ents.push_back({{"label", e.label.toStdString()}, {"start_char", e.start_char},
                        {"end_char", e.end_char}, {"start", e.start_token}, {"end", e.end_token}});
    EXPECT_EQ(ents, expected.at("ents"));
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, TinyFullPipeline,
                         ::testing::Values("it_fulllike", "en_fulllike", "de_fulllike",
                                           "fr_fulllike", "es_fulllike", "en_grammarlike"));

// Timing the steps changes no output, and the work done in a listener of the shared tok2vec
// counts for the listening component.
TEST(Pipeline, TimesEachStepWithoutChangingTheResult) {
    const auto pipeline = nlp::Pipeline::load(tiny_pipeline_dir("fr_fulllike"));
    const QString text = read_text(QStringLiteral("fr"));
    nlp::Pipeline::StepTimes times;
    const nlp::Doc timed = pipeline->process(text, &times);
    // A second run into the same StepTimes must not list the steps again: the names checked next
    // still number seven, not fourteen.
    pipeline->process(text, &times);
    EXPECT_EQ(times.names, (std::vector<QString>{"tokenizer", "tok2vec", "morphologizer", "parser",
                                                 "attribute_ruler", "lemmatizer", "ner"}));
    // Keeps the loop below from reading past the end of seconds, which it indexes by the position
    // in names.
    ASSERT_EQ(times.seconds.size(), times.names.size());
    for (std::size_t i = 0; i < times.names.size(); ++i)
        EXPECT_GT(times.seconds[i], 0.0) << times.names[i].toStdString();
    // Leaving out the times argument gives the untimed result that the timed one is held against.
    const nlp::Doc plain = pipeline->process(text);
    ASSERT_EQ(timed.tokens.size(), plain.tokens.size());
    for (std::size_t i = 0; i < plain.tokens.size(); ++i) {
        const nlp::Token &a = timed.tokens[i];
        const nlp::Token &b = plain.tokens[i];
        EXPECT_TRUE(a.head == b.head && a.dep == b.dep && a.pos == b.pos && a.morph == b.morph &&
                    a.lemma == b.lemma && a.sent_start == b.sent_start)
            << i;
    }
    EXPECT_EQ(timed.ents.size(), plain.ents.size());
}

TEST(Pipeline, DescribesItselfFromMetaJson) {
    const auto pipeline = nlp::Pipeline::load(tiny_pipeline_dir("de_smlike"));
    EXPECT_EQ(pipeline->lang(), QStringLiteral("de"));
    EXPECT_EQ(pipeline->name(), QStringLiteral("de_tiny_smlike"));
    EXPECT_EQ(pipeline->version(), QStringLiteral("0.0.1"));
    QStringList labels = pipeline->ner_labels();
    // Sorted first, so the test does not depend on the order in which the labels are returned.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"LOC", "MISC", "ORG", "PER"}));

    // In code points "Köln" covers 0 to 3, the emoji is 5 and "liegt" starts at 7; counted in
    // QString's UTF-16 units it would start at 8, as the emoji takes two. Tokenizing alone must
    // also leave the entities empty.
    const nlp::Doc doc = pipeline->tokenize(QStringLiteral("Köln 😀 liegt"));
    ASSERT_EQ(doc.tokens.size(), 3u);
    EXPECT_EQ(doc.tokens[2].idx, 7);  // code points: the emoji counts once
    EXPECT_TRUE(doc.ents.empty());
    // U+FEFF is a character of the token, not a byte-order mark to drop.
    const nlp::Doc bom = pipeline->tokenize(QStringLiteral("a \uFEFFK\u00f6ln"));
    // The mark stays attached to its word, which gives two tokens rather than three. In the shape
    // it stands for itself, while "Köln" becomes "Xxxx".
    ASSERT_EQ(bom.tokens.size(), 2u);
    EXPECT_EQ(bom.tokens[1].text, QStringLiteral("\uFEFFK\u00f6ln"));
    EXPECT_EQ(bom.tokens[1].shape, QStringLiteral("\uFEFFXxxx"));
    // An empty text has to pass through all the components, not just the tokenizer, and come out
    // without tokens.
    EXPECT_TRUE(pipeline->process(QString()).tokens.empty());
}

// Rebuilds the folder tree under the target. QFile::copy creates no parent folders and refuses to
// overwrite, so mkpath comes first and the target should be new.
void copy_folder(const QString &from, const QString &to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target));
    }
}

// The low five bits hold the length in UTF-8 bytes, not characters: "daß" takes four bytes and
// gets the marker 0xa4. A length of 32 would collide with a bit already set and read as length 0.
QByteArray msgpack_str(const QByteArray &utf8) {
    return char(0xa0 | utf8.size()) + utf8;  // fixstr, shorter than 32 bytes
}

// Writes the marker 0xcf and then eight bytes, highest first, as MessagePack requires: the value 1
// becomes cf, seven zero bytes and 01.
QByteArray msgpack_uint64(std::uint64_t v) {
    QByteArray out(1, char(0xcf));
    for (int shift = 56; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
    return out;
}

// Truncating matters because the callers overwrite files already copied from a fixture; a shorter
// new content would otherwise keep the old tail.
void write_file(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(Pipeline, AppliesTheLexemeNormTable) {
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("de"));
    copy_folder(tiny_pipeline_dir("de_smlike"), dir);
    // vocab/lookups.bin as spaCy writes it: {"lexeme_norm": {ID("daß"): "dass"}}.
    write_file(dir + "/vocab/lookups.bin",
               "\x81" + msgpack_str("lexeme_norm") + "\x81" +
                   msgpack_uint64(nlp::string_id(QStringLiteral("daß"))) + msgpack_str("dass"));
    // The table is written before the load, so the loaded pipeline takes it from the file. "Daß"
    // does not match the key and keeps its own lower-cased form as norm.
    const nlp::Doc doc = nlp::Pipeline::load(dir)->tokenize(QStringLiteral("daß Daß"));
    ASSERT_EQ(doc.tokens.size(), 2u);
    EXPECT_EQ(doc.tokens[0].norm, QStringLiteral("dass"));
    EXPECT_EQ(doc.tokens[1].norm, QStringLiteral("daß"));  // keys are exact texts

    // The same table keyed by a string instead of a 64-bit ID. The load must fail, and the message
    // has to name the file so that a user can find the damaged part.
    write_file(dir + "/vocab/lookups.bin", "\x81" + msgpack_str("lexeme_norm") + "\x81" +
                                               msgpack_str("daß") + msgpack_str("dass"));
    const QString message =
        test_support::error_message<base::RuntimeError>([&] { nlp::Pipeline::load(dir); });
    EXPECT_TRUE(message.contains(QLatin1String("lookups.bin"))) << message.toStdString();
}

// Lemmas left empty by a lemmatizer stay empty, as in spaCy; the lower-cased text stands in only
// for a pipeline without one.
TEST(Pipeline, KeepsALemmatizersEmptyLemma) {
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("es"));
    copy_folder(tiny_pipeline_dir("es_fulllike"), dir);
    // The Spanish tables with one exception: the verb "trabaja" has the lemma "".
    write_file(dir + "/lemmatizer/lookups/lookups.bin",
               "\x84" + msgpack_str("lemma_rules") + "\x80" + msgpack_str("lemma_rules_groups") +
                   "\x80" + msgpack_str("lemma_index") + "\x80" + msgpack_str("lemma_exc") +
                   "\x81" + msgpack_uint64(nlp::string_id(QStringLiteral("verb"))) + "\x81" +
                   msgpack_str("trabaja") + "\x91" + msgpack_str(""));
    const QString text = read_text(QStringLiteral("es"));  // "Juan García nació ... y trabaja"
    // Returns a default Token when the word is not found, so the checks that use the result still
    // run after the failure is noted.
    const auto trabaja = [](const nlp::Doc &doc) {
        const auto found = std::find_if(doc.tokens.begin(), doc.tokens.end(), [](const auto &t) {
            return t.text == QLatin1String("trabaja");
        });
        EXPECT_NE(found, doc.tokens.end());
        return found == doc.tokens.end() ? nlp::Token{} : *found;
    };
    const nlp::Doc doc = nlp::Pipeline::load(dir)->process(text);
    // Checks the tag first: the exception is filed under "verb", so an empty lemma proves the
    // point only if the token was tagged as one.
    EXPECT_EQ(trabaja(doc).pos, QStringLiteral("VERB"));
    EXPECT_EQ(trabaja(doc).lemma, QString());
    EXPECT_EQ(doc.tokens.front().lemma, QStringLiteral("Juan"));

    const auto without = nlp::Pipeline::load(tiny_pipeline_dir("es_smlike"))->process(text);
    EXPECT_EQ(trabaja(without).lemma, QStringLiteral("trabaja"));
}

// Writes files into a ZIP archive; names map archive entry -> file on disk.
void write_zip(const QString &path, const std::vector<std::pair<QString, QString>> &files) {
    int error = 0;
    // Truncating lets a test write the same path again with other content, as the extraction test
    // below does.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, source] : files) {
        // The source is only described here; libzip reads the file when the archive is closed, so
        // it must stay in place until then. Start 0 and length -1 mean the whole file.
        zip_source_t *src = zip_source_file(zip, QFile::encodeName(source).constData(), 0, -1);
        ASSERT_NE(src, nullptr);
        // On success the archive takes ownership of the source, so it is not freed here. The
        // returned value is the entry's index, hence the comparison with 0.
        ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0)
            << name.toStdString();
    }
    // The archive is written at this point, so errors in reading the sources or writing the file
    // appear here and not in the loop.
    ASSERT_EQ(zip_close(zip), 0);
}

// The layout `spacy package` produces: <pkg>/<pkg>-<version>/ plus package files.
std::vector<std::pair<QString, QString>> wheel_entries(const QString &pipeline_dir) {
    // The names inside the archive are fixed whichever folder is packed, so a changed copy of the
    // pipeline yields entries with the same names and different content.
    const QString root = QStringLiteral("de_tiny_smlike/de_tiny_smlike-0.0.1/");
    std::vector<std::pair<QString, QString>> files{
        {QStringLiteral("de_tiny_smlike/meta.json"), pipeline_dir + "/meta.json"},
        {QStringLiteral("de_tiny_smlike-0.0.1.dist-info/METADATA"), pipeline_dir + "/meta.json"}};
    // The whole pipeline goes below the versioned folder, with paths relative to pipeline_dir so
    // that subfolders such as vocab are kept.
    QDirIterator it(pipeline_dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.emplace_back(root + QDir(pipeline_dir).relativeFilePath(file), file);
    }
    return files;
}

TEST(Pipeline, LoadsAWheelThroughItsExtractedFolder) {
    QTemporaryDir tmp;
    const QString dir = tiny_pipeline_dir("de_smlike");
    const QString wheel = tmp.filePath(QStringLiteral("de_tiny_smlike-0.0.1-py3-none-any.whl"));
    write_zip(wheel, wheel_entries(dir));

    const auto from_wheel = nlp::Pipeline::load(wheel);
    const auto from_folder = nlp::Pipeline::load(dir);
    const QString text = read_text(QStringLiteral("de"));
    // The folder's Doc serves as the expected side here, so this checks that packing and unpacking
    // change nothing rather than agreement with spaCy.
    expect_same_doc(from_wheel->process(text), from_folder->process(text), "wheel");
    EXPECT_EQ(from_wheel->name(), from_folder->name());

    // The second extraction finds the first one.
    const QString cache = tmp.filePath(QStringLiteral("cache"));
    const QString first = nlp::extract_wheel(wheel, cache);
    QFile::remove(first + QStringLiteral("/meta.json.copy"));
    // The additional file marks the extracted folder. If the second call unpacked the wheel
    // afresh, the marker would be gone; the check of its presence below shows that the folder was
    // reused. The removal before it is needed because QFile::copy does not overwrite.
    ASSERT_TRUE(QFile::copy(first + "/meta.json", first + "/meta.json.copy"));
    EXPECT_EQ(nlp::extract_wheel(wheel, cache), first);
    EXPECT_TRUE(QFile::exists(first + "/meta.json.copy"));
    // Exactly one folder remains, so neither call left a temporary one behind.
    EXPECT_EQ(QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

TEST(Pipeline, ReadsZip64Archives) {
    QTemporaryDir tmp;
    const QString folder = nlp::extract_wheel(
        QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/wheels/xx_zip64-0.0.1-py3-none-any.whl"),
        tmp.path());
    QFile meta(folder + QStringLiteral("/meta.json"));
    ASSERT_TRUE(meta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(meta.readAll().contains("\"zip64\""));
    QFile tokenizer(folder + QStringLiteral("/tokenizer"));
    QFile original(QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/tokenizers/edge/tokenizer"));
    // The tokenizer from the archive is compared byte for byte with the fixture, since an entry
    // that was read with a wrong size or offset could still produce a file.
    ASSERT_TRUE(tokenizer.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(tokenizer.readAll(), original.readAll());
}

TEST(Pipeline, BrokenPackagesAreClearErrors) {
    QTemporaryDir tmp;
    const QString dir = tiny_pipeline_dir("de_smlike");
    // Checks part of the message as well as the type, because each broken package must fail for
    // its own reason and not for some earlier one.
    const auto expect_error = [](const QString &path, const char *fragment) {
        const QString message =
            test_support::error_message<base::RuntimeError>([&] { nlp::Pipeline::load(path); });
        EXPECT_TRUE(message.contains(QLatin1String(fragment))) << message.toStdString();
    };
    expect_error(tmp.filePath(QStringLiteral("absent")), "no such pipeline");

    // A folder whose meta.json lacks "lang".
    const QString no_lang = tmp.filePath(QStringLiteral("no_lang"));
    QDir().mkpath(no_lang);
    // The other two files are copied intact, which leaves the metadata as the intended cause of
    // the failure.
    for (const char *f : {"config.cfg", "tokenizer"}) QFile::copy(dir + "/" + f, no_lang + "/" + f);
    QFile meta(no_lang + QStringLiteral("/meta.json"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write(R"({"name": "x", "version": "1"})");
    // Closing flushes the JSON to disk; the load below opens the file by itself and would
    // otherwise find it incomplete.
    meta.close();
    expect_error(no_lang, "\"lang\"");

    const QString truncated = tmp.filePath(QStringLiteral("truncated.whl"));
    write_zip(truncated, wheel_entries(dir));
    QFile file(truncated);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A ZIP archive keeps its directory of entries at the end, so cutting the file in half removes
    // the directory and the archive cannot be opened.
    file.resize(file.size() / 2);
    file.close();
    expect_error(truncated, "not a readable ZIP archive");

    const QString escaping = tmp.filePath(QStringLiteral("escaping.whl"));
    auto entries = wheel_entries(dir);
    // Two steps up from de_tiny_smlike lead one level above the folder being extracted into. The
    // rest of the archive is an ordinary pipeline, so only this entry can cause the refusal.
    entries.emplace_back(QStringLiteral("de_tiny_smlike/../../evil.txt"), dir + "/meta.json");
    write_zip(escaping, entries);
    expect_error(escaping, "unsafe entry name");
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("evil.txt"))));

    const QString empty = tmp.filePath(QStringLiteral("empty.whl"));
    // The archive itself is readable, but no entry lies in a versioned folder with a pipeline; the
    // content of the one file does not matter.
    write_zip(empty, {{QStringLiteral("pkg/__init__.py"), dir + "/meta.json"}});
    expect_error(empty, "holds no pipeline folder");
}

// A wheel that would unpack at a bomb's ratio is refused before anything is written; a wheel
// whose pipeline does not load leaves no extraction behind; an extraction of an earlier content
// of the same wheel is removed when a new one is made.
TEST(Pipeline, WheelExtractionIsBoundedAndLeavesNothingStale) {
    QTemporaryDir tmp;
    const QString dir = tiny_pipeline_dir("de_smlike");
    const QString cache = tmp.filePath(QStringLiteral("cache"));
    // Reads the cache folder anew at each call, so it can be asked again after each step. A cache
    // that was never created also gives an empty list.
    const auto folders = [&] {
        return QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    };

    const QString zeros = tmp.filePath(QStringLiteral("zeros"));
    {
        // The inner block closes the file before it is packed, so that all 20 MiB are on disk when
        // the archive is written.
        QFile file(zeros);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray mib(1 << 20, '\0');
        for (int i = 0; i < 20; ++i) file.write(mib);
    }
    auto entries = wheel_entries(dir);
    // Zeros shrink to a tiny fraction of their size, which makes the ratio extreme. The entry sits
    // inside the pipeline folder, so it belongs to what an extraction would unpack.
    entries.emplace_back(QStringLiteral("de_tiny_smlike/de_tiny_smlike-0.0.1/vocab/zeros"), zeros);
    const QString bomb = tmp.filePath(QStringLiteral("bomb-0.0.1-py3-none-any.whl"));
    write_zip(bomb, entries);
    // Caught by hand because the message is checked too: another RuntimeError would not show that
    // the ratio was the reason.
    try {
        nlp::extract_wheel(bomb, cache);
        ADD_FAILURE() << "a bomb was extracted";
    } catch (const base::RuntimeError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("archive bomb"))) << e.what();
    }
    EXPECT_TRUE(folders().isEmpty());

    // A component this runtime does not know: the load fails and takes its extraction along.
    const QString broken_dir = tmp.filePath(QStringLiteral("broken"));
    copy_folder(dir, broken_dir);
    QFile config(broken_dir + QStringLiteral("/config.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    QByteArray text = config.readAll();
    config.close();
    // The replacement works on exact bytes and does nothing if the line is spelled otherwise, so
    // it depends on how the fixture's config.cfg writes its pipeline list. The section added after
    // it declares the factory that the load is meant to reject.
    text.replace("pipeline = [\"ner\"]", "pipeline = [\"ner\",\"custom\"]");
    text += "\n[components.custom]\nfactory = \"custom\"\n";
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(text);
    config.close();
    const QString broken = tmp.filePath(QStringLiteral("broken_pkg-0.0.1-py3-none-any.whl"));
    write_zip(broken, wheel_entries(broken_dir));
    // This goes through load, which is given no cache folder; the check that follows therefore
    // looks in the default cache, for folders named after the wheel's file name plus a suffix.
    EXPECT_THROW(nlp::Pipeline::load(broken), base::RuntimeError);
    EXPECT_TRUE(QDir(nlp::default_wheel_cache())
                    .entryList({QStringLiteral("broken_pkg-0.0.1-py3-none-any-*")},
                               QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());

    // A new content of the same wheel replaces the earlier extraction; a fresh partial one (of a
    // load running elsewhere) stays.
    const QString wheel = tmp.filePath(QStringLiteral("de_tiny_smlike-0.0.1-py3-none-any.whl"));
    write_zip(wheel, wheel_entries(dir));
    const QString first = nlp::extract_wheel(wheel, cache);
    // Stands for another process in the middle of extracting; removing it would break that load,
    // so it has to survive the cleanup.
    ASSERT_TRUE(QDir().mkpath(first + QStringLiteral(".partial-0badf00d")));
    // Same path, same entry names, but a different config.cfg inside. The folder name must follow
    // the content, or the second extraction would return the stale first one.
    write_zip(wheel, wheel_entries(broken_dir));
    const QString second = nlp::extract_wheel(wheel, cache);
    EXPECT_NE(second, first);
    QStringList want{QFileInfo(first).fileName() + ".partial-0badf00d",
                     QFileInfo(second).fileName()};
    // The folder listing comes back sorted by name, and which of the two names sorts first depends
    // on their suffixes, so the wanted list is sorted as well.
    want.sort();
    EXPECT_EQ(folders(), want);
}

}  // namespace
