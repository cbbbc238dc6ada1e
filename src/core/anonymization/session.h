#pragma once

// The session mapping between originals and aliases. Within a session every non-empty alias
// stands for exactly one original, so aliases in a returned text can be turned back.

#include "base/datetime.h"
#include "base/json_writer.h"
#include "core/mapping_transfer/mapping_entry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace core::anonymization {

// One mapping as the session walks them: (entity type, original, alias).
struct Mapping {
    QString entity_type;
    QString original;
    QString alias;
};

// The session's mappings as stored and exported: objects with "entity_type", "original", "alias".
base::json::Json mappings_json(const std::vector<Mapping> &mappings);

class Session {
public:
    // An empty or absent id gets 8 random upper-case hexadecimal digits.
    explicit Session(const std::optional<QString> &session_id = std::nullopt);

    const QString &id() const { return id_; }
    const base::DateTime &created_at() const { return created_at_; }
    qsizetype mapping_count() const { return static_cast<qsizetype>(forward_.size()); }

    std::optional<QString> get_alias(const QString &entity_type, const QString &original) const;
    // Keeps an existing pair's alias; makes a clashing alias unique with " (n)", n from 2.
    // The empty alias marks a removed original: it is stored as it is for every such original
    // and never enters the reverse map, so it can neither clash nor be turned back.
    void register_(const QString &entity_type, const QString &original, const QString &alias);
    // Throws KeyError for an unknown pair and ValueError for an alias empty after trimming.
    QString update_alias(const QString &entity_type, const QString &original, const QString &alias);
    std::optional<QString> reverse_lookup(const QString &alias) const;
    // The type of the first mapping, in insertion order, whose original equals the text.
    std::optional<QString> get_entity_type(const QString &original) const;
    // The live mappings in insertion order; do not change the session while walking them.
    const std::vector<Mapping> &iter_mappings() const { return forward_; }

    void replace_mappings(const std::vector<mapping_transfer::MappingEntry> &entries);
    // Skips every entry whose original the session already maps, under any type.
    void merge_mappings(const std::vector<mapping_transfer::MappingEntry> &new_entries);
    // Every alias of the reverse map, longest (in code points) first, stable.
    QStringList aliases_by_length_desc() const;

    base::json::Json to_dict() const;
    // Throws KeyError for a missing field and ValueError for a value of the wrong kind.
    static Session from_dict(const base::json::Json &data);

    // The session document as one Fernet token. A bad key throws ValueError before any file
    // is touched; the file is replaced only once the new token is written whole.
    void save_encrypted(const QString &path, const QByteArray &key) const;
    // Throws InvalidToken for a wrong key or a damaged file, ValueError for a plaintext that is
    // not UTF-8 JSON.
    static Session load_encrypted(const QString &path, const QByteArray &key);

private:
    using Pair = std::pair<QString, QString>;
    struct ReverseEntry {
        QString original;
        quint64 order;  // insertion order of the reverse map
    };

    QString unique_alias(const QString &proposed);
    void add_reverse(const QString &alias, const QString &original);
    void remove_reverse(const QString &alias);
    void clear();

    QString id_;
    base::DateTime created_at_;
    std::vector<Mapping> forward_;
    QHash<Pair, qsizetype> forward_index_;
    QHash<QString, ReverseEntry> reverse_;
    quint64 next_reverse_order_ = 0;
    // Per proposed alias, the first suffix number whose candidate may still be free (1 stands for
    // the alias itself): every candidate before it is taken. Keeps making many equal proposals
    // unique linear in their number.
    QHash<QString, int> first_free_candidate_;
};

}  // namespace core::anonymization
