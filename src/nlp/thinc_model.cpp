/*
 * Decodes a serialized model into a flat list of nodes and then gives checked access to them.
 * Loading reads the whole file and hands it to parse(), which keeps the buffer in the model,
 * decodes the outer msgpack map and merges its three parallel lists into one node per position.
 * The lookups below run on the finished model and compare what they find with what the caller
 * expects. Both stages report errors through ThincModel::fail(), which puts the source's name in
 * front.
 */
#include "nlp/thinc_model.h"

#include "base/errors.h"

#include <QFile>
#include <QStringList>

#include <cstring>

namespace nlp {

namespace {

using msgpack::Value;

std::string text_of(const Value &v) { return std::string(v.bytes); }

// The result points into the map passed in, so that value must outlive it. The model is needed
// only to name the source in the error.
const Value &member(const Value &map, std::string_view key, const ThincModel &model,
                    const QString &where) {
    const Value *v = map.find(key);
    if (!v) model.fail(QStringLiteral("%1 has no \"%2\"").arg(where, QString::fromUtf8(key)));
    return *v;
}

// srsly's numpy encoding: {nd: true, type: "<f4", kind, shape: [...], data: bin}.
FloatArray read_array(const Value &v, const ThincModel &model, const QString &where) {
    // The "nd" key is what marks a map as an encoded array.
    if (v.type != Value::Type::Map || !v.find("nd"))
        model.fail(QStringLiteral("%1 is not an array").arg(where));
    const Value &type = member(v, "type", model, where);
    // Only little-endian 32-bit floats pass, because the bytes are copied into the vector
    // unconverted.
    if (!type.is_text() || type.bytes != "<f4")
        model.fail(QStringLiteral("%1 has element type %2, expected <f4")
                       .arg(where, QString::fromUtf8(type.bytes)));
    FloatArray out;
    // Starting at 1 makes an empty shape a single number of 4 bytes.
    std::uint64_t count = 1;
    const Value &shape = member(v, "shape", model, where);
    if (shape.type != Value::Type::Array) model.fail(QStringLiteral("%1 has no shape").arg(where));
    // No array holds more elements than the file has bytes; the bound keeps the product exact.
    constexpr std::uint64_t kMaxElements = std::uint64_t{1} << 40;
    // Dividing the bound instead of multiplying first keeps the test itself from overflowing. A
    // zero dimension skips the division and makes the count 0, so the data must then be empty.
    for (const Value &d : shape.items) {
        if (d.type != Value::Type::UInt ||
            (d.uint_value > 0 && count > kMaxElements / d.uint_value))
            model.fail(QStringLiteral("%1 has an invalid shape").arg(where));
        out.shape.push_back(static_cast<std::int64_t>(d.uint_value));
        count *= d.uint_value;
    }
    const Value &data = member(v, "data", model, where);
    // The copy below takes its length from the data, so this equality keeps it inside the vector.
    // Shape (2, 3) gives 6 elements and needs 24 bytes.
    if (!data.is_text() || data.bytes.size() != static_cast<std::size_t>(count) * sizeof(float))
        model.fail(QStringLiteral("%1 holds %2 bytes, shape %3 needs %4")
                       .arg(where)
                       .arg(data.bytes.size())
                       .arg(shape_text(out.shape))
                       .arg(count * sizeof(float)));
    out.data.resize(static_cast<std::size_t>(count));
    std::memcpy(out.data.data(), data.bytes.data(), data.bytes.size());  // little-endian on disk
    return out;
}

}  // namespace

// Used in error messages: {300, 96} becomes "(300, 96)" and an empty shape "()".
QString shape_text(const std::vector<std::int64_t> &shape) {
    QStringList parts;
    for (auto d : shape) parts << QString::number(d);
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
}

// This does not return, so callers go on to use a pointer or iterator right after the check
// without an else branch.
void ThincModel::fail(const QString &what) const {
    throw base::RuntimeError(QStringLiteral("%1: %2").arg(source_, what));
}

ThincModel ThincModel::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(
            QStringLiteral("%1: cannot read the model file (%2)").arg(path, file.errorString()));
    return parse(file.readAll(), path);
}

