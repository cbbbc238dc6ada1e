#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <utility>

namespace core::mapping_transfer {

// One imported mapping: the unit of import, diff, replace and merge. A value: it cannot be
// changed once built; two entries are equal when their three fields are.
class MappingEntry {
public:
    MappingEntry(QString entity_type, QString original, QString alias)
        : entity_type_(std::move(entity_type)),
          original_(std::move(original)),
          alias_(std::move(alias)) {}

    const QString &entity_type() const { return entity_type_; }
    const QString &original() const { return original_; }
    const QString &alias() const { return alias_; }

    bool operator==(const MappingEntry &other) const = default;

private:
    QString entity_type_;
    QString original_;
    QString alias_;
};

inline size_t qHash(const MappingEntry &entry, size_t seed = 0) {
    return qHashMulti(seed, entry.entity_type(), entry.original(), entry.alias());
}

}  // namespace core::mapping_transfer

template <>
struct std::hash<core::mapping_transfer::MappingEntry> {
    size_t operator()(const core::mapping_transfer::MappingEntry &entry) const {
        return core::mapping_transfer::qHash(entry);
    }
};
