#!/usr/bin/env python3
"""Makes the workbook fixtures of this folder: small .xlsx workbooks written here part by part,
and the .xls workbooks that Gnumeric's ssconvert writes from them (Excel 97-2003 and Excel
5.0/95). Run it in this folder when a fixture must change; the files it writes are committed.

    python3 make_fixtures.py
"""
import os
import subprocess
import tempfile
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

# Cell styles: 0 general, 1 a date, 2 an elapsed time, 3 a time of day.
STYLES = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="{MAIN}"><numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/><numFmt numFmtId="165" formatCode="[hh]:mm:ss"/><numFmt numFmtId="166" formatCode="hh:mm"/></numFmts><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="166" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>"""


def xlsx(path, sheets, date1904=None):
    """sheets: [(name, rows xml)]"""
    types = "".join(
        f'<Override PartName="/xl/worksheets/sheet{k}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        for k in range(1, len(sheets) + 1))
    content_types = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>{types}</Types>"""
    root_rels = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>"""
    sheet_rels = "".join(
        f'<Relationship Id="rId{k}" Type="{REL}/worksheet" Target="worksheets/sheet{k}.xml"/>'
        for k in range(1, len(sheets) + 1))
    workbook_rels = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{sheet_rels}<Relationship Id="rIdS" Type="{REL}/styles" Target="styles.xml"/></Relationships>"""
    pr = f'<workbookPr date1904="{date1904}"/>' if date1904 else ""
    entries = "".join(f'<sheet name="{name}" sheetId="{k}" r:id="rId{k}"/>'
                      for k, (name, _) in enumerate(sheets, 1))
    workbook = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="{MAIN}" xmlns:r="{REL}">{pr}<sheets>{entries}</sheets></workbook>"""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", content_types)
        z.writestr("_rels/.rels", root_rels)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", workbook_rels)
        z.writestr("xl/styles.xml", STYLES)
        for k, (_, rows) in enumerate(sheets, 1):
            z.writestr(f"xl/worksheets/sheet{k}.xml",
                       f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                       f'<worksheet xmlns="{MAIN}"><sheetData>{rows}</sheetData></worksheet>')


def t(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def n(ref, value, style=0):
    style_attr = f' s="{style}"' if style else ""
    return f'<c r="{ref}"{style_attr}><v>{value}</v></c>'


def f(ref, formula, value, kind=None, style=0):
    kind_attr = f' t="{kind}"' if kind else ""
    style_attr = f' s="{style}"' if style else ""
    return f'<c r="{ref}"{kind_attr}{style_attr}><f>{formula}</f><v>{value}</v></c>'


def e(ref, error):
    return f'<c r="{ref}" t="e"><v>{error}</v></c>'


def b(ref, truth):
    return f'<c r="{ref}" t="b"><v>{1 if truth else 0}</v></c>'


def row(number, *cells):
    return f'<row r="{number}">{"".join(cells)}</row>'


def ssconvert(source, target, exporter):
    with tempfile.TemporaryDirectory() as home:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "GSETTINGS_BACKEND": "memory",
               "LC_ALL": "C.UTF-8"}
        subprocess.run(["ssconvert", "--export-type=" + exporter, source, target], check=True, env=env,
                       stdin=subprocess.DEVNULL)


# Every kind of value a cell can hold, as cells and as results of formulas.
formulas = [
    ("Waarden",
     row(1, n("A1", 2), n("B1", 3), f("C1", "A1+B1", 5), n("D1", 0.1), n("E1", -1234.5678), n("F1", "1E-05")) +
     row(2, t("A2", "Calluna vulgaris"), f("B2", '"Erica"&amp;" tetralix"', "Erica tetralix", "str"),
         t("C2", "Grève € à l'été")) +
     row(3, f("A3", "A1&gt;B1", 0, "b"), b("B3", True)) +
     row(4, f("A4", "1/0", "#DIV/0!", "e"), f("B4", "NA()", "#N/A", "e"), e("C4", "#VALUE!"),
         f("D4", "SQRT(-1)", "#NUM!", "e"), e("E4", "#REF!"), e("F4", "#NAME?"), e("G4", "#NULL!")) +
     row(5, n("A5", 44197, 1), n("B5", "10.632060185185185", 2), n("C5", 0.5625, 3), f("D5", "A5+1", 44198, None, 1)) +
     row(6, f("A6", '""', "", "str"), n("B6", 123456789012))),
    ("Tweede", row(1, t("A1", "tweede blad"))),
]
xlsx("formules.xlsx", formulas)
ssconvert("formules.xlsx", "formules-97.xls", "Gnumeric_Excel:excel_biff8")
ssconvert("formules.xlsx", "formules-95.xls", "Gnumeric_Excel:excel_biff7")

# Dates in the 1904 system: 42735 days from 1 January 1904 is 1 January 2021. The plain number
# beside it is no date and stays what it is.
dates = [("Datums",
          row(1, n("A1", 42735, 1), n("B1", 42735), n("C1", "42735.5", 1)) +
          row(2, n("A2", "1.5", 2)))]
xlsx("datum-1904.xlsx", dates, date1904="1")
ssconvert("datum-1904.xlsx", "datum-1904.xls", "Gnumeric_Excel:excel_biff8")

# Vegetation tables whose cells hold error values: a cover looked up that was not found, and a
# species number that is no number. The other cells are results of formulas.
def vegetation(erica_cover, erica_number):
    return [("Tabel",
             row(1, t("A1", "Releve nr"), n("C1", 11), n("D1", 12), n("E1", 13)) +
             row(2, t("A2", "_KORVALEN2_")) +
             row(3, t("A3", "Calluna vulgaris"), n("C3", 1), f("D3", "1+2", 3), n("F3", 1001), t("G3", "Struikhei")) +
             row(4, t("A4", "Erica tetralix"), erica_cover, n("D4", 2), erica_number, t("G4", "Gewone dophei")) +
             row(5, t("A5", "Succisa pratensis"), f("E5", "SUM(C3:D3)", 4), n("F5", 1003), t("G5", "Blauwe knoop")))]


xlsx("bedekking-fout.xlsx", vegetation(f("C4", "NA()", "#N/A", "e"), n("F4", 1002)))
ssconvert("bedekking-fout.xlsx", "bedekking-fout.xls", "Gnumeric_Excel:excel_biff8")
xlsx("soortnummer-fout.xlsx", vegetation(n("C4", 5), f("F4", "VLOOKUP(A4,A3:A3,1,FALSE)", "#N/A", "e")))
ssconvert("soortnummer-fout.xlsx", "soortnummer-fout.xls", "Gnumeric_Excel:excel_biff8")
