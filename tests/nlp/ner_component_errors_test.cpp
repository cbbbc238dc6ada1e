/*
 * Damages copies of a small pipeline in one way at a time and checks that NerComponent::load
 * reports the file at fault and the reason. Each case carries a function that edits the copied
 * folder, and helpers read, rewrite or build the files it needs. A last test loads intact
 * pipelines and checks the labels and an empty doc.
 */
#include "nlp/ner_component.h"

#include "base/errors.h"
#include "expect_error.h"
#include "ner_fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace nlp {
namespace {

// The part of each path after from is appended to to, so from must not end in a slash. Folders are
// made first because QFile::copy does not create them.
void copy_tree(const QString &from, const QString &to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(source, target));
    }
}

// EXPECT is used since ASSERT needs a function that returns void; a file that cannot be opened
// gives empty data.
QByteArray read(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void write(const QString &path, const QByteArray &data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Wraps the JSON as a msgpack map with one entry, "moves", holding a str8. Its length is a single
// byte, so the JSON may have at most 255 bytes; {"9":{"PER":1}} is written with length 15.
QByteArray moves_file(const QByteArray &json) {
    QByteArray out("\x81\xa5moves\xd9", 8);
    out.append(static_cast<char>(json.size()));
    return out + json;
}

// Each broken pipeline gives a RuntimeError naming the file and what is wrong.
TEST(NerComponentErrors, BrokenPipelinesRaiseClearErrors) {
    struct Case {
        const char *name;
        std::function<void(const QString &dir)> breaks;
        const char *file;
        const char *message;
    };
    const auto replace_in = [](const char *file, const char *from, const char *to) {
        // Captures by value, because the returned function runs after replace_in has ended. If the
        // searched text is not in the file, nothing changes and the load raises no error, so the
        // case fails.
        return [=](const QString &dir) {
            const QString path = dir + QLatin1Char('/') + QLatin1String(file);
            // The file is read in full before write opens and truncates it.
            write(path, read(path).replace(from, to));
        };
    };
    const Case cases[] = {
        {"truncated model",
         [](const QString &d) { write(d + "/ner/model", read(d + "/ner/model").left(5000)); },
         "ner/model", "invalid msgpack data at byte"},
        {"shape mismatch", replace_in("config.cfg", "hidden_width = 32", "hidden_width = 48"),
         "ner/model", "has shape (3, 32, 2, 32), expected (3, 48, 2, 48)"},
        {"missing moves", [](const QString &d) { QFile::remove(d + "/ner/moves"); }, "ner/moves",
         "cannot read the moves file"},
        {"unknown action",
         [](const QString &d) { write(d + "/ner/moves", moves_file(R"({"9":{"PER":1}})")); },
         "ner/moves", "unknown action \"9\""},
        {"moves and model disagree",
         [](const QString &d) {
             // Three valid actions, so the moves file itself loads and only the comparison with
             // the model's 18 scores can fail.
             write(d + "/ner/moves", moves_file(R"({"1":{"PER":1},"3":{"PER":1},"5":{"":1}})"));
         },
         "ner/model", "the model scores 18 actions, ner/moves lists 3"},
        {"missing config", [](const QString &d) { QFile::remove(d + "/config.cfg"); }, "config.cfg",
         "cannot read the config file"},
        {"other architecture",
         replace_in("config.cfg", "spacy.MaxoutWindowEncoder.v2", "spacy.TorchBiLSTMEncoder.v1"),
         "config.cfg", "uses spacy.TorchBiLSTMEncoder.v1; only spacy.MaxoutWindowEncoder.v2"},
        {"truncated vectors",
         [](const QString &d) {
             // The first 1000 bytes keep the header, so the error can quote the shape while the
             // rows are cut off.
             write(d + "/vocab/vectors", read(d + "/vocab/vectors").left(1000));
         },
         "vocab/vectors", "truncated: shape (96, 16)"},
        {"vectors row out of range",
         [](const QString &d) {
             const QByteArray npy = read(d + "/vocab/vectors");
             // The new shape has the same number of characters, so the header keeps its length.
             // The keys still point at rows of the larger table, which is where the error must
             // arise.
             write(d + "/vocab/vectors", QByteArray(npy).replace("(96, 16)", "(10, 16)"));
         },
         "vocab/key2row", "outside the table of 10 rows"},
        {"floret vectors",
         [](const QString &d) { write(d + "/vocab/vectors.cfg", R"({"mode":"floret"})"); },
         "vocab/vectors.cfg", "vectors mode \"floret\" is not supported"},
        {"beam search", replace_in("ner/cfg", "\"beam_width\":1", "\"beam_width\":4"), "ner/cfg",
         "beam_width 4 is not supported"},
    };
    for (const Case &c : cases) {
        QTemporaryDir tmp;
        const QString dir = tmp.path() + QStringLiteral("/pipeline");
        // A fresh copy for each case keeps the damage from adding up and leaves the fixture alone.
        copy_tree(testing::tiny_pipeline_dir("en_mdlike"), dir);
        c.breaks(dir);
        const QString message =
            test_support::error_message<base::RuntimeError>([&] { NerComponent::load(dir); });
        // The message must begin with the full path of the file, not just mention it.
        const QString expected_start = dir + QLatin1Char('/') + QLatin1String(c.file);
        EXPECT_TRUE(message.startsWith(expected_start)) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.message)))
            << c.name << ": " << message.toStdString();
    }
}

TEST(NerComponent, EmptyDocHasNoEntitiesAndLabelsAreSorted) {
    const auto ner = NerComponent::load(testing::tiny_pipeline_dir("en_smlike"));
    EXPECT_EQ(ner->labels(), (QStringList{"GPE", "NORP", "ORG", "PERSON"}));
    Doc doc;
    // A leftover entity shows that annotate clears old results even when there are no tokens.
    doc.ents.push_back({});
    ner->annotate(doc);
    EXPECT_TRUE(doc.ents.empty());
}

}  // namespace
}  // namespace nlp
