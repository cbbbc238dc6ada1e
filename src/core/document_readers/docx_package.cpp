/*
 * Opens a .docx as a zip archive, finds its main document and style parts by following the
 * package's relationships, and hands both back as parsed XML whose Word names carry the prefix
 * "w:". open_docx drives the work: a Package owns the archive for the length of the call, a
 * relationship yields a part name, the content type confirms the main part, and the bytes are then
 * parsed and their prefixes made uniform. Prefixes must be settled before a lookup by name,
 * because pugixml treats "w:p" as a plain string and knows nothing of namespaces.
 */
#include "core/document_readers/docx_package.h"

#include "base/errors.h"
#include "base/regular_file.h"

#include <QFile>

#include <zip.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace core::document_readers {

namespace {

constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kDocumentContentType[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// Far above the XML of any real document (a thousand-page report is tens of megabytes).
constexpr zip_uint64_t kMaxPartBytes = 512ull * 1024 * 1024;

// The archive is only read, so it is discarded rather than closed: zip_close could fail and leave
// the handle open, while zip_discard frees it in one step.
struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

ZipArchive open_archive(const QString &path) {
    const base::RegularFile file(path);
    int error_code = 0;
    zip_t *archive = zip_open(QFile::encodeName(file.stable_path()).constData(), ZIP_RDONLY,
                              &error_code);
    // With no archive to ask, the reason has to be built from the bare error code. The string
    // belongs to the zip_error_t, so it is copied into a QString before zip_error_fini releases
    // it.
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

// An entry that cannot be found gives nullopt, so callers can treat it as optional; one that is
// found but cannot be read in full throws ValueError.
std::optional<QByteArray> read_entry(zip_t *archive, const QString &name) {
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t stat;
    if (zip_stat(archive, utf8.constData(), 0, &stat) != 0) return std::nullopt;
    // A damaged or hostile package may declare any size; refuse it rather than allocate it.
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kMaxPartBytes)
        throw base::ValueError(
            QStringLiteral("Damaged entry '%1' in the package: size %2 not accepted")
                .arg(name)
                .arg(stat.size));
    // Holding the handle in a unique_ptr closes it on the throwing path too, and zip_fclose is not
    // called when zip_fopen returned null.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(zip_fopen(archive, utf8.constData(), 0),
                                                            zip_fclose);
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    // One call asks for the whole entry. A short read and the error result -1 both differ from the
    // declared size, so the uninitialised array is returned only once it is completely filled.
    if (!file || zip_fread(file.get(), bytes.data(), stat.size) != zip_int64_t(stat.size))
        throw base::ValueError(QStringLiteral("Damaged entry '%1' in the package: %2")
                                   .arg(name, QString::fromUtf8(zip_strerror(archive))));
    return bytes;
}

// Renames the elements and attributes of one namespace to a fixed prefix. The walk is not
// recursive: pugixml's traversal keeps a deeply nested document off the call stack.
class PrefixNormaliser : public pugi::xml_tree_walker {
public:
    PrefixNormaliser(std::string from, std::string to)
        : from_(std::move(from)), to_(std::move(to)) {}

    bool for_each(pugi::xml_node &node) override {
        // Text, comments and other node kinds carry no prefix; returning true for them keeps the
        // traversal going, since false would end it.
        if (node.type() != pugi::node_element) return true;
        rename(node);
        // A default namespace applies to elements but not to unprefixed attributes. With from_
        // empty the attributes therefore keep their names, and lookups such as "Type" or "Target"
        // still match.
        if (!from_.empty())
            for (pugi::xml_attribute attribute : node.attributes()) rename(attribute);
        return true;
    }

private:
    template <typename Item>
    void rename(Item item) const {
        const std::string name = item.name();
        // Both forms of from_ go through the same substr. With "x:" to "w:", "x:p" becomes "w:p";
        // with "" to "r:", "Relationships" becomes "r:Relationships", while a name that already
        // has a colon belongs to another namespace and stays.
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
    // Two different cases: nullopt means the root declares no such namespace, an empty string
    // means it is declared as the default one.
    std::optional<std::string> prefix;
    for (const pugi::xml_attribute attribute : root.attributes()) {
        if (std::strcmp(attribute.value(), namespace_uri) != 0) continue;
        const std::string name = attribute.name();
        if (name == "xmlns") prefix = std::string();
        if (name.rfind("xmlns:", 0) == 0) prefix = name.substr(6);
    }
    // An undeclared namespace leaves the tree as it is, and lookups under the wanted prefix then
    // find nothing. A prefix that already matches saves the walk.
    if (!prefix || *prefix == wanted) return;
    PrefixNormaliser normaliser(prefix->empty() ? std::string() : *prefix + ":",
                                std::string(wanted) + ":");
    // traverse visits only the descendants of its starting node, so the root has to be renamed
    // separately.
    normaliser.for_each(root);
    root.traverse(normaliser);
}

class Package {
public:
    explicit Package(const QString &path) : archive_(open_archive(path)) {}

