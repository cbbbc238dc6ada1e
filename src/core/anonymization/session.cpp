/*
 * Holds the two-way mapping of a session: a vector of mappings in insertion order, a hash from
 * (type, original) to a position in that vector, and a hash from alias back to original. New
 * mappings enter through register_, whether they come from a caller, a replacement, a merge or a
 * loaded document, so the same uniqueness rule covers them. Changing an alias frees the old one
 * first and then searches again. Only the vector is written to JSON; the two hashes and the suffix
 * hints are rebuilt as the rows are registered on loading.
 */
#include "core/anonymization/session.h"

#include "base/errors.h"
#include "base/text.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <utility>

namespace core::anonymization {

namespace {

QString random_session_id() { return QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper(); }

// Returns a reference into `object`, which must outlive its use.
const base::json::Json &required_field(const base::json::Json &object, const char *name) {
    const auto it = object.find(name);
    if (it == object.end()) throw base::KeyError(QStringLiteral("'%1'").arg(QLatin1String(name)));
    return *it;
}

QString text_field(const base::json::Json &object, const char *name) {
    const base::json::Json &value = required_field(object, name);
    if (!value.is_string())
        throw base::ValueError(
            QStringLiteral("Campo '%1' non valido nella sessione").arg(QLatin1String(name)));
    return base::json::to_q(value);
}

QString candidate_alias(const QString &proposed, int n) {
    if (n == 1) return proposed;
    return proposed + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
}

// The proposal and suffix number of which `alias` is a candidate besides being its own (n = 1).
std::optional<std::pair<QString, int>> as_suffixed_candidate(const QString &alias) {
    // The last " (" is taken, so "A (2) (3)" splits into "A (2)" and 3, just as candidate_alias
    // would have built it.
    const qsizetype open = alias.lastIndexOf(QStringLiteral(" ("));
    if (open < 0 || !alias.endsWith(QLatin1Char(')'))) return std::nullopt;
    // For "X (12)", open is 1 and the size 6, so two characters from index 3 are taken: "12".
    const QStringView digits = QStringView(alias).sliced(open + 2, alias.size() - open - 3);
    // candidate_alias never writes a leading zero, and nine digits always fit in an int.
    if (digits.isEmpty() || digits.size() > 9 || digits.front() == QLatin1Char('0'))
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    const int n = digits.toInt();
    if (n < 2) return std::nullopt;
    return std::make_pair(alias.left(open), n);
}

}  // namespace

Session::Session(const std::optional<QString> &session_id)
    : id_(session_id && !session_id->isEmpty() ? *session_id : random_session_id()),
      created_at_(base::DateTime::now_local()) {}

std::optional<QString> Session::get_alias(const QString &entity_type,
                                          const QString &original) const {
    const auto it = forward_index_.constFind(Pair(entity_type, original));
    // A removed original yields a present but empty string, which differs from nullopt for an
    // unknown pair.
    if (it == forward_index_.cend()) return std::nullopt;
    return forward_[*it].alias;
}

// Only finds a free alias and does not reserve it; the caller must follow with add_reverse. With
// "Rossi" and "Rossi (2)" taken, n stops at 3 and "Rossi (3)" is returned.
QString Session::unique_alias(const QString &proposed) {
    if (proposed.isEmpty()) return proposed;
    int n = first_free_candidate_.value(proposed, 1);
    while (reverse_.contains(candidate_alias(proposed, n))) ++n;
    // The hint may name a candidate that is about to be taken; the next search starts there and
    // steps past it.
    if (n > 1) first_free_candidate_.insert(proposed, n);
    return candidate_alias(proposed, n);
}

void Session::add_reverse(const QString &alias, const QString &original) {
    if (alias.isEmpty()) return;
    reverse_.insert(alias, ReverseEntry{original, next_reverse_order_++});
}

// A freed alias is again the first free candidate of the proposals it answers.
void Session::remove_reverse(const QString &alias) {
    reverse_.remove(alias);
    // The alias is candidate 1 of itself, so dropping its hint restarts that search at 1.
    first_free_candidate_.remove(alias);
    if (const auto suffixed = as_suffixed_candidate(alias)) {
        const auto it = first_free_candidate_.find(suffixed->first);
        // The hint is only ever lowered: if "Rossi (2)" is freed while the hint for "Rossi" is 5,
        // it becomes 2, otherwise the gap would never be found.
        if (it != first_free_candidate_.end() && *it > suffixed->second) *it = suffixed->second;
    }
}

void Session::register_(const QString &entity_type, const QString &original, const QString &alias) {
    const Pair pair(entity_type, original);
    if (forward_index_.contains(pair)) return;
    const QString stored = unique_alias(alias);
    // Must run before the push_back, as the current size is the index the new mapping will get.
    forward_index_.insert(pair, static_cast<qsizetype>(forward_.size()));
    forward_.push_back(Mapping{entity_type, original, stored});
    add_reverse(stored, original);
}

QString Session::update_alias(const QString &entity_type, const QString &original,
                              const QString &alias) {
    const auto it = forward_index_.constFind(Pair(entity_type, original));
    if (it == forward_index_.cend())
        throw base::KeyError(
            QStringLiteral("Mappatura non trovata: %1 / %2").arg(entity_type, original));
    Mapping &mapping = forward_[*it];

    const QString trimmed = base::text::strip(alias);
    // Both checks throw before anything changes, so a failed update leaves the session as it was.
    if (trimmed.isEmpty()) throw base::ValueError(QStringLiteral("L'alias non può essere vuoto"));
    if (trimmed == mapping.alias) return mapping.alias;

    // The old alias is freed before the search so that it can be reused: changing "Rossi (2)" to
    // "Rossi" while another original holds "Rossi" gives "Rossi (2)" again, not "Rossi (3)". An
    // empty old alias has no reverse entry, so nothing is freed.
    const auto own = reverse_.constFind(mapping.alias);
    if (own != reverse_.cend() && own->original == original) remove_reverse(mapping.alias);

    mapping.alias = unique_alias(trimmed);
    add_reverse(mapping.alias, original);
    return mapping.alias;
}

std::optional<QString> Session::reverse_lookup(const QString &alias) const {
    const auto it = reverse_.constFind(alias);
    if (it == reverse_.cend()) return std::nullopt;
    return it->original;
}

std::optional<QString> Session::get_entity_type(const QString &original) const {
    // A linear scan, because forward_index_ can only be searched with the type known.
    for (const Mapping &mapping : forward_) {
        if (mapping.original == original) return mapping.entity_type;
    }
    return std::nullopt;
}

// Id, creation time and next_reverse_order_ stay; the order numbers are only compared with each
// other, so they need not restart at 0.
void Session::clear() {
    forward_.clear();
    forward_index_.clear();
    reverse_.clear();
    first_free_candidate_.clear();
}

void Session::replace_mappings(const std::vector<mapping_transfer::MappingEntry> &entries) {
    clear();
    for (const mapping_transfer::MappingEntry &entry : entries)
        register_(entry.entity_type(), entry.original(), entry.alias());
}

void Session::merge_mappings(const std::vector<mapping_transfer::MappingEntry> &new_entries) {
    QSet<QString> originals;
    for (const Mapping &mapping : forward_) originals.insert(mapping.original);
    for (const mapping_transfer::MappingEntry &entry : new_entries) {
        if (originals.contains(entry.original())) continue;
        register_(entry.entity_type(), entry.original(), entry.alias());
        // Makes a later new entry with the same original, even under another type, be skipped too:
        // the first one wins.
        originals.insert(entry.original());
    }
}

QStringList Session::aliases_by_length_desc() const {
    struct Item {
        qsizetype length;
        quint64 order;
        QString alias;
    };
    std::vector<Item> items;
    items.reserve(reverse_.size());
    for (auto it = reverse_.cbegin(); it != reverse_.cend(); ++it)
        items.push_back(Item{base::text::cp_length(it.key()), it->order, it.key()});
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        // QHash iterates in no fixed order, so the insertion number settles ties and makes the
        // result repeatable. "Rossi (2)", with 9 code points, comes before "Rossi" with 5.
        return a.length != b.length ? a.length > b.length : a.order < b.order;
    });
    QStringList aliases;
    aliases.reserve(static_cast<qsizetype>(items.size()));
    for (Item &item : items) aliases.append(std::move(item.alias));
    return aliases;
}

