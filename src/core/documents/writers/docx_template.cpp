/*
 * Supplies the fixed parts of a minimal WordprocessingML package as names with their bytes.
 * Content types, relationships and numbering are constant strings; the styles part is put together
 * from a fixed head, six generated heading styles and a fixed tail. The parts point at one another
 * by path and id, so a renamed part, style or numbering id has to change wherever it is used, the
 * writer included. The main document is named in the content types and relationships but is not in
 * the list, so the caller has to add it.
 */
#include "core/documents/writers/docx_template.h"

namespace core::documents::writers {

namespace {

// Parts with a type of their own need an Override here, with a path that starts with "/", unlike
// the names in docx_template_parts. A new part must be added in both places.
constexpr char kContentTypes[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/><Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/></Types>)";

// Leads a reader from the package to its main document. The target is relative to the package root
// and must match kDocumentPartName.
constexpr char kPackageRelationships[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";

// These targets are relative to the folder of the main document, so "styles.xml" means
// word/styles.xml.
constexpr char kDocumentRelationships[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/></Relationships>)";

// The "ListBullet" style asks for numId 1, which leads to abstractNum 0 and its single bullet
// level. The indent of 360 twentieths of a point is 18 points.
constexpr char kNumbering[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="singleLevel"/><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="&#8226;"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="360" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)";

// Needs a level from 1 to 6, as the level picks the entry of kSizes.
QByteArray heading_style(int level) {
    // Sizes in half points, largest first.
    static constexpr int kSizes[] = {32, 28, 26, 24, 22, 22};
    // The first arg() fills both "%1" places. Outline levels count from zero, so level 2 gives
    // "Heading2", outline level 1 and size 28, which is 14 points.
    return QStringLiteral(
               R"(<w:style w:type="paragraph" w:styleId="Heading%1"><w:name w:val="heading %1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:uiPriority w:val="9"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="240" w:after="60"/><w:outlineLvl w:val="%2"/></w:pPr><w:rPr><w:b/><w:sz w:val="%3"/></w:rPr></w:style>)")
        .arg(level)
        .arg(level - 1)
        .arg(kSizes[level - 1])
        .toUtf8();
}

// The default size of 22 half points is 11 points. Headings 5 and 6 have that size too and stand
// out from body text by their bold type and spacing.
QByteArray styles() {
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:eastAsia="Calibri" w:cs="Calibri"/><w:sz w:val="22"/><w:lang w:val="it-IT"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="120"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)";
    for (int level = 1; level <= 6; ++level) xml += heading_style(level);
    // "ListBullet" takes its bullet from numId 1 of the numbering part, so paragraphs need only
    // name the style.
    xml += R"(<w:style w:type="paragraph" w:styleId="ListBullet"><w:name w:val="List Bullet"/><w:basedOn w:val="Normal"/><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr><w:ind w:left="360" w:hanging="360"/></w:pPr></w:style><w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/></w:style><w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style><w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:basedOn w:val="TableNormal"/><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders></w:tblPr></w:style></w:styles>)";
    return xml;
}

}  // namespace

const QList<PackagePart> &docx_template_parts() {
    // Built on the first call and shared afterwards, so a caller that adds parts works on its own
    // copy. The content types must stay first: the writer inserts the main document at index 1,
    // right behind them.
    static const QList<PackagePart> parts{
        {QStringLiteral("[Content_Types].xml"), kContentTypes},
        {QStringLiteral("_rels/.rels"), kPackageRelationships},
        {QStringLiteral("word/_rels/document.xml.rels"), kDocumentRelationships},
        {QStringLiteral("word/styles.xml"), styles()},
        {QStringLiteral("word/numbering.xml"), kNumbering},
    };
    return parts;
}

}  // namespace core::documents::writers
