#include "core/documents/readers/docx_package.h"

#include "base/errors.h"
#include "base/regular_file.h"

#include <QFile>

#include <zip.h>

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace core::documents::readers {

namespace {

constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kMarkupCompatibilityNamespace[] =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kDocumentContentType[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// Limits on one XML part, so that a hostile package (a few megabytes inflating to gigabytes) is
// refused before it is inflated and reading costs a bounded multiple of the part. A
// thousand-page report's main part is tens of megabytes, stored at a tenth of that or more.
constexpr zip_uint64_t kMaxPartBytes = 128ull * 1024 * 1024;
// Above this size a part must be stored at no less than 1/kMaxInflation of its size.
constexpr zip_uint64_t kInflationCheckedFrom = 16ull * 1024 * 1024;
constexpr zip_uint64_t kMaxInflation = 200;
// The parsed tree takes a node per element and text and an attribute record per attribute;
// estimated from the markup before parsing, it must stay within this.
constexpr zip_uint64_t kMaxTreeBytes = 768ull * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

ZipArchive open_archive(const QString &path) {
    const base::RegularFile file(path);
    int error_code = 0;
    zip_t *archive = zip_open(QFile::encodeName(file.stable_path()).constData(), ZIP_RDONLY,
                              &error_code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, error_code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw base::ValueError(
            QStringLiteral("File is not a zip file: '%1' (%2)").arg(path, reason));
    }
    return ZipArchive(archive);
}

[[noreturn]] void refuse_entry(const QString &name, const QString &reason) {
    throw base::ValueError(
        QStringLiteral("Damaged entry '%1' in the package: %2").arg(name, reason));
}

// An inflated part in memory from pugixml's allocator, which an in-place parse takes over: the
// part is held once, not copied.
class PartBytes {
public:
    explicit PartBytes(size_t size)
        : data_(static_cast<char *>(pugi::get_memory_allocation_function()(size == 0 ? 1 : size))),
          size_(size) {
        if (data_ == nullptr) throw std::bad_alloc();
    }
    ~PartBytes() {
        if (data_ != nullptr) pugi::get_memory_deallocation_function()(data_);
    }
    PartBytes(PartBytes &&other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(other.size_) {}
    PartBytes(const PartBytes &) = delete;
    PartBytes &operator=(const PartBytes &) = delete;
    PartBytes &operator=(PartBytes &&) = delete;

    char *data() const { return data_; }
    size_t size() const { return size_; }
    // Hands the memory to whoever frees it with pugixml's deallocation function.
    char *release() { return std::exchange(data_, nullptr); }

private:
    char *data_;
    size_t size_;
};

std::optional<PartBytes> read_entry(zip_t *archive, const QString &name) {
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t stat;
    if (zip_stat(archive, utf8.constData(), 0, &stat) != 0) return std::nullopt;
    // Everything is decided on the declared sizes before a byte is inflated.
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kMaxPartBytes)
        refuse_entry(name, QStringLiteral("size %1 not accepted").arg(stat.size));
    if (stat.size > kInflationCheckedFrom && (stat.valid & ZIP_STAT_COMP_SIZE) != 0 &&
        stat.size / kMaxInflation > stat.comp_size)
        refuse_entry(name, QStringLiteral("%1 bytes stored in %2 inflate beyond any document")
                               .arg(stat.size)
                               .arg(stat.comp_size));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(zip_fopen(archive, utf8.constData(), 0),
                                                            zip_fclose);
    if (!file) refuse_entry(name, QString::fromUtf8(zip_strerror(archive)));
    PartBytes bytes(stat.size);
    char beyond = 0;
    if (zip_fread(file.get(), bytes.data(), stat.size) != zip_int64_t(stat.size))
        refuse_entry(name, QString::fromUtf8(zip_file_strerror(file.get())));
    // The declared size is the limit of what is inflated, whatever the data holds.
    if (zip_fread(file.get(), &beyond, 1) != 0)
        refuse_entry(name, QStringLiteral("inflates beyond its declared size %1").arg(stat.size));
    return bytes;
}

// What the parsed tree of `bytes` will take at most: a node for every "<" and for the text
// after it, an attribute record for every "=".
zip_uint64_t tree_bytes_estimate(const PartBytes &bytes) {
    constexpr zip_uint64_t kNodeBytes = sizeof(void *) * 8;
    constexpr zip_uint64_t kAttributeBytes = sizeof(void *) * 5;
    zip_uint64_t tags = 0;
    zip_uint64_t attributes = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        tags += bytes.data()[i] == '<';
        attributes += bytes.data()[i] == '=';
    }
    return (2 * tags + 1) * kNodeBytes + attributes * kAttributeBytes;
}

// Readers walk content controls, text boxes and nested tables recursively: a part nested deeper
// than any document is refused instead of exhausting the stack.
constexpr int kMaxElementDepth = 256;

class DepthCheck : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node &) override {
        too_deep = depth() > kMaxElementDepth;
        return !too_deep;
    }
    bool too_deep = false;
};

// Renames the elements and attributes of one namespace to a fixed prefix. The walk is not
// recursive: pugixml's traversal keeps a deeply nested document off the call stack.
class PrefixNormaliser : public pugi::xml_tree_walker {
public:
    PrefixNormaliser(std::string from, std::string to)
        : from_(std::move(from)), to_(std::move(to)) {}

    bool for_each(pugi::xml_node &node) override {
        if (node.type() != pugi::node_element) return true;
        rename(node);
        if (!from_.empty())
            for (pugi::xml_attribute attribute : node.attributes()) rename(attribute);
        return true;
    }

private:
    template <typename Item>
    void rename(Item item) const {
        const std::string name = item.name();
        const bool in_namespace =
            from_.empty() ? name.find(':') == std::string::npos : name.rfind(from_, 0) == 0;
        if (in_namespace) item.set_name((to_ + name.substr(from_.size())).c_str());
    }

