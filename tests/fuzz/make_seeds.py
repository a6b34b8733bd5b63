#!/usr/bin/env python3
"""Writes the fixed seed corpus of the fuzz targets from synthetic bytes (run by hand)."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, "corpus", folder), exist_ok=True)
    with open(os.path.join(HERE, "corpus", folder, name), "wb") as out:
        out.write(data)


# Description files: byte 0 picks the program (0 ace, 1 roster), the rest is the file.
DESCRIPTIONS = {
    "plain": b"\x00" + b"0,Opaque\r\n5,Rank\r\n6.5,Half\r\n&H10,Hex\r\n93,Last\r\nEND\r\n",
    "split": b"\x00" + b"5\r\nRank\r\n5,Rank, grade\r\n\"7\",\"a, b\r\nc\"\r\nEND\r\n",
    "skipped_end": b"\x00" + b"94,END\r\n1,After\r\n",
    "roster": b"\x01" + b"1,Name\r\n124,Last\r\n125,Out\r\n0,Zero\r\n\tx ,y  \r\nEND\r\n",
    "long": b"\x01" + b"3," + b"x" * 70 + b"\n4,lf only\r\nEND",
    "no_end": b"\x00" + b"1,One\r\n2",
}

# Tables for --import: byte 0 picks the program (0 ace, 1 roster), the rest is the table.
IMPORTS = {
    "ace_plain": b"\x00" + b"pilot,label,name,007 Speed,012 Rank\r\n1,Pilot B1,Demo,5,0x10\r\n21,,,&H0C,\r\n",
    "ace_quoted": b"\x00" + b"\xef\xbb\xbf\"012 Rank, grade\",Pilot\n\"7\"\"\",3\n,,\n40,24\n",
    "ace_refused": b"\x00" + b"pilot,007\r\n1,5\r\n1,6\r\n",
    "roster_plain": b"\x01" + b"entry,000 Name,019 Kills\r\n2,66,255\r\n5,0,1\r\n",
    "roster_open_quote": b"\x01" + b"entry,\"000\r\n1,2\r\n",
}

# Key streams: byte 0 sets the piece size, the rest is what the terminal sends.
KEYS = {
    "arrows": b"\x03\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1b[1;5C\x1b[Z",
    "functions": b"\x05\x1bOP\x1b[15~\x1b[24;2~\x1b[[A\x1b[1;2P\x1b[3^",
    "alt_and_esc": b"\x01\x1bq\x1b\x1b\x1b[\x1bO\x1b",
    "utf8": b"\x02" + "é░│╪".encode() + b"\xc3\x28\xe2\x82",
    "long_csi": b"\x07\x1b[" + b"1;" * 40 + b"A" + b"\x7f\x00\r\t",
}



def journal_line(ident, kind, path, identity, record, name, offset, file_offset, old, new,
                 undoes="-", time="2026-03-01 14:02:11", program="kvq-ace"):
    """One line of the change journal, its 14 fields separated by tabs."""
    fields = ["kvq1", ident, time, program, kind, path, identity, str(record), name,
              "%03d" % offset, "0x%04X" % file_offset, "%02X" % old, "%02X" % new, undoes]
    return "\t".join(fields).encode("latin-1")


# Journal files: byte 0 picks the program (bit 0: 0 ace, 1 roster) and how the data file's bytes
# compare with the entries (the bits above), the rest is the journal.
ACE_PATH, ROSTER_PATH = "/games/ACE.DAT", "/games/ROSTER.DAT"
JOURNALS = {
    "ace_change_undo": b"\x00" + b"\n".join([
        journal_line("100-7", "change", ACE_PATH, "2049:31:1700000000", 1, "First 00", 1,
                     0x0517, 0x28, 0x3F),
        journal_line("101-7", "change", ACE_PATH, "2049:31:1700000000", 1, "First 00", 2,
                     0x0518, 0x00, 0xFF),
        journal_line("102-7", "undo", ACE_PATH, "2049:31:1700000000", 1, "First 00", 1,
                     0x0517, 0x3F, 0x28, "100-7"),
        journal_line("103-7", "kept", ACE_PATH, "2049:31:1700000000", 1, "First 00", 2,
                     0x0518, 0xFF, 0x00, "101-7"),
    ]) + b"\n",
    "ace_older_identity": b"\x02" + journal_line(
        "5-1", "change", ACE_PATH, "8:12", 25, "Last", 92, 0x0916, 0x01, 0x02) + b"\r\n",
    "roster_escaped": b"\x01" + b"\n".join([
        journal_line("9-9", "change", "/g/a\\x09b/ROSTER.DAT", "1:2:0", 3, "N\\x1B[2J\\x5C", 16,
                     0x0100, 0x41, 0x42, time="\x1b]0;t\x07", program="tz\\x9Broster"),
        journal_line("10-9", "undo", ROSTER_PATH, "1:2:3", 1000, "", 1000, 0x7FFFFFFF, 0xAA,
                     0x55, "9-9"),
    ]) + b"\n",
    "mixed": b"\x05" + b"\n".join([
        b"not a line", b"kvq1\t" * 13 + b"x",
        journal_line("1-1", "change", ROSTER_PATH, "1:2:3", 2, "B", 5, 0x0089, 0x10, 0x20),
        journal_line("1-2", "change", ACE_PATH, "1:2:3", 2, "B", 5, 0x0089, 0x10, 0x20),
        journal_line("1-3", "change", ROSTER_PATH, "1:2:3", 2, "B", 5, 0x0089, 0x20, 0x30),
        journal_line("1-4", "change", ROSTER_PATH, "1:2:3", 2, "B", 5, 0x0089, 0x30, 0x10),
    ]) + b"\n" + journal_line("1-5", "change", ROSTER_PATH, "1:2:3", 2, "B", 5, 0, 1, 2),
}

# Session keys are indexes into the harness's weighted key table.
K = {"up": 0, "down": 8, "left": 16, "right": 24, "enter": 86, "esc": 110, "tab": 120, "L": 128,
     "bs": 158, "btab": 166, "ctrl_b": 173, "altq": 178, "U": 152}
for i, c in enumerate("0123456789ABCDEF"):
    K[c] = 32 + 3 * i


def keys(*names):
    return bytes(K[n] for n in names)


def session(program, data, key_bytes):
    return bytes([program, len(data) & 0xFF, len(data) >> 8]) + data + key_bytes


def ace_file():
    data = bytearray(2326 + 25 * 32)
    for slot in range(25):
        base = slot * 93
        for k in range(93):
            data[base + k] = (k * 7 + slot) & 0xFF
        data[base + 4], data[base + 5] = (slot * 32) & 0xFF, (slot * 32) >> 8
        name = b"First %02d\x00Second %02d" % (slot, slot)
        data[2326 + slot * 32:2326 + slot * 32 + len(name)] = name
    return bytes(data)


def roster_file(count):
    data = bytearray(4 + count * 124)
    data[2] = count
    for k in range(count):
        base = 4 + 124 * k
        name = b"Entry %d" % (k + 1)
        data[base:base + len(name)] = name
        for j in range(17, 124):
            data[base + j] = (j + k) & 0xFF
    return bytes(data)


EDIT = ("3", "F", "enter", "A", "0", "enter", "7", "ctrl_b", "1", "2", "bs", "C", "enter", "esc")
SESSIONS = {
    "ace_edit": session(0, ace_file(), keys("enter", "enter", *EDIT, "L", "B", "enter",
                                            "right", "enter", "F", "F", "tab", "0", "1", "enter",
                                            "esc", "altq")),
    "ace_short_file": session(0, ace_file()[:700], keys("enter", "down", "enter", "4", "2",
                                                        "enter", "L", "esc", "up", "left")),
    "roster_edit": session(1, roster_file(3), keys("enter", "enter", *EDIT, "L", "down", "enter",
                                                   "enter", "4", "1", "enter", "esc", "altq")),
    "roster_many": session(1, roster_file(12), keys("enter", "L", "right", "enter", "down",
                                                    "enter", "9", "9", "enter", "btab", "esc")),
    "roster_empty": session(1, b"", keys("enter", "enter", "0", "1", "enter", "esc", "L", "esc")),
    # Two edits, then U past them to "Nothing to undo", then an edit after an undo.
    "ace_undo": session(0, ace_file(), keys("enter", "enter", "3", "F", "enter", "4", "0", "enter",
                                            "esc", "U", "U", "U", "enter", "7", "7", "enter",
                                            "esc", "U", "left", "U")),
    "roster_undo": session(1, roster_file(3), keys("enter", "down", "enter", "4", "1", "enter",
                                                   "esc", "L", "down", "enter", "U", "U")),
}

for name, data in DESCRIPTIONS.items():
    write("descriptions", name, data)
for name, data in IMPORTS.items():
    write("import", name, data)
for name, data in JOURNALS.items():
    write("journal", name, data)
for name, data in KEYS.items():
    write("keys", name, data)
for name, data in SESSIONS.items():
    write("session", name, data)
random.seed(7)
write("session", "ace_noise", session(0, bytes(random.randrange(256) for _ in range(2600)),
                                      bytes(random.randrange(256) for _ in range(300))))
