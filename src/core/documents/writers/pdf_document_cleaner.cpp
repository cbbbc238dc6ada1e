/*
 * Replaces originals by aliases in the strings, XML streams and appearance streams of a PDF, after
 * deleting the parts that are dropped instead of rewritten. The work is one pass of a Cleaner:
 * deletion first, then a walk from the trailer along the references, then the form's XFA data,
 * then the appearances of the annotations. The walk changes strings through the object that holds
 * them and leaves stream data alone, except for metadata. Sets of object numbers last for the
 * whole pass, so that a shared object is treated once, and the steps add to one count, which is
 * the answer.
 */
#include "core/documents/writers/pdf_document_cleaner.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <map>
#include <set>

namespace core::documents::writers {

namespace {

// The name is given with its slash, as qpdf keeps it. An absent key reads as null and so compares
// as false.
bool name_is(QPDFObjectHandle object, const char *name) { return object.isName() && object.getName() == name; }

bool is_javascript_action(QPDFObjectHandle object) {
    return object.isDictionary() && name_is(object.getKey("/S"), "/JavaScript");
}

// An alias goes into the middle of markup, so a character such as & in it has to become a
// character reference or the XML would no longer parse.
QString xml_escaped(const QString &text) { return text.toHtmlEscaped(); }

class Cleaner {
public:
    Cleaner(QPDF &pdf, const OriginalSearch &search, PdfTextRewriter &rewriter)
        : pdf_(pdf), search_(search), rewriter_(rewriter) {}

    int run() {
        // Deletion comes before the walk, so strings that are dropped anyway are neither searched
        // nor counted.
        remove_what_cannot_be_rewritten();
        // Only what the written file keeps: the objects reachable from the trailer.
        QPDFObjectHandle trailer = pdf_.getTrailer();
        // The strings in /ID and /Encrypt are bytes that identify and decrypt the file, not text,
        // so no alias may be put into them.
        for (const std::string &key : trailer.getKeys())
            if (key != "/ID" && key != "/Encrypt") clean_value(trailer, key);
        // A list of pending objects instead of recursion keeps the call stack flat along a long
        // chain of references, such as outline items linked by /Next. Cycles end because follow()
        // queues an object number only once.
        while (!pending_.empty()) {
            QPDFObjectHandle object = pending_.back();
            pending_.pop_back();
            clean_object(object);
            if (object.isStream() && name_is(object.getDict().getKey("/Type"), "/Metadata")) clean_xml_stream(object);
        }
        clean_forms();
        clean_annotations();
        return count_;
    }

private:
    void remove_what_cannot_be_rewritten() {
        QPDFObjectHandle root = pdf_.getRoot();
        QPDFObjectHandle names = root.getKey("/Names");
        if (names.isDictionary()) {
            names.removeKey("/JavaScript");
            names.removeKey("/EmbeddedFiles");
        }
        // /Collection describes how a viewer presents the embedded files, which have just lost
        // their entry in the name tree.
        root.removeKey("/Collection");
        // The document's description is free text that no reader hands to detection: a name that
        // only it holds (an author who never appears on a page) would never be known, so it
        // goes, with the XMP packet that repeats it, instead of being rewritten.
        QPDFObjectHandle info = pdf_.getTrailer().getKey("/Info");
        if (info.isDictionary()) {
            for (const char *key : {"/Title", "/Author", "/Subject", "/Keywords"}) info.removeKey(key);
        }
        root.removeKey("/Metadata");
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf_).getAllPages()) {
            QPDFObjectHandle dict = page.getObjectHandle();
            dict.removeKey("/Thumb");
            QPDFObjectHandle annots = dict.getKey("/Annots");
            if (!annots.isArray()) continue;
            // Backwards, because erasing an item shifts those after it: with attachments at 1 and
            // 2, erasing 1 first would move the second one to 1 and the loop would step over it.
            for (int i = annots.getArrayNItems() - 1; i >= 0; --i)
                if (name_is(annots.getArrayItem(i).getKey("/Subtype"), "/FileAttachment")) annots.eraseItem(i);
        }
        for (QPDFObjectHandle &object : pdf_.getAllObjects()) remove_scripts_and_files(object);
    }

