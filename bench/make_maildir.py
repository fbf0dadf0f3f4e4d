#!/usr/bin/env python3
"""Writes a reproducible Maildir of N mails for the mail benchmark: an Inbox and
Maildir++ subfolders, about 5 % of the mails copies of another (same subject and
text, another file and time), sizes from a few hundred bytes to about 100 KB, and
a mix of charsets and transfer encodings (UTF-8 8bit, Latin-1 quoted-printable,
windows-1251 base64, KOI8-R encoded subjects, multipart/alternative).

Usage: make_maildir.py DIR N"""
import base64
import os
import quopri
import random
import sys

FOLDERS = ["", ".Archive", ".Archive.2023", ".Lists", ".Lists.Dev", ".Sent"]
WORDS = ["mail", "report", "meeting", "invoice", "budget", "draft", "notes", "update",
         "Grüße", "Straße", "café", "привет", "отчёт", "встреча", "данные"]


def text(rng, size):
    out, length = [], 0
    while length < size:
        word = rng.choice(WORDS)
        out.append(word)
        length += len(word) + 1
        if rng.random() < 0.08:
            out.append("\n")
    return " ".join(out)


def encoded_subject(subject, kind):
    if kind == 2 and all(ord(c) < 0x100 or c in "приветотчёвсдан" for c in subject):
        try:
            data = subject.encode("koi8-r")
            return "=?KOI8-R?B?%s?=" % base64.b64encode(data).decode()
        except UnicodeEncodeError:
            pass
    data = subject.encode("utf-8")
    return "=?UTF-8?B?%s?=" % base64.b64encode(data).decode()


# The other charsets a body comes in: kind -> (charset, transfer encoding, encoder).
ENCODINGS = {
    1: ("iso-8859-1", "quoted-printable", quopri.encodestring),
    2: ("windows-1251", "base64", base64.encodebytes),
}


def body_part(body, kind):
    """The headers and body of one text part in the kind's charset and encoding."""
    if kind in ENCODINGS:
        charset, transfer, encode = ENCODINGS[kind]
        try:
            data = encode(body.encode(charset)).decode("ascii")
            return ("Content-Type: text/plain; charset=" + charset + "\n"
                    "Content-Transfer-Encoding: " + transfer + "\n\n" + data)
        except UnicodeEncodeError:
            pass
    return "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" + body


def message(rng, serial, subject, body, kind):
    head = ("From: Sender %d <sender%d@example.org>\nTo: someone%d@example.net\n"
            "Subject: %s\nMessage-ID: <%d@bench>\nDate: Mon, 1 Jan 2024 12:00:00 +0000\n"
            "MIME-Version: 1.0\n" % (serial % 97, serial % 97, serial % 13,
                                     encoded_subject(subject, kind), serial))
    if kind == 3:
        return (head + "Content-Type: multipart/alternative; boundary=b%d\n\n--b%d\n" % (serial, serial)
                + body_part(body, 0) + "\n--b%d\nContent-Type: text/html; charset=utf-8\n\n<p>%s</p>\n--b%d--\n"
                % (serial, body.replace("\n", "<br>"), serial))
    return head + body_part(body, kind) + "\n"


def main():
    root, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(20240531)
    for folder in FOLDERS:
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(root, folder, sub), exist_ok=True)
    originals = []
    for serial in range(count):
        if originals and rng.random() < 0.05:
            subject, body, kind = rng.choice(originals)
        else:
            size = int(200 * (500 ** rng.random()))  # 200 B to 100 KB, most of them small
            subject = "%s %d" % (text(rng, 30).replace("\n", " "), serial)
            body = text(rng, size)
            kind = rng.randrange(4)
            if len(originals) < 10000:
                originals.append((subject, body, kind))
        folder = FOLDERS[serial % len(FOLDERS)]
        name = "%d.M%dP1.bench:2,S" % (1700000000 + serial, serial)
        path = os.path.join(root, folder, "cur", name)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(message(rng, serial, subject, body, kind))
        os.utime(path, (1700000000 + serial, 1700000000 + serial))


if __name__ == "__main__":
    main()
