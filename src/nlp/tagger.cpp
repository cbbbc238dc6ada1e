/*
 * Gives each token the label that a linear layer scores highest for its tok2vec row. load() builds
 * a Tagger from the pipeline directory, with the labels in the order of the layer's outputs. For
 * each document prepare() must come first: it registers a listener in the DocRun that turns
 * tok2vec rows into label numbers. Once the tok2vec has run, annotate() takes these numbers from
 * the same DocRun and writes the tag, or the POS and morphology, to the tokens.
 */
#include "nlp/tagger.h"

#include "base/errors.h"
#include "nlp/component_cfg.h"
#include "nlp/config_cfg.h"
#include "nlp/morphology.h"
#include "nlp/symbol_table.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace nlp {

namespace {

std::string read_file_text(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return file.readAll().toStdString();
}

// A POS may be given as a name or as a symbol's position in symbol_names(). toInt(-1) yields -1
// for anything but a whole number, so null or 1.5 fails the range check just as a negative number
// does.
QString pos_name(const QJsonValue &value, const QString &source) {
    if (value.isUndefined()) return {};  // spaCy takes 0, no POS
    if (value.isString()) return value.toString();
    const int id = value.toInt(-1);
    if (id < 0 || id >= static_cast<int>(kSymbolCount))
        throw base::RuntimeError(QStringLiteral("%1: a POS value is not a symbol").arg(source));
    return QString::fromUtf8(symbol_names()[id].data(), qsizetype(symbol_names()[id].size()));
}

}  // namespace

std::unique_ptr<Tagger> Tagger::load(const QString &pipeline_dir, const std::string &name,
                                     Kind kind) {
    const QDir dir(pipeline_dir);
    const QString qname = QString::fromStdString(name);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const std::string section = "components." + name;
    const std::string architecture = cfg.string(section + ".model", "@architectures");
    if (architecture != "spacy.Tagger.v1" && architecture != "spacy.Tagger.v2")
        cfg.fail(QStringLiteral("[%1.model] uses %2; only spacy.Tagger.v1/v2 are supported")
                     .arg(qname, QString::fromStdString(architecture)));
    if (cfg.string(section + ".model.tok2vec", "@architectures") != "spacy.Tok2VecListener.v1")
        cfg.fail(QStringLiteral("[%1.model.tok2vec] must listen to the shared tok2vec").arg(qname));
    const std::int64_t width = cfg.integer(section + ".model.tok2vec", "width");

    auto tagger = std::make_unique<Tagger>();
    tagger->kind_ = kind;
    const QString cfg_path = dir.filePath(qname + QStringLiteral("/cfg"));
    const QJsonObject settings = read_component_cfg(cfg_path);
    // config.cfg decides if it has the setting, then the component's own cfg, then false.
    tagger->overwrite_ = cfg.find(section, "overwrite").value_or(
                             settings.value(QStringLiteral("overwrite")).toBool(false)) == true;
    tagger->extend_ = cfg.find(section, "extend").value_or(false) == true;
    const auto fail = [&](const QString &what) {
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(cfg_path, what));
    };
    if (kind == Kind::Tagger) {
        const QJsonValue labels = settings.value(QStringLiteral("labels"));
        if (!labels.isArray()) fail(QStringLiteral("no \"labels\" list"));
        for (const QJsonValue &label : labels.toArray()) tagger->labels_.push_back({label.toString(), {}, {}});
    } else {
        // The labels in the order of the model's outputs: the keys of labels_morph as written
        // (a QJsonObject would sort them).
        const auto json = nlohmann::ordered_json::parse(
            read_file_text(cfg_path), nullptr, false);
        // The parser was told not to throw, so broken JSON arrives as a discarded value, which
        // is_object() turns down.
        if (!json.is_object() || !json.contains("labels_morph") ||
            !json["labels_morph"].is_object() || !json.contains("labels_pos"))
            fail(QStringLiteral("no \"labels_morph\" and \"labels_pos\" tables"));
        // Sorted keys do no harm here, as the POS is looked up by label.
        const QJsonObject pos = settings.value(QStringLiteral("labels_pos")).toObject();
        for (const auto &[label, morph] : json["labels_morph"].items()) {
            const QString key = QString::fromStdString(label);
            tagger->labels_.push_back(
                {key, pos_name(pos.value(key), cfg_path),
                 normalize_morph(QString::fromStdString(morph.is_string() ? morph.get<std::string>() : ""))});
        }
    }

    const ThincModel model = ThincModel::load(dir.filePath(qname + QStringLiteral("/model")));
    const auto softmax = model.find_all("softmax");
    if (softmax.size() != 1 || model.find_all("tok2vec-listener").size() != 1)
        model.fail(QStringLiteral("expected a softmax layer on a tok2vec listener"));
    // Comes after the labels because their count is the number of outputs asked for; output i
    // belongs to labels_[i].
    tagger->softmax_ = Linear::load(model, *softmax.front(),
                                    static_cast<std::int64_t>(tagger->labels_.size()), width);
    return tagger;
}

