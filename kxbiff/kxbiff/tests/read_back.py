#!/usr/bin/python3
# Reads a workbook with xlrd (an independent reader) and prints what it found as JSON:
# sheets with their cells (type, value, XF), merged ranges and column widths; fonts,
# formats and XFs.
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": [], "fonts": [], "formats": {}, "xfs": []}
# Bold is the font's weight (700); the option flags' first bit is not part of the record's meaning.
for f in book.font_list:
    out["fonts"].append({"name": f.name, "height": f.height, "bold": f.weight >= 700, "italic": bool(f.italic),
                         "colour": f.colour_index})
for k, f in book.format_map.items():
    out["formats"][str(k)] = f.format_str
for x in book.xf_list:
    out["xfs"].append({"font": x.font_index, "format": x.format_key, "style": bool(x.is_style),
                       "halign": x.alignment.hor_align, "bold": book.font_list[x.font_index].weight >= 700})
for s in book.sheets():
    sheet = {"name": s.name, "rows": s.nrows, "cols": s.ncols, "cells": [], "merged": [list(m) for m in s.merged_cells],
             "widths": {str(k): v.width for k, v in s.colinfo_map.items()}}
    for r in range(s.nrows):
        for c in range(s.row_len(r)):
            cell = s.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            sheet["cells"].append([r, c, cell.ctype, cell.value, cell.xf_index])
    out["sheets"].append(sheet)
json.dump(out, sys.stdout, ensure_ascii=False)
