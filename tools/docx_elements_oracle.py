#!/usr/bin/python3
"""Records what LibreOffice shows of each DOCX reader fixture in docx_elements/.

Each NAME.xml there is a complete main document part. This script packs it into a minimal
package (the same two other parts that the C++ test writes), converts it with
`soffice --headless --convert-to txt` and writes NAME.soffice.txt beside it. The C++ test
compares the reader's text with these files, word by word.

LibreOffice's text export shows deleted tracked text as well; the reader leaves it out, as the
document reads once its changes are accepted, so the deletions are removed before converting.
The export leaves text boxes out altogether (the window shows them): the text_box_* fixtures
have no file here, and the test states their text itself.

    /usr/bin/python3 tools/docx_elements_oracle.py
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures",
                    "document_readers", "docx_elements")

CONTENT_TYPES = (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Override PartName="/word/document.xml" ContentType="application/'
    'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
RELATIONSHIPS = (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/'
    '2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')


def main():
    soffice = shutil.which("soffice")
    if soffice is None:
        sys.exit("soffice not found: install libreoffice-writer-nogui")
    names = sorted(n[:-4] for n in os.listdir(HERE)
                   if n.endswith(".xml") and not n.startswith("text_box_"))
    with tempfile.TemporaryDirectory() as work:
        for name in names:
            package = os.path.join(work, name + ".docx")
            with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as archive:
                archive.writestr("[Content_Types].xml", CONTENT_TYPES)
                archive.writestr("_rels/.rels", RELATIONSHIPS)
                with open(os.path.join(HERE, name + ".xml"), "rb") as part:
                    accepted = re.sub(rb"<w:del .*?</w:del>", b"", part.read(), flags=re.S)
                    archive.writestr("word/document.xml", accepted)
            subprocess.run([soffice, "-env:UserInstallation=file://" + work + "/profile",
                            "--headless", "--convert-to", "txt:Text (encoded):UTF8",
                            "--outdir", work, package],
                           check=True, capture_output=True, timeout=120)
            with open(os.path.join(work, name + ".txt"), encoding="utf-8-sig") as text:
                shown = text.read()
            with open(os.path.join(HERE, name + ".soffice.txt"), "w", encoding="utf-8") as out:
                out.write(shown)
            print(name, repr(shown))


if __name__ == "__main__":
    main()
