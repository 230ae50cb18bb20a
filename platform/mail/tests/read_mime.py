#!/usr/bin/python3
# Reads a message from standard input with Python's email package (an independent parser) and
# prints what it found as JSON: the decoded subject and senders, every defect the parser noted,
# the longest header line and the longest header line holding an encoded word, how many
# encoded words stand inside quotes, and each leaf part's type, charset and file names.
import email
import email.policy
import json
import re
import sys

raw = sys.stdin.buffer.read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
out = {"subject": str(msg["subject"]), "from": str(msg["from"]), "to": str(msg["to"]), "defects": [], "parts": []}
boundaries = set()
for part in msg.walk():
    out["defects"] += [type(d).__name__ for d in part.defects]
    for _, value in part.items():
        out["defects"] += [type(d).__name__ + ": " + str(d) for d in getattr(value, "defects", [])]
    if part.is_multipart():
        boundaries.add(b"--" + part.get_boundary().encode())
        continue
    params = part["content-type"].params if part["content-type"] else {}
    out["parts"].append({"type": part.get_content_type(), "charset": part.get_content_charset(),
                         "filename": part.get_filename(), "name": params.get("name")})

longest = longest_word = quoted_words = 0
in_header = True
for line in raw.split(b"\r\n"):
    if in_header and line == b"":
        in_header = False
    elif not in_header and line.rstrip(b"-") in boundaries:
        in_header = True
    elif in_header:
        longest = max(longest, len(line))
        if b"=?" in line:
            longest_word = max(longest_word, len(line))
        quoted_words += len(re.findall(rb'"=\?', line))
out.update({"longest_header_line": longest, "longest_word_line": longest_word, "quoted_words": quoted_words})
json.dump(out, sys.stdout, ensure_ascii=False)