base::json::Json mappings_json(const std::vector<Mapping> &mappings) {
    using base::json::Json;
    using base::json::to_std;
    Json rows = Json::array();
    for (const Mapping &mapping : mappings) {
        Json row = Json::object();
        row["entity_type"] = to_std(mapping.entity_type);
        row["original"] = to_std(mapping.original);
        row["alias"] = to_std(mapping.alias);
        rows.push_back(std::move(row));
    }
    return rows;
}

base::json::Json Session::to_dict() const {
    using base::json::Json;
    using base::json::to_std;
    Json document = Json::object();
    document["id"] = to_std(id_);
    document["created_at"] = to_std(created_at_.isoformat());
    document["mappings"] = mappings_json(forward_);
    return document;
}

Session Session::from_dict(const base::json::Json &data) {
    if (!data.is_object())
        throw base::ValueError(QStringLiteral("Documento di sessione non valido"));
    const base::json::Json &id = required_field(data, "id");
    std::optional<QString> session_id;
    // A null id is accepted and leads to a new random one; a missing id has already thrown.
    if (!id.is_null()) session_id = text_field(data, "id");
    Session session(session_id);
    session.created_at_ = base::DateTime::from_isoformat(text_field(data, "created_at"));

    const auto mappings = data.find("mappings");
    // A document without "mappings" is a valid empty session, whereas a null or other non-array
    // value throws.
    if (mappings == data.end()) return session;
    if (!mappings->is_array())
        throw base::ValueError(QStringLiteral("Campo 'mappings' non valido nella sessione"));
    // Aliases saved by to_dict are already distinct unless empty, so they come back unchanged. In
    // a document with repeated aliases the later row gets a suffix, and a repeated (type,
    // original) pair keeps its first row.
    for (const base::json::Json &object : *mappings) {
        if (!object.is_object())
            throw base::ValueError(QStringLiteral("Mappatura non valida nella sessione"));
        session.register_(text_field(object, "entity_type"), text_field(object, "original"),
                          text_field(object, "alias"));
    }
    return session;
}

}  // namespace core::anonymization