void Tagger::prepare(const Doc &doc, DocRun &run) const {
    // -1 marks a token for which no row has arrived. The listener shares ownership of the vector,
    // and using this as the key keeps several taggers in one run apart. The listener also holds
    // this, so the Tagger must outlive its use.
    auto best = std::make_shared<std::vector<std::int32_t>>(doc.tokens.size(), -1);
    run.state[this] = best;
    run.tok2vec_listeners.push_back([this, best](Eigen::Index begin, const Matrix &rows) {
        const Matrix scores = softmax_.forward(rows);
        for (Eigen::Index i = 0; i < scores.rows(); ++i) {
            Eigen::Index label = 0;
            // Only the best column counts, and a softmax would not change which one that is, so
            // the scores are used as they are.
            scores.row(i).maxCoeff(&label);
            (*best)[begin + i] = static_cast<std::int32_t>(label);
        }
    });
}

void Tagger::annotate(Doc &doc, DocRun &run) const {
    const auto n = static_cast<Eigen::Index>(doc.tokens.size());
    // An empty document needs no tok2vec output, so it leaves before the check below.
    if (n == 0) return;
    const auto best = std::static_pointer_cast<std::vector<std::int32_t>>(run.state[this]);
    // Catches a run without prepare() as well as one where the listener got too few rows; a -1
    // left in place would index outside labels_.
    if (!best || std::find(best->begin(), best->end(), -1) != best->end())
        throw base::RuntimeError(
            QStringLiteral("a tagger listens to a tok2vec component that has not run"));
    for (Eigen::Index i = 0; i < n; ++i) {
        const Label &label = labels_[static_cast<std::size_t>((*best)[i])];
        Token &token = doc.tokens[i];
        if (kind_ == Kind::Tagger) {
            if (token.tag.isEmpty() || overwrite_) token.tag = label.tag;
            continue;
        }
        // A token given an empty morph still counts as set, so the flag is asked and not the text.
        if (!token.morph_set || overwrite_ || extend_) {
            token.morph_set = true;
            if (extend_) {
                // Features the token has win unless overwrite is on too.
                auto merged = morph_to_map(overwrite_ ? token.morph : label.morph);
                // The second map wins over the first. For a token with "Case=Nom|Number=Sing" and
                // a label "Number=Plur", extend alone keeps Number=Sing, extend with overwrite
                // gives Number=Plur, and Case=Nom stays in both.
                for (const auto &[k, v] : morph_to_map(overwrite_ ? label.morph : token.morph))
                    merged[k] = v;
                token.morph = morph_from_map(merged);
            } else {
                token.morph = label.morph;
            }
        }
        // extend has no say here: a POS already set is replaced only under overwrite.
        if (token.pos.isEmpty() || overwrite_) token.pos = label.pos;
    }
}

}  // namespace nlp
