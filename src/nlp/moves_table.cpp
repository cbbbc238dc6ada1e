/*
 * Extracts the JSON text from a moves file and turns such text into a flat list of actions. The
 * two steps are separate: ordered_moves takes the text itself and uses its source argument only
 * for error messages. A position in the list is meaningful, as it is matched with a model output,
 * so filtering and duplicate removal happen while the list is built and keep the remaining order.
 */
#include "nlp/moves_table.h"

#include "base/errors.h"
#include "nlp/msgpack_reader.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace nlp {

namespace {

[[noreturn]] void fail(const QString &source, const QString &what) {
    throw base::RuntimeError(QStringLiteral("%1: %2").arg(source, what));
}

}  // namespace

std::string read_moves_json(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("cannot read the moves file (%1)").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    const msgpack::Value root =
        msgpack::parse(std::string_view(bytes.constData(), bytes.size()), path);
    const msgpack::Value *moves = root.find("moves");
    if (!moves || moves->type != msgpack::Value::Type::Str)
        fail(path, QStringLiteral("no \"moves\" text"));
    // The parsed value only views the local byte array, so the text is copied out before that
    // array goes away.
    return std::string(moves->bytes);
}

std::vector<MoveLabel> ordered_moves(const std::string &json, int n_codes, const QString &source,
                                     bool (*accept)(const MoveLabel &)) {
    // With exceptions turned off, a syntax error yields a discarded value, which fails the object
    // test below like any other wrong type.
    const nlohmann::json moves = nlohmann::json::parse(json, nullptr, false);
    if (!moves.is_object()) fail(source, QStringLiteral("\"moves\" is not a JSON object"));

    std::map<std::string, nlohmann::json> by_action;
    for (const auto &[key, labels] : moves.items()) by_action[key] = labels;
    std::vector<MoveLabel> out;
    const auto add = [&](int code, const std::string &label) {
        const MoveLabel item{code, label};
        if (accept && !accept(item)) return;
        if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    };
    std::vector<std::pair<std::int64_t, std::string>> deferred;
    std::map<std::string, std::vector<int>> deferred_codes;
    for (const auto &[key, labels] : by_action) {
        if (key.size() != 1 || key[0] < '0' || key[0] >= '0' + n_codes)
            fail(source, QStringLiteral("unknown action \"%1\"").arg(QString::fromStdString(key)));
        const int code = key[0] - '0';
        if (!labels.is_object())
            fail(source,
                 QStringLiteral("action %1 has no label table").arg(QString::fromStdString(key)));
        std::vector<std::pair<std::int64_t, std::string>> sorted;
        for (const auto &[label, freq] : labels.items()) {
            if (!freq.is_number_integer())
                fail(source, QStringLiteral("label \"%1\" has no integer frequency")
                                 .arg(QString::fromStdString(label)));
            sorted.emplace_back(freq.get<std::int64_t>(), label);
        }
        // Sorting through reverse iterators gives descending order, with equal frequencies falling
        // back to descending labels: (5, A), (5, B), (2, C) comes out as B, A, C.
        std::sort(sorted.rbegin(), sorted.rend());
        for (const auto &[freq, label] : sorted) {
            if (freq < 0) {
                deferred.emplace_back(freq, label);
                // A label deferred under actions 2 and 3 has two entries in the deferred list, but
                // the first one visited adds it for both codes; add() then drops the repeats from
                // the second.
                deferred_codes[label].push_back(code);
            } else {
                add(code, label);
            }
        }
    }
    std::sort(deferred.rbegin(), deferred.rend());
    for (const auto &[freq, label] : deferred)
        for (int code : deferred_codes[label]) add(code, label);
    if (out.empty()) fail(source, QStringLiteral("no actions"));
    return out;
}

}  // namespace nlp
