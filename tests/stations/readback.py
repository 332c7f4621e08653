#!/usr/bin/python3
"""Reads an exported station table back with a real reader and prints its
rows as JSON (trailing empty cells and rows left off), or with --hash the
SHA-256 of the rows (cells joined by 0x1F, each row ended by 0x1E, UTF-8).

Usage: readback.py csv|xls|xlsx|lo-csv PATH [--hash]
  csv     the program's comma-separated text (Windows-1252) with Python's csv module
  xls     the .xls with xlrd (the stream has no code page record: cp1252 given)
  xlsx    the .xlsx with openpyxl
  lo-csv  a UTF-8 comma-separated file written by LibreOffice
"""
import csv
import hashlib
import json
import sys


def rows_of(kind, path):
    if kind in ("csv", "lo-csv"):
        encoding = "cp1252" if kind == "csv" else "utf-8"
        with open(path, newline="", encoding=encoding) as f:
            return [list(row) for row in csv.reader(f)]
    if kind == "xls":
        import xlrd
        book = xlrd.open_workbook(path, encoding_override="cp1252")
        sheet = book.sheet_by_index(0)
        return [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    if kind == "xlsx":
        import openpyxl
        book = openpyxl.load_workbook(path, read_only=True)
        sheet = book.worksheets[0]
        rows = []
        for row in sheet.iter_rows(values_only=True):
            for value in row:
                if value is not None and not isinstance(value, str):
                    raise SystemExit("a cell that is not text: %r" % (value,))
            rows.append(["" if v is None else v for v in row])
        return rows
    raise SystemExit("unknown kind " + kind)


def trimmed(rows):
    out = [list(row) for row in rows]
    for row in out:
        while row and row[-1] == "":
            row.pop()
    while out and not out[-1]:
        out.pop()
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    rows = trimmed(rows_of(kind, path))
    if "--hash" in sys.argv[3:]:
        digest = hashlib.sha256()
        for row in rows:
            digest.update(("\x1f".join(row) + "\x1e").encode("utf-8"))
        print(json.dumps({"rows": len(rows), "sha256": digest.hexdigest()}))
    else:
        print(json.dumps(rows, ensure_ascii=True))


main()
