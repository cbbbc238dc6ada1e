/*
 * Predicts lemmas by scoring edit trees per token and applying the best one that fits the form.
 * load reads the settings first, then the trees, then the texts and labels that are checked
 * against them, and last the weights, whose shape follows from the label count and the tok2vec
 * width. prepare registers a listener that fills a shared vector of lemmas as blocks of token
 * vectors arrive. annotate fetches that vector from the run's state and writes it to the tokens,
 * so it must come after prepare and after the token vectors have been delivered.
 */
#include "nlp/edit_tree_lemmatizer.h"

#include "base/errors.h"
#include "base/text.h"
#include "nlp/component_cfg.h"
#include "nlp/config_cfg.h"
#include "nlp/msgpack_reader.h"
#include "nlp/strings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <nlohmann/json.hpp>

#include <limits>

namespace nlp {

namespace {

// Marks an absent prefix or suffix tree, so it is exempt from the range check in read_trees and
// tested before each descent in apply_part.
constexpr std::uint32_t kNullTree = std::numeric_limits<std::uint32_t>::max();

QByteArray read_all(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return file.readAll();
}

[[noreturn]] void fail_in(const QString &path, const QString &what) {
    throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, what));
}

using Tree = EditTreeLemmatizer::Tree;

// {"trees": [{prefix_len, suffix_len, prefix_tree, suffix_tree} | {orig, subst}]}
std::vector<Tree> read_trees(const QString &path) {
    const QByteArray bytes = read_all(path);
    const msgpack::Value root =
        msgpack::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), path);
    const msgpack::Value *nodes = root.find("trees");
    if (!nodes || nodes->type != msgpack::Value::Type::Array)
        fail_in(path, QStringLiteral("no \"trees\" list"));
    // Fails on a missing key as well as on a value of another type, so a malformed node stops the
    // load instead of leaving a default of 0 in the tree.
    const auto uint_of = [&](const msgpack::Value &node, const char *key) {
        const msgpack::Value *v = node.find(key);
        if (!v || v->type != msgpack::Value::Type::UInt)
            fail_in(path, QStringLiteral("a tree lacks %1").arg(QLatin1String(key)));
        return v->uint_value;
    };
    std::vector<Tree> trees;
    for (const msgpack::Value &node : nodes->items) {
        Tree tree;
        // The presence of prefix_len alone decides the kind of node; the keys of that kind are
        // then mandatory.
        tree.is_match = node.find("prefix_len") != nullptr;
        if (tree.is_match) {
            tree.prefix_len = static_cast<std::uint32_t>(uint_of(node, "prefix_len"));
            tree.suffix_len = static_cast<std::uint32_t>(uint_of(node, "suffix_len"));
            tree.prefix_tree = static_cast<std::uint32_t>(uint_of(node, "prefix_tree"));
            tree.suffix_tree = static_cast<std::uint32_t>(uint_of(node, "suffix_tree"));
        } else {
            tree.orig = uint_of(node, "orig");
            tree.subst = uint_of(node, "subst");
        }
        trees.push_back(tree);
    }
    // Child indexes can only be checked once the whole list is read, as a node may refer to a
    // later one. apply_part relies on this check and indexes trees_ without a bounds test.
    const auto n_trees = static_cast<std::uint32_t>(trees.size());
    for (const Tree &tree : trees)
        if (tree.is_match && ((tree.prefix_tree != kNullTree && tree.prefix_tree >= n_trees) ||
                              (tree.suffix_tree != kNullTree && tree.suffix_tree >= n_trees)))
            fail_in(path, QStringLiteral("a tree refers to a tree that does not exist"));
    return trees;
}

// The substitution texts of the trees, found by hashing the pipeline's strings; the empty text
// (ID 0) is not listed there.
std::unordered_map<std::uint64_t, std::u32string> read_texts(const QString &path,
                                                             const std::vector<Tree> &trees) {
    // Serves as a set: only the keys matter. It limits the stored texts to those the trees use,
    // out of the whole vocabulary.
    std::unordered_map<std::uint64_t, bool> wanted;
    for (const Tree &tree : trees)
        if (!tree.is_match) wanted[tree.orig] = wanted[tree.subst] = true;
    // With exceptions turned off, a syntax error yields a discarded value, which is not an array
    // and so fails the next test.
    const nlohmann::json strings =
        nlohmann::json::parse(read_all(path).toStdString(), nullptr, false);
    if (!strings.is_array()) fail_in(path, QStringLiteral("not a list of strings"));
    wanted.erase(0);
    std::unordered_map<std::uint64_t, std::u32string> texts;
    texts[0] = U"";
    for (const auto &s : strings) {
        if (!s.is_string()) continue;
        const std::string &text = s.get_ref<const std::string &>();
        const std::uint64_t id = string_id(std::string_view(text));
        if (wanted.count(id)) texts[id] = QString::fromStdString(text).toStdU32String();
    }
    // After this check texts_.at() in apply_part finds the text of each substitution node.
    for (const auto &[id, unused] : wanted)
        if (!texts.count(id)) fail_in(path, QStringLiteral("a lemma tree's text is missing"));
    return texts;
}