// The buffer and the source name go into the model before anything is decoded: the decoded
// attributes point into that buffer, and fail() needs the name. Moving the model hands over the
// same heap block, so those views stay valid in the returned object.
ThincModel ThincModel::parse(QByteArray bytes, const QString &source) {
    ThincModel model;
    model.bytes_ = std::move(bytes);
    model.source_ = source;
    const Value root =
        msgpack::parse(std::string_view(model.bytes_.constData(), model.bytes_.size()), source);
    const Value &nodes = member(root, "nodes", model, QStringLiteral("the model"));
    const Value &attrs = member(root, "attrs", model, QStringLiteral("the model"));
    const Value &params = member(root, "params", model, QStringLiteral("the model"));
    // Position i in each of the three lists describes the same node, so the loop below can index
    // attrs and params with the node's number.
    if (nodes.type != Value::Type::Array || attrs.type != Value::Type::Array ||
        params.type != Value::Type::Array || attrs.items.size() != nodes.items.size() ||
        params.items.size() != nodes.items.size())
        model.fail(QStringLiteral("nodes, attrs and params are not lists of one length"));

    const int count = static_cast<int>(nodes.items.size());
    for (int i = 0; i < count; ++i) {
        const QString where = QStringLiteral("node %1").arg(i);
        const Value &n = nodes.items[i];
        ThincNode node;
        node.index = i;
        // The stored index must equal the position, which lets node() use a reference as a plain
        // subscript.
        const Value &index = member(n, "index", model, where);
        if (index.type != Value::Type::UInt || index.uint_value != static_cast<unsigned>(i))
            model.fail(QStringLiteral("%1 has a wrong index").arg(where));
        const Value &name = member(n, "name", model, where);
        if (name.type != Value::Type::Str) model.fail(QStringLiteral("%1 has no name").arg(where));
        node.name = text_of(name);
        const Value &dims = member(n, "dims", model, where);
        if (dims.type != Value::Type::Map) model.fail(QStringLiteral("%1 has no dims").arg(where));
        for (const auto &[k, v] : dims.entries) {
            if (!k.is_text() || !(v.is_nil() || v.type == Value::Type::UInt))
                model.fail(QStringLiteral("%1 has an invalid dim").arg(where));
            // A nil dimension is kept as a name without a value; dim() later rejects it just like
            // a missing one.
            node.dims[text_of(k)] =
                v.is_nil() ? std::nullopt : std::optional(static_cast<std::int64_t>(v.uint_value));
        }
        const Value &refs = member(n, "refs", model, where);
        if (refs.type != Value::Type::Map) model.fail(QStringLiteral("%1 has no refs").arg(where));
        for (const auto &[k, v] : refs.entries) {
            // References may point forward to nodes not read yet, so they are checked against the
            // full count and not against the nodes stored so far.
            if (!k.is_text() ||
                !(v.is_nil() || (v.type == Value::Type::UInt && v.uint_value < unsigned(count))))
                model.fail(QStringLiteral("%1 has an invalid ref").arg(where));
            node.refs[text_of(k)] = v.is_nil() ? -1 : static_cast<int>(v.uint_value);
        }
        const Value &a = attrs.items[i];
        if (a.type != Value::Type::Map) model.fail(QStringLiteral("%1 has no attrs").arg(where));
        for (const auto &[k, v] : a.entries) {
            if (!k.is_text() || v.type != Value::Type::Bin)
                model.fail(QStringLiteral("%1 has an invalid attr").arg(where));
            // Each attribute is a msgpack document of its own inside a binary value, hence the
            // second decoding.
            node.attrs[text_of(k)] = msgpack::parse(v.bytes, source);
        }
        const Value &p = params.items[i];
        if (p.type != Value::Type::Map) model.fail(QStringLiteral("%1 has no params").arg(where));
        for (const auto &[k, v] : p.entries) {
            if (!k.is_text()) model.fail(QStringLiteral("%1 has an invalid param").arg(where));
            // Skipping unset params means that param() reports them as missing.
            if (v.is_nil()) continue;
            node.params[text_of(k)] = read_array(
                v, model, QStringLiteral("param %1 of %2").arg(QString::fromUtf8(k.bytes), where));
        }
        model.nodes_.push_back(std::move(node));
    }
    if (model.nodes_.empty()) model.fail(QStringLiteral("the model has no layers"));
    return model;
}

// The range check also catches the -1 of an unset reference, and index + 1 asked of the last node.
const ThincNode &ThincModel::node(int index) const {
    if (index < 0 || index >= static_cast<int>(nodes_.size()))
        fail(QStringLiteral("missing layer reference %1").arg(index));
    return nodes_[index];
}

// The pointers lead into the model's own node list, so the model must outlive them. No match gives
// an empty list, and checking the count is left to the caller.
std::vector<const ThincNode *> ThincModel::find_all(const std::string &name) const {
    std::vector<const ThincNode *> out;
    for (const auto &n : nodes_)
        if (n.name == name) out.push_back(&n);
    return out;
}

// The shape must agree in order and number of dimensions, not just in element count: (96, 300) is
// refused where (300, 96) is expected. The result refers to the node's own array.
const FloatArray &ThincModel::param(const ThincNode &node, const std::string &name,
                                    const std::vector<std::int64_t> &shape) const {
    auto it = node.params.find(name);
    const QString where = QStringLiteral("param %1 of layer %2 (%3)")
                              .arg(QString::fromStdString(name))
                              .arg(node.index)
                              .arg(QString::fromStdString(node.name));
    if (it == node.params.end()) fail(QStringLiteral("%1 is missing").arg(where));
    if (it->second.shape != shape)
        fail(QStringLiteral("%1 has shape %2, expected %3")
                 .arg(where, shape_text(it->second.shape), shape_text(shape)));
    return it->second;
}

// An absent name, an unset value and a value of zero or less all fail, so callers can use the
// result as a size or divisor.
std::int64_t ThincModel::dim(const ThincNode &node, const std::string &name) const {
    auto it = node.dims.find(name);
    if (it == node.dims.end() || !it->second || *it->second <= 0)
        fail(QStringLiteral("layer %1 (%2) has no dimension %3")
                 .arg(node.index)
                 .arg(QString::fromStdString(node.name), QString::fromStdString(name)));
    return *it->second;
}

// Unsigned and signed integers sit in different fields of the decoded value, so the type decides
// which one to read.
std::int64_t ThincModel::int_attr(const ThincNode &node, const std::string &name) const {
    auto it = node.attrs.find(name);
    if (it == node.attrs.end() || !it->second.is_integer())
        fail(QStringLiteral("layer %1 (%2) has no integer attribute %3")
                 .arg(node.index)
                 .arg(QString::fromStdString(node.name), QString::fromStdString(name)));
    return it->second.type == msgpack::Value::Type::UInt
               ? static_cast<std::int64_t>(it->second.uint_value)
               : it->second.int_value;
}

}  // namespace nlp
