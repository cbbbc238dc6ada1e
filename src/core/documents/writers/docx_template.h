#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace core::documents::writers {

struct PackagePart {
    QString name;
    QByteArray content;
};

// The parts of the blank document every written DOCX starts from, the main document excepted:
// content types, relationships, styles ("Heading 1" to "Heading 6", "List Bullet", "Table
// Grid") and the bullet numbering.
const QList<PackagePart> &docx_template_parts();

inline constexpr char kDocumentPartName[] = "word/document.xml";
// Width of the text between the margins of the template's A4 page, in twentieths of a point.
inline constexpr int kTextWidthTwips = 9638;

}  // namespace core::documents::writers