    // JavaScript actions wherever they hang (open action, additional actions, links, the
    // chains of /Next), and the files associated with any object.
    void remove_scripts_and_files(QPDFObjectHandle object) {
        QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
        if (dict.isDictionary()) {
            dict.removeKey("/AF");
            // getKeys() returns a set of its own, so removing keys inside the loop does not
            // disturb the iteration.
            for (const std::string &key : dict.getKeys()) {
                QPDFObjectHandle value = dict.getKey(key);
                // The test also looks through a reference, so an action stored as its own object
                // is cut off from its holder here.
                if (is_javascript_action(value)) {
                    dict.removeKey(key);
                } else if (!value.isIndirect()) {
                    // Only direct values are entered. An indirect one gets its own turn from
                    // getAllObjects(), and following it here could run in circles.
                    remove_scripts_and_files(value);
                }
            }
        } else if (object.isArray()) {
            for (int i = object.getArrayNItems() - 1; i >= 0; --i) {
                QPDFObjectHandle item = object.getArrayItem(i);
                if (is_javascript_action(item)) {
                    object.eraseItem(i);
                } else if (!item.isIndirect()) {
                    remove_scripts_and_files(item);
                }
            }
        }
    }

    // The text strings of the object and of the direct objects it holds.
    void clean_object(QPDFObjectHandle object) {
        QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
        if (dict.isDictionary()) {
            for (const std::string &key : dict.getKeys()) clean_value(dict, key);
        } else if (object.isArray()) {
            for (int i = 0; i < object.getArrayNItems(); ++i) {
                QPDFObjectHandle item = object.getArrayItem(i);
                // A string can only be exchanged through its holder, so it is handled here and not
                // in follow(). An indirect string is replaced by a direct one in this place.
                if (item.isString()) {
                    if (auto replaced = replaced_text_string(item, search_, count_)) object.setArrayItem(i, *replaced);
                } else {
                    follow(item);
                }
            }
        }
    }

    void clean_value(QPDFObjectHandle dict, const std::string &key) {
        QPDFObjectHandle value = dict.getKey(key);
        if (value.isString()) {
            if (auto replaced = replaced_text_string(value, search_, count_)) dict.replaceKey(key, *replaced);
        } else {
            follow(value);
        }
    }

    // A direct object is cleaned where it stands; an indirect one once, later.
    void follow(QPDFObjectHandle value) {
        if (!value.isIndirect()) return clean_object(value);
        if (reached_.insert(value.getObjGen()).second) pending_.push_back(value);
    }

