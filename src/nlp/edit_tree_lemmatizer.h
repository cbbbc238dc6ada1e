#pragma once

// The "trainable_lemmatizer" component (spaCy's edit tree lemmatizer): a softmax over edit trees
// on the shared tok2vec's output. Each tree rewrites a form into its lemma by keeping a middle
// part and rewriting prefix and suffix; the best tree that applies to the token is used (trying
// the top_k best), else the backoff attribute (the text) stands as the lemma.

#include "nlp/component.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace nlp {

class ConfigCfg;

class EditTreeLemmatizer : public Component {
public:
    // Reads config.cfg, <name>/{cfg,model,trees} and vocab/strings.json (the texts of the
    // trees' substitutions). Throws base::RuntimeError.
    static std::unique_ptr<EditTreeLemmatizer> load(const QString &pipeline_dir,
                                                    const std::string &name);

    void prepare(const Doc &doc, DocRun &run) const override;
    void annotate(Doc &doc, DocRun &run) const override;

    struct Tree {
        bool is_match = false;
        std::uint32_t prefix_len = 0, suffix_len = 0;  // match nodes
        std::uint32_t prefix_tree = 0, suffix_tree = 0;
        std::uint64_t orig = 0;  // substitution nodes: string IDs
        std::uint64_t subst = 0;
    };
    // The lemma tree_id makes of form, or nullopt when it does not apply.
    std::optional<std::u32string> apply(std::uint32_t tree_id, const std::u32string &form) const;

private:
    // Takes the settings of [components.<name>]; returns the width of the shared tok2vec.
    std::int64_t configure(const ConfigCfg &cfg, const std::string &name);
    bool apply_part(std::uint32_t tree_id, std::u32string_view part, std::u32string &out) const;

    std::vector<Tree> trees_;
    std::vector<std::uint32_t> labels_;  // model output -> tree
    std::unordered_map<std::uint64_t, std::u32string> texts_;  // substitutions by string ID
    Linear softmax_;
    int top_k_ = 1;
    enum class Backoff { None, Orth, Lemma } backoff_ = Backoff::Orth;
    bool overwrite_ = false;
};

}  // namespace nlp
