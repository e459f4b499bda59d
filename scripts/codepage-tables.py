#!/usr/bin/env python3
"""Writes tests/support/data/codepage_bytes.txt: every byte 00-FF of each code page the program
converts with (the Windows code pages of the CodePages table and the ANSI code pages it serves),
as two sources independent of this program read it:

  python   Python's codecs, which follow the published mapping tables of the code pages;
  windows  the system's own tables as Wine ships them (/usr/share/wine/nls/c_PAGE.nls), which
           also give a character to the bytes the published tables leave undefined.

Run it once after a change of the page list (it needs Python 3 and the wine package):
  python3 scripts/codepage-tables.py > tests/support/data/codepage_bytes.txt
"""
import os
import struct
import sys

SINGLE_BYTE = [437, 737, 850, 852, 857, 858, 860, 863, 864, 865, 866, 874, 1250, 1251, 1252,
               1253, 1254, 1255, 1256, 1257, 1258, 28597]
DOUBLE_BYTE = [932, 936, 949, 950]
NLS_FOLDER = '/usr/share/wine/nls'


def python_codec(page):
    return 'iso8859_7' if page == 28597 else 'cp%d' % page


def python_row(page):
    row = []
    for byte in range(256):
        try:
            text = bytes([byte]).decode(python_codec(page))
        except UnicodeDecodeError:
            row.append(None)
            continue
        row.append(ord(text) if len(text) == 1 else None)
    return row


def windows_row(page):
    """The multi-byte table of a Wine .nls code-page file: a header of 13 words (size, page,
    max char size, default chars, then 12 lead-byte range bytes), the offset word of the wide
    table, and 256 words, one per byte. Lead bytes of a double-byte page have no character alone.
    """
    path = os.path.join(NLS_FOLDER, 'c_%d.nls' % page)
    if not os.path.exists(path):
        return None
    data = open(path, 'rb').read()
    header = struct.unpack_from('<13H', data, 0)
    if header[1] != page:
        sys.exit('%s describes code page %d' % (path, header[1]))
    lead = data[14:26]
    ranges = [(lead[i], lead[i + 1]) for i in range(0, 12, 2) if lead[i] or lead[i + 1]]
    table = struct.unpack_from('<256H', data, 28)
    return [None if any(low <= b <= high for low, high in ranges) else table[b]
            for b in range(256)]


def entries(row):
    return ' '.join('-' if c is None else '%04X' % c for c in row)


def main():
    print('# Every byte of the code pages the program converts with, read by two sources')
    print('# independent of it. Written by scripts/codepage-tables.py (Python %d.%d and %s);'
          % (sys.version_info[0], sys.version_info[1], NLS_FOLDER))
    print('# not edited by hand.')
    print('#')
    print('# A line: PAGE SOURCE KIND and 256 entries for the bytes 00 to FF, each the UTF-16 code')
    print('# unit of the character the byte alone stands for, in hex, or "-" where the source has')
    print('# none. KIND is single (one byte, one character) or double (lead bytes start pairs).')
    print('#   python   Python\'s codecs: the published mapping tables')
    print('#   windows  the system\'s tables as Wine ships them; no line where Wine has no table')
    for page in SINGLE_BYTE + DOUBLE_BYTE:
        kind = 'single' if page in SINGLE_BYTE else 'double'
        print('%d python %s %s' % (page, kind, entries(python_row(page))))
        row = windows_row(page)
        if row is not None:
            print('%d windows %s %s' % (page, kind, entries(row)))


if __name__ == '__main__':
    main()
