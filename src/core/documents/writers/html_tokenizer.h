#pragma once

#include <QString>

namespace core::documents::writers {

// Receives the events of an HTML text in document order. Tag names come lower-cased; text
// comes with its character references decoded.
class HtmlEventHandler {
public:
    virtual ~HtmlEventHandler() = default;
    virtual void handle_starttag(const QString &tag) = 0;
    virtual void handle_data(const QString &data) = 0;
    virtual void handle_endtag(const QString &tag) = 0;
};

// An event tokenizer in the manner of Python's html.parser: it reports start tags, end tags and
// text as they stand and infers nothing (no implied end tag, no document structure). A
// self-closing tag is a start event followed by an end event; comments, declarations and
// processing instructions are skipped; the content of "script" and "style" is text up to their
// end tag. Adjacent text is delivered as one event, the last one when the input ends.
void tokenize_html(const QString &html, HtmlEventHandler &handler);

// The text with its named, decimal and hexadecimal character references decoded, as Python's
// html.unescape does for the references in common use.
QString unescape_html(const QString &text);

}  // namespace core::documents::writers