    std::string from_;  // "" for the default namespace
    std::string to_;
};

// Gives the namespace the prefix `wanted`, so lookups can use fixed names.
void normalise_prefix(pugi::xml_document &xml, const char *namespace_uri, const char *wanted) {
    pugi::xml_node root = xml.document_element();
    std::optional<std::string> prefix;
    for (const pugi::xml_attribute attribute : root.attributes()) {
        if (std::strcmp(attribute.value(), namespace_uri) != 0) continue;
        const std::string name = attribute.name();
        if (name == "xmlns") prefix = std::string();
        if (name.rfind("xmlns:", 0) == 0) prefix = name.substr(6);
    }
    if (!prefix || *prefix == wanted) return;
    PrefixNormaliser normaliser(prefix->empty() ? std::string() : *prefix + ":",
                                std::string(wanted) + ":");
    normaliser.for_each(root);
    root.traverse(normaliser);
}

class Package {
public:
    explicit Package(const QString &path) : archive_(open_archive(path)) {}

    PartBytes required(const QString &name) const {
        if (auto bytes = read_entry(archive_.get(), name)) return std::move(*bytes);
        throw base::KeyError(
            QStringLiteral("There is no item named '%1' in the archive").arg(name));
    }

    void parse(const QString &name, PartBytes bytes, pugi::xml_document &into) const {
        if (tree_bytes_estimate(bytes) > kMaxTreeBytes)
            refuse_entry(name,
                         QStringLiteral("too much markup to read in %1 bytes").arg(bytes.size()));
        const size_t size = bytes.size();
        const pugi::xml_parse_result result = into.load_buffer_inplace_own(
            bytes.release(), size, pugi::parse_default | pugi::parse_ws_pcdata);
        if (!result)
            throw base::ValueError(QStringLiteral("Malformed XML in '%1' at offset %2: %3")
                                       .arg(name)
                                       .arg(result.offset)
                                       .arg(QString::fromUtf8(result.description())));
        DepthCheck depth;
        into.traverse(depth);
        if (depth.too_deep)
            refuse_entry(name, QStringLiteral("elements nested deeper than %1 levels")
                                   .arg(kMaxElementDepth));
    }

    // The target of the first relationship of `source_part` whose type ends with `type_suffix`,
    // as a part name inside the package; empty when there is none.
    QString related_part(const QString &source_part, const char *type_suffix) const {
        const qsizetype slash = source_part.lastIndexOf('/');
        const QString folder = slash < 0 ? QString() : source_part.left(slash + 1);
        const QString rels_name = folder + "_rels/" + source_part.mid(slash + 1) + ".rels";
        auto bytes = read_entry(archive_.get(), rels_name);
        if (!bytes) return {};
        pugi::xml_document rels;
        parse(rels_name, std::move(*bytes), rels);
        normalise_prefix(rels, kRelationshipsNamespace, "r");
        for (const pugi::xml_node relationship : rels.child("r:Relationships").children()) {
            const QString type = QString::fromUtf8(relationship.attribute("Type").value());
            if (!type.endsWith(QLatin1String(type_suffix))) continue;
            if (QLatin1String(relationship.attribute("TargetMode").value()) == "External") continue;
            const QString target = QString::fromUtf8(relationship.attribute("Target").value());
            return target.startsWith('/') ? target.mid(1) : folder + target;
        }
        return {};
    }

    QString content_type(const QString &part) const {
        pugi::xml_document types;
        parse("[Content_Types].xml", required("[Content_Types].xml"), types);
        const QString part_name = "/" + part;
        for (const pugi::xml_node node : types.document_element().children()) {
            const QLatin1String name(node.name());
            if (!name.endsWith(QLatin1String("Override"))) continue;
            if (QString::fromUtf8(node.attribute("PartName").value())
                    .compare(part_name, Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(node.attribute("ContentType").value());
        }
        // Without an override, the part has the default type of its extension.
        const QString file_name = part.mid(part.lastIndexOf('/') + 1);
        const qsizetype dot = file_name.lastIndexOf('.');
        if (dot < 0) return {};
        const QString extension = file_name.mid(dot + 1);
        for (const pugi::xml_node node : types.document_element().children()) {
            const QLatin1String name(node.name());
            if (!name.endsWith(QLatin1String("Default"))) continue;
            if (QString::fromUtf8(node.attribute("Extension").value())
                    .compare(extension, Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(node.attribute("ContentType").value());
        }
        return {};
    }

private:
    ZipArchive archive_;
};

}  // namespace

DocxParts open_docx(const QString &path) {
    const Package package(path);
    const QString document_part = package.related_part("", "/officeDocument");
    if (document_part.isEmpty())
        throw base::ValueError(
            QStringLiteral("file '%1' is not a Word file: no main document part").arg(path));
    const QString type = package.content_type(document_part);
    if (type != QLatin1String(kDocumentContentType))
        throw base::ValueError(
            QStringLiteral("file '%1' is not a Word file, content type is '%2'").arg(path, type));

    DocxParts parts;
    package.parse(document_part, package.required(document_part), parts.document);
    normalise_prefix(parts.document, kWordNamespace, "w");
    normalise_prefix(parts.document, kMarkupCompatibilityNamespace, "mc");
    const QString styles_part = package.related_part(document_part, "/styles");
    if (!styles_part.isEmpty()) {
        package.parse(styles_part, package.required(styles_part), parts.styles);
        normalise_prefix(parts.styles, kWordNamespace, "w");
    }
    return parts;
}

}  // namespace core::documents::readers