    void clean_xml_stream(QPDFObjectHandle stream) {
        // Absent keys, and the packet names that stand between the streams of an XFA array, end
        // here. The set keeps a stream that is reached twice from being searched again with its
        // aliases already in it.
        if (!stream.isStream() || !cleaned_streams_.insert(stream.getObjGen()).second) return;
        const std::shared_ptr<Buffer> buffer = stream.getStreamData(qpdf_dl_generalized);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(buffer->getBuffer()),
                                               qsizetype(buffer->getSize()));
        const QList<OriginalSearch::Occurrence> found = search_.find_separate(text);
        if (found.isEmpty()) return;
        QString result;
        qsizetype position = 0;
        // Relies on occurrences in ascending order without overlap. With one at 10 of length 5,
        // units 0 to 9 are copied, the alias follows, and copying resumes at 15.
        for (const OriginalSearch::Occurrence &occurrence : found) {
            result += QStringView(text).mid(position, occurrence.start - position);
            result += xml_escaped(search_.final_alias(occurrence.triple));
            position = occurrence.start + occurrence.length;
            count_ += search_.replacements(occurrence.triple);
        }
        result += QStringView(text).mid(position);
        // The new data is plain UTF-8, so the old filter and its parameters are cleared; otherwise
        // a reader would try to decompress it.
        stream.replaceStreamData(result.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

    // XFA form data and the rich-text values of fields.
    void clean_forms() {
        QPDFObjectHandle form = pdf_.getRoot().getKey("/AcroForm");
        if (!form.isDictionary()) return;
        QPDFObjectHandle xfa = form.getKey("/XFA");
        if (xfa.isStream()) clean_xml_stream(xfa);
        if (xfa.isArray())
            for (auto &item : xfa.getArrayAsVector()) clean_xml_stream(item);
    }

    void clean_annotations() {
        QPDFObjectHandle form = pdf_.getRoot().getKey("/AcroForm");
        // Fallback for appearance streams that carry no resources of their own.
        QPDFObjectHandle form_resources = form.isDictionary() ? form.getKey("/DR") : QPDFObjectHandle();
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf_).getAllPages()) {
            QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
            if (!annots.isArray()) continue;
            for (auto &annot : annots.getArrayAsVector()) {
                if (!annot.isDictionary()) continue;
                // Rich text may be a string or a stream. The walk has already dealt with strings,
                // and clean_xml_stream() ignores them.
                for (const char *key : {"/RC", "/RV"}) clean_xml_stream(annot.getKey(key));
                QPDFObjectHandle appearances = annot.getKey("/AP");
                if (!appearances.isDictionary()) continue;
                if (!clean_appearances(appearances, form_resources)) {
                    annot.removeKey("/AP");
                    // Without its appearance a field would stay blank, so the form asks the viewer
                    // to draw it from the value, which the walk has already cleaned.
                    if (form.isDictionary() && name_is(annot.getKey("/Subtype"), "/Widget"))
                        form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
                }
            }
        }
    }

    // False when an appearance shows an original that its font cannot replace.
    bool clean_appearances(QPDFObjectHandle appearances, QPDFObjectHandle form_resources) {
        bool clean = true;
        for (const char *kind : {"/N", "/R", "/D"}) {
            QPDFObjectHandle entry = appearances.getKey(kind);
            std::vector<QPDFObjectHandle> streams;
            if (entry.isStream()) streams.push_back(entry);
            // A field with several states, such as a check box, has a dictionary with one stream
            // per state instead of a single stream.
            if (entry.isDictionary())
                for (const std::string &state : entry.getKeys())
                    if (entry.getKey(state).isStream()) streams.push_back(entry.getKey(state));
            for (QPDFObjectHandle &stream : streams) {
                // The verdict is kept by object number: a stream shared by several annotations is
                // rewritten and counted once, yet its failure costs each of them its appearance.
                // The initial true is overwritten as soon as the rewriter answers.
                const auto [known, fresh] = appearance_is_clean_.try_emplace(stream.getObjGen(), true);
                if (fresh) {
                    QPDFObjectHandle resources = stream.getDict().getKey("/Resources");
                    if (!resources.isDictionary()) resources = form_resources;
                    const PdfTextRewriter::Outcome outcome = rewriter_.rewrite({stream}, resources);
                    count_ += outcome.replaced;
                    known->second = outcome.failure.isEmpty();
                }
                clean = clean && known->second;
            }
        }
        return clean;
    }

    QPDF &pdf_;
    const OriginalSearch &search_;
    PdfTextRewriter &rewriter_;
    std::set<QPDFObjGen> cleaned_streams_;
    std::set<QPDFObjGen> reached_;
    std::vector<QPDFObjectHandle> pending_;
    std::map<QPDFObjGen, bool> appearance_is_clean_;
    int count_ = 0;
};

}  // namespace

int clean_document(QPDF &pdf, const OriginalSearch &search, PdfTextRewriter &rewriter) {
    return Cleaner(pdf, search, rewriter).run();
}

}  // namespace core::documents::writers
