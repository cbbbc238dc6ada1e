#pragma once

// A thinc model file (msgpack of Model.to_dict(): nodes, attrs, params in breadth-first order),
// read without rebuilding the layer tree: callers find layers by name, refs and attributes.

#include "nlp/msgpack_reader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nlp {

struct FloatArray {
    std::vector<std::int64_t> shape;
    std::vector<float> data;  // C order
};

struct ThincNode {
    int index = 0;
    std::string name;
    std::map<std::string, std::optional<std::int64_t>> dims;
    std::map<std::string, int> refs;              // -1 for an unset reference
    std::map<std::string, msgpack::Value> attrs;  // decoded from their msgpack blobs
    std::map<std::string, FloatArray> params;     // unset params are left out
};

class ThincModel {
public:
    // Throws base::RuntimeError naming the file on anything malformed.
    static ThincModel load(const QString &path);
    static ThincModel parse(QByteArray bytes, const QString &source);

    const std::vector<ThincNode> &nodes() const { return nodes_; }
    const ThincNode &node(int index) const;
    const QString &source() const { return source_; }

    // Every node with that name, in breadth-first order.
    std::vector<const ThincNode *> find_all(const std::string &name) const;
    // The node's param, checked against the expected shape.
    const FloatArray &param(const ThincNode &node, const std::string &name,
                            const std::vector<std::int64_t> &shape) const;
    std::int64_t dim(const ThincNode &node, const std::string &name) const;
    std::int64_t int_attr(const ThincNode &node, const std::string &name) const;
    [[noreturn]] void fail(const QString &what) const;

private:
    QByteArray bytes_;  // attrs point into it
    QString source_;
    std::vector<ThincNode> nodes_;
};

QString shape_text(const std::vector<std::int64_t> &shape);

}  // namespace nlp
