#!/usr/bin/env python3
"""Writes the folders of a Maildir (make_maildir.py) as mbox files: one file per
folder, mails in file-name order, body lines starting with "From " quoted.

Usage: bench/maildir_to_mbox.py MAILDIR OUT_FOLDER"""
import os, re, sys
src, dst = sys.argv[1], sys.argv[2]
os.makedirs(dst, exist_ok=True)
# One mbox file per Maildir folder, messages in file-name order, ">From " quoted.
folders = [('Inbox', src)] + [(d.lstrip('.'), os.path.join(src, d)) for d in sorted(os.listdir(src)) if d.startswith('.') and os.path.isdir(os.path.join(src, d, 'cur'))]
for name, path in folders:
    with open(os.path.join(dst, name), 'wb') as out:
        for sub in ('cur', 'new'):
            d = os.path.join(path, sub)
            if not os.path.isdir(d):
                continue
            for f in sorted(os.listdir(d)):
                data = open(os.path.join(d, f), 'rb').read()
                data = re.sub(rb'(?m)^(>*From )', rb'>\1', data)
                if not data.endswith(b'\n'):
                    data += b'\n'
                out.write(b'From bench@example.org Fri May 31 18:30:00 2024\n' + data + b'\n')