// The tree of each of the model's outputs.
std::vector<std::uint32_t> read_labels(const QString &path, std::size_t n_trees) {
    std::vector<std::uint32_t> labels;
    for (const QJsonValue &label : read_component_cfg(path).value(QStringLiteral("labels")).toArray()) {
        // A label that is not an integer becomes -1 and is rejected along with indexes past the
        // last tree.
        const qint64 id = label.toInteger(-1);
        if (id < 0 || id >= qint64(n_trees)) fail_in(path, QStringLiteral("a label is not a tree"));
        labels.push_back(static_cast<std::uint32_t>(id));
    }
    return labels;
}

}  // namespace

std::unique_ptr<EditTreeLemmatizer> EditTreeLemmatizer::load(const QString &pipeline_dir,
                                                             const std::string &name) {
    const QDir dir(pipeline_dir);
    const QString qname = QString::fromStdString(name);
    auto lemmatizer = std::make_unique<EditTreeLemmatizer>();
    const std::int64_t width =
        lemmatizer->configure(ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg"))), name);
    lemmatizer->trees_ = read_trees(dir.filePath(qname + QStringLiteral("/trees")));
    lemmatizer->texts_ =
        read_texts(dir.filePath(QStringLiteral("vocab/strings.json")), lemmatizer->trees_);
    lemmatizer->labels_ =
        read_labels(dir.filePath(qname + QStringLiteral("/cfg")), lemmatizer->trees_.size());
    const ThincModel model = ThincModel::load(dir.filePath(qname + QStringLiteral("/model")));
    // The output layer is found by name, so a second match would leave it open which one belongs
    // to the labels. Row i of its weights scores labels_[i].
    const auto softmax = model.find_all("softmax");
    if (softmax.size() != 1) model.fail(QStringLiteral("expected one softmax layer"));
    lemmatizer->softmax_ = Linear::load(model, *softmax.front(),
                                        static_cast<std::int64_t>(lemmatizer->labels_.size()), width);
    return lemmatizer;
}

std::int64_t EditTreeLemmatizer::configure(const ConfigCfg &cfg, const std::string &name) {
    const QString qname = QString::fromStdString(name);
    const std::string section = "components." + name;
    top_k_ = static_cast<int>(cfg.find(section, "top_k").value_or(1).get<std::int64_t>());
    // Only a JSON true turns this on; a number such as 1 compares unequal to true.
    overwrite_ = cfg.find(section, "overwrite").value_or(false) == true;
    // A missing setting means "orth", whereas a null value means no backoff at all.
    const nlohmann::json backoff = cfg.find(section, "backoff").value_or("orth");
    if (backoff.is_null())
        backoff_ = Backoff::None;
    else if (backoff == "orth")
        backoff_ = Backoff::Orth;
    else if (backoff == "lemma")
        backoff_ = Backoff::Lemma;
    else
        cfg.fail(QStringLiteral("[%1] backoff must be \"orth\", \"lemma\" or null").arg(qname));
    if (top_k_ < 1) cfg.fail(QStringLiteral("[%1] top_k must be positive").arg(qname));
    // The tagger is matched by prefix, so its version number is free, while the listener must
    // match in full.
    if (cfg.string(section + ".model", "@architectures").rfind("spacy.Tagger.v", 0) != 0 ||
        cfg.string(section + ".model.tok2vec", "@architectures") != "spacy.Tok2VecListener.v1")
        cfg.fail(QStringLiteral("[%1.model] must be a tagger on the shared tok2vec").arg(qname));
    return cfg.integer(section + ".model.tok2vec", "width");
}

// Appends the rewritten part to out, recursing into prefix and suffix. For "walked" with
// prefix_len 0, suffix_len 2 and a suffix tree "ed" -> "", suffix_start is 4: "walk" is copied and
// "ed" becomes nothing. A prefix or suffix without a tree adds nothing to out. On false, out may
// already hold some text, so the caller must discard it.
bool EditTreeLemmatizer::apply_part(std::uint32_t tree_id, std::u32string_view part,
                                    std::u32string &out) const {
    const Tree &tree = trees_[tree_id];
    if (!tree.is_match) {
        const std::u32string &orig = texts_.at(tree.orig);
        if (part != orig) return false;
        out += texts_.at(tree.subst);
        return true;
    }
    // Ensures that prefix and suffix do not overlap and that the subtraction below cannot wrap: a
    // form of one code point fails a tree with suffix_len 2.
    if (std::size_t(tree.prefix_len) + tree.suffix_len > part.size()) return false;
    const std::size_t suffix_start = part.size() - tree.suffix_len;
    if (tree.prefix_tree != kNullTree &&
        !apply_part(tree.prefix_tree, part.substr(0, tree.prefix_len), out))
        return false;
    out += part.substr(tree.prefix_len, suffix_start - tree.prefix_len);
    if (tree.suffix_tree != kNullTree &&
        !apply_part(tree.suffix_tree, part.substr(suffix_start), out))
        return false;
    return true;
}

// Works on UTF-32 so that the tree lengths count code points. An empty result is a valid lemma and
// differs from nullopt.
std::optional<std::u32string> EditTreeLemmatizer::apply(std::uint32_t tree_id,
                                                        const std::u32string &form) const {
    std::u32string out;
    if (!apply_part(tree_id, form, out)) return std::nullopt;
    return out;
}

void EditTreeLemmatizer::prepare(const Doc &doc, DocRun &run) const {
    // Per token the lemma of the best tree that applies (trying the top_k best), or nullopt.
    auto lemmas = std::make_shared<std::vector<std::optional<QString>>>(doc.tokens.size());
    // The key is this component's address, under which annotate looks the vector up again; the
    // listener holds its own share of it.
    run.state[this] = lemmas;
    // Without this limit, a top_k above the number of labels would make the loop below pick
    // outputs it has already ruled out.
    const int top_k = std::min<int>(top_k_, static_cast<int>(labels_.size()));
    // doc is captured by reference, so it must outlive the listener and keep its tokens in place.
    // begin is the token index of the first row in the block.
    run.tok2vec_listeners.push_back([this, lemmas, top_k, &doc](Eigen::Index begin,
                                                                const Matrix &rows) {
        // These are raw scores. Softmax would not change their order, and only the order is used.
        Matrix scores = softmax_.forward(rows);
        for (Eigen::Index i = 0; i < scores.rows(); ++i) {
            const std::u32string form = doc.tokens[begin + i].text.toStdU32String();
            std::optional<std::u32string> lemma;
            for (int k = 0; k < top_k && !lemma; ++k) {
                Eigen::Index best = 0;
                scores.row(i).maxCoeff(&best);
                lemma = apply(labels_[static_cast<std::size_t>(best)], form);
                // Takes the tried output out of the running, so the next round finds the next
                // best. Scores {2, 5, 3} are tried as outputs 1, 2, 0 if top_k allows.
                scores(i, best) = std::numeric_limits<float>::lowest();
            }
            if (lemma) (*lemmas)[begin + i] = QString::fromStdU32String(*lemma);
        }
    });
}

void EditTreeLemmatizer::annotate(Doc &doc, DocRun &run) const {
    // If prepare stored nothing for this component, the lookup gives a null pointer, which is
    // reported below.
    const auto lemmas = std::static_pointer_cast<std::vector<std::optional<QString>>>(run.state[this]);
    if (!lemmas)
        throw base::RuntimeError(
            QStringLiteral("the lemmatizer listens to a tok2vec component that has not run"));
    for (std::size_t i = 0; i < doc.tokens.size(); ++i) {
        Token &token = doc.tokens[i];
        // A lemma set earlier wins unless overwrite is on; an empty one counts as not set.
        if (!overwrite_ && !token.lemma.isEmpty()) continue;
        if ((*lemmas)[i])
            token.lemma = *(*lemmas)[i];
        else if (backoff_ == Backoff::Orth)
            token.lemma = token.text;
        // Backoff::Lemma keeps the lemma there is; None leaves it unset.
    }
}

}  // namespace nlp