    QByteArray required(const QString &name) const {
        if (auto bytes = read_entry(archive_.get(), name)) return *bytes;
        throw base::KeyError(
            QStringLiteral("There is no item named '%1' in the archive").arg(name));
    }

    void parse(const QString &name, const QByteArray &bytes, pugi::xml_document &into) const {
        // pugixml's default flags drop text made only of whitespace. Without parse_ws_pcdata a run
        // holding a single space would vanish and the words on either side would join.
        const pugi::xml_parse_result result = into.load_buffer(
            bytes.constData(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!result)
            throw base::ValueError(QStringLiteral("Malformed XML in '%1' at offset %2: %3")
                                       .arg(name)
                                       .arg(result.offset)
                                       .arg(QString::fromUtf8(result.description())));
    }

    // The target of the first relationship of `source_part` whose type ends with `type_suffix`,
    // as a part name inside the package; empty when there is none.
    QString related_part(const QString &source_part, const char *type_suffix) const {
        // Relationships of a part sit in a "_rels" folder beside it: "word/document.xml" leads to
        // "word/_rels/document.xml.rels". The empty name stands for the package itself and gives
        // "_rels/.rels".
        const qsizetype slash = source_part.lastIndexOf('/');
        const QString folder = slash < 0 ? QString() : source_part.left(slash + 1);
        const QString rels_name = folder + "_rels/" + source_part.mid(slash + 1) + ".rels";
        const auto bytes = read_entry(archive_.get(), rels_name);
        // A part without a relationships entry is treated like one that has no matching
        // relationship.
        if (!bytes) return {};
        pugi::xml_document rels;
        parse(rels_name, *bytes, rels);
        normalise_prefix(rels, kRelationshipsNamespace, "r");
        for (const pugi::xml_node relationship : rels.child("r:Relationships").children()) {
            const QString type = QString::fromUtf8(relationship.attribute("Type").value());
            if (!type.endsWith(QLatin1String(type_suffix))) continue;
            // An external target is an address outside the package, so it cannot name an entry of
            // the archive.
            if (QLatin1String(relationship.attribute("TargetMode").value()) == "External") continue;
            const QString target = QString::fromUtf8(relationship.attribute("Target").value());
            // A leading slash counts from the package root, anything else from the source part's
            // folder: from "word/document.xml", both "/word/styles.xml" and "styles.xml" give
            // "word/styles.xml".
            return target.startsWith('/') ? target.mid(1) : folder + target;
        }
        return {};
    }

    // An override for the exact part wins over the default of its extension, hence two passes over
    // the same list. Names are compared without regard to case; the result is empty when neither
    // pass matches.
    QString content_type(const QString &part) const {
        pugi::xml_document types;
        parse("[Content_Types].xml", required("[Content_Types].xml"), types);
        const QString part_name = "/" + part;
        for (const pugi::xml_node node : types.document_element().children()) {
            const QLatin1String name(node.name());
            // This tree is not put through normalise_prefix, so testing the end of the name
            // accepts the element with or without a prefix.
            if (!name.endsWith(QLatin1String("Override"))) continue;
            if (QString::fromUtf8(node.attribute("PartName").value())
                    .compare(part_name, Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(node.attribute("ContentType").value());
        }
        // Without an override, the part has the default type of its extension.
        const QString file_name = part.mid(part.lastIndexOf('/') + 1);
        // The dot is looked for in the file name alone; a dot in a folder name, as in "a.b/part",
        // must not count as the start of an extension.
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
    // The whole type has to match. Other Office files, and Word templates too, have a main part
    // reached by the same relationship but with a different content type.
    if (type != QLatin1String(kDocumentContentType))
        throw base::ValueError(
            QStringLiteral("file '%1' is not a Word file, content type is '%2'").arg(path, type));

    DocxParts parts;
    package.parse(document_part, package.required(document_part), parts.document);
    normalise_prefix(parts.document, kWordNamespace, "w");
    // Styles are optional: without them parts.styles stays an empty document. A relationship that
    // names an entry the archive lacks is an error, though, because required throws KeyError.
    const QString styles_part = package.related_part(document_part, "/styles");
    if (!styles_part.isEmpty()) {
        package.parse(styles_part, package.required(styles_part), parts.styles);
        normalise_prefix(parts.styles, kWordNamespace, "w");
    }
    return parts;
}

}  // namespace core::document_readers
