#!/usr/bin/env python3
"""Writes the expected printer bytes of three labels, byte by byte as the
printer must receive them, for the label fixture of
tests/printing/label_recipes_test.cpp:

  date 1994-03-07, title "WORK DISK" padded to 18 plus the marker "  *",
  library code LIB042, 12 files, 3 directories, 1,457,664 bytes in all,
  654,321 free; logo line i = "LOGO ii " and 40 "=" (cut to 42 on the
  label), notes line i = "Note i", file line i = "FILEii  TXT" padded to 42.

fx-stock4-kind5.prn  FX printer, 3 in. wraparound, only files
fx-stock1-kind4.prn  FX printer, 2 in. flat label, notes and files
lq-stock2-kind1.prn  LQ printer, 2 in. wraparound, logo, notes and files,
                     logo colour 1, title colour 2, body colour 0
"""

CRLF = b"\r\n"
D = b"03-07-1994"
T = b"WORK DISK".ljust(18) + b"  *"
CODE = b"LIB042"
RULE = b"\xC4" * 42
TOTALS1 = b"     Files  12 Bytes:1,457,664 Total"
TOTALS2 = b" Dirs    3         654,321 Free"


def logo(i):
    return (b"LOGO %02d " % i + b"=" * 40)[:42]


def note(i):
    return b"Note %d" % i


def file_line(i):
    return (b"FILE%02d  TXT" % i).ljust(42)


def lines(make, count):
    return b"".join(make(i) + CRLF for i in range(1, count + 1))


def edge_title():
    return D + b" " * 11 + T + CRLF


def totals():
    return CODE + TOTALS1 + CRLF + D + TOTALS2 + CRLF


fx_stock4_kind5 = (
    b"\x1B\x33\x0C\x1B\x53\x31\x0F" + CRLF + CRLF + b"\x1B\x33\x12\x1B\x53\x31"
    + RULE + CRLF + lines(file_line, 23) + CRLF + edge_title() + RULE + CRLF
    + b"\x1B\x54" + CRLF + b"\x0E" + T + CRLF + b"\x14" + b"\x1B\x33\x12\x1B\x53\x31"
    + totals() + b"\x1B\x33\x0C" + b"\x12" + b"\x0C")

fx_stock1_kind4 = (
    b"\x1B\x33\x12\x1B\x53\x31" + b"\x1B\x54" + b"\x0F" + CRLF + b"\x0E" + T + CRLF + b"\x14"
    + b"\x1B\x33\x12\x1B\x53\x31" + totals() + b"\x1B\x53\x31" + RULE + CRLF
    + b"\x1B\x33\x0C\x1B\x53\x31\x0F" + b"\x1B\x33\x12" + b"\x1B\x33\x12\x1B\x53\x31"
    + lines(note, 4) + RULE + CRLF + lines(file_line, 11) + b"\x0C")

LQ_BODY = b"\x1B\x33\x0F\x1B\x53\x31\x1B\x72\x00"
lq_stock2_kind1 = (
    b"\x1B\x33\x0A\x1B\x53\x31\x0F\x1B\x72\x01" + CRLF + CRLF + lines(logo, 9) + CRLF
    + LQ_BODY + lines(note, 3) + RULE + CRLF + lines(file_line, 4) + CRLF + LQ_BODY
    + edge_title() + RULE + CRLF + b"\x1B\x54" + CRLF + b"\x0E\x1B\x72\x02" + T + CRLF
    + b"\x14\x1B\x72\x00" + LQ_BODY + totals() + b"\x1B\x33\x0A" + b"\x12" + b"\x0C")

for name, data in [("fx-stock4-kind5.prn", fx_stock4_kind5),
                   ("fx-stock1-kind4.prn", fx_stock1_kind4),
                   ("lq-stock2-kind1.prn", lq_stock2_kind1)]:
    with open(name, "wb") as out:
        out.write(data)
