#!/usr/bin/env python3
"""Writes the sample letter samples/lettera.txt as samples/lettera.docx and samples/lettera.pdf,
or, with --pages N, an N-page PDF and an N-page DOCX of the letter for the batch benchmark.

The DOCX needs python-docx (Debian's python3-docx: run with /usr/bin/python3); the PDF is written
by hand (one text page per letter, Helvetica, WinAnsi encoding), so it needs nothing else.

    /usr/bin/python3 tools/make_sample_documents.py
    /usr/bin/python3 tools/make_sample_documents.py --pages 50 --out /tmp/batch-bench
"""

import argparse
import pathlib

import docx
from docx.enum.text import WD_BREAK

ROOT = pathlib.Path(__file__).resolve().parent.parent
LETTER = ROOT / "samples" / "lettera.txt"

PAGE_WIDTH, PAGE_HEIGHT = 595, 842  # A4 in points
MARGIN, FONT_SIZE, LEADING = 56, 10, 14


def paragraphs(text):
    """Blocks separated by blank lines, each block's lines kept as line breaks."""
    return [block.split("\n") for block in text.strip("\n").split("\n\n")]


def write_docx(text, copies, path):
    document = docx.Document()
    for copy in range(copies):
        for lines in paragraphs(text):
            paragraph = document.add_paragraph()
            for number, line in enumerate(lines):
                run = paragraph.add_run(line)
                if number + 1 < len(lines):
                    run.add_break()
        if copy + 1 < copies:
            document.add_paragraph().add_run().add_break(WD_BREAK.PAGE)
    document.save(path)


def pdf_string(line):
    escaped = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return b"(" + escaped.encode("cp1252") + b")"


def page_stream(lines):
    out = [b"BT", b"/F1 %d Tf" % FONT_SIZE, b"%d TL" % LEADING,
           b"%d %d Td" % (MARGIN, PAGE_HEIGHT - MARGIN)]
    for line in lines:
        out.append(pdf_string(line) + b" Tj T*")
    out.append(b"ET")
    return b"\n".join(out) + b"\n"


def write_pdf(text, pages, path):
    lines = text.rstrip("\n").split("\n")
    objects = {}
    page_ids = [4 + 2 * i for i in range(pages)]
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % n for n in page_ids), pages)
    objects[3] = (b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                  b"/Encoding /WinAnsiEncoding >>")
    for page_id in page_ids:
        stream = page_stream(lines)
        objects[page_id] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] "
                            b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
                            % (PAGE_WIDTH, PAGE_HEIGHT, page_id + 1))
        objects[page_id + 1] = (b"<< /Length %d >>\nstream\n" % len(stream) + stream +
                                b"endstream")
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    count = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for number in range(1, count):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
    pathlib.Path(path).write_bytes(bytes(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pages", type=int, help="write an N-page PDF and DOCX instead")
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "samples")
    args = parser.parse_args()
    text = LETTER.read_text(encoding="utf-8")
    args.out.mkdir(parents=True, exist_ok=True)
    if args.pages:
        write_pdf(text, args.pages, args.out / f"lettere_{args.pages}.pdf")
        write_docx(text, args.pages, args.out / f"lettere_{args.pages}.docx")
    else:
        write_pdf(text, 1, args.out / "lettera.pdf")
        write_docx(text, 1, args.out / "lettera.docx")


if __name__ == "__main__":
    main()
