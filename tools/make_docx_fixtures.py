#!/usr/bin/python3
"""Writes the DOCX fixtures of the document reader tests with python-docx.

Run with Debian's interpreter, which sees python3-docx:
    /usr/bin/python3 tools/make_docx_fixtures.py
The files land in tests/fixtures/document_readers/.
"""
import os
import zipfile

from docx import Document
from docx.enum.style import WD_STYLE_TYPE
from docx.oxml import OxmlElement
from docx.oxml.ns import qn

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "document_readers")


def add_hyperlink(paragraph, text):
    link = OxmlElement("w:hyperlink")
    link.set(qn("w:anchor"), "sezione")
    run = OxmlElement("w:r")
    t = OxmlElement("w:t")
    t.text = text
    run.append(t)
    link.append(run)
    paragraph._p.append(link)


def add_tracked_insertion(paragraph, text):
    ins = OxmlElement("w:ins")
    ins.set(qn("w:id"), "1")
    ins.set(qn("w:author"), "Revisore")
    run = OxmlElement("w:r")
    t = OxmlElement("w:t")
    t.text = text
    run.append(t)
    ins.append(run)
    paragraph._p.append(ins)


def add_block_content_control(document, text):
    paragraph = document.add_paragraph(text)._p
    sdt = OxmlElement("w:sdt")
    content = OxmlElement("w:sdtContent")
    paragraph.addprevious(sdt)
    content.append(paragraph)  # moves the paragraph into the control
    sdt.append(content)


def structure():
    doc = Document()
    section = doc.sections[0]
    section.header.paragraphs[0].text = "INTESTAZIONE RISERVATA Bianchi"
    section.footer.paragraphs[0].text = "Piede di pagina Verdi"

    doc.add_paragraph("Contratto di locazione", style="Title")
    doc.add_paragraph("  A & B  ", style="Heading 2")
    doc.add_paragraph("")
    doc.add_paragraph("   \t ")
    p = doc.add_paragraph("Il conduttore ")
    p.add_run("Mario Rossi").bold = True
    p.add_run(" *paga* l'affitto di \"500\" <euro> a_b.")
    p = doc.add_paragraph("Riga uno")
    run = p.add_run()
    run.add_break()
    run.add_text("Riga due")
    run.add_tab()
    run.add_text("fine")
    p = doc.add_paragraph("Vedi ")
    add_hyperlink(p, "la sezione 2")
    add_tracked_insertion(p, " testo inserito")
    doc.add_paragraph("Livello sette", style="Heading 7")
    doc.styles.add_style("Heading 2 Alt 3", WD_STYLE_TYPE.PARAGRAPH)
    doc.add_paragraph("Stile composto", style="Heading 2 Alt 3")
    doc.add_paragraph("Primo punto", style="List Bullet")
    doc.add_paragraph("Secondo punto", style="List Number")
    add_block_content_control(doc, "Testo nel controllo Neri")

    table = doc.add_table(rows=2, cols=2)
    table.cell(0, 0).text = "a"
    table.cell(0, 1).text = "b"
    table.cell(1, 0).text = "c"
    table.cell(1, 1).text = "d"

    table = doc.add_table(rows=4, cols=3)
    table.cell(0, 0).merge(table.cell(0, 1)).text = "Unita"
    table.cell(0, 2).text = "x | y"
    table.cell(1, 0).merge(table.cell(2, 0)).text = "Verticale"
    cell = table.cell(1, 1)
    cell.text = "primo"
    cell.add_paragraph("secondo")
    table.cell(1, 2).text = " <&> "
    table.cell(2, 1).text = "e"
    table.cell(2, 2).text = "f"
    # Row 3 stays empty: three empty cells.
    doc.add_paragraph("Chiusura")
    doc.save(os.path.join(OUT, "structure.docx"))


def blank():
    doc = Document()
    doc.add_paragraph("")
    doc.add_paragraph("   ")
    doc.add_table(rows=0, cols=2)
    doc.save(os.path.join(OUT, "blank.docx"))


def other_prefix():
    """A package whose main part binds the WordprocessingML namespace to "x", as some
    generators do; the reader must match by namespace, not by prefix."""
    doc = Document()
    doc.add_paragraph("Titolo", style="Heading 1")
    doc.add_paragraph("Testo con prefisso")
    plain = os.path.join(OUT, "other_prefix.docx")
    doc.save(plain)
    with zipfile.ZipFile(plain) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    with zipfile.ZipFile(plain, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in entries:
            if info.filename == "word/document.xml":
                data = data.replace(b"<w:", b"<x:").replace(b"</w:", b"</x:")
                data = data.replace(b" w:", b" x:").replace(b"xmlns:w=", b"xmlns:x=")
            target.writestr(info, data)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    structure()
    blank()
    other_prefix()
