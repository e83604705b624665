#!/usr/bin/python3
"""Writes generated messages straight into a Maildir's "new" folder, the way a
delivery agent would, so that a test IMAP server serves them as INBOX. Each
file name carries the message's size (S=) and its size with CRLF line ends
(W=), as Dovecot's own delivery names them: without them Dovecot reads and
parses the whole message whenever a client asks its RFC822.SIZE.

    seed_maildir.py MAILDIR COUNT [--first N]

Bodies are about 2 KB of plain text; senders, subjects and dates vary. Some
words have known shares of the messages, as in the store's search benchmark,
so that each kind of search query has the number of hits it stands for:
"project" is in about half of the bodies, "budget", "invoice", "holiday",
"contract" and "release" in about 5 % each, and each of 20,000 rare words
("zq" and letters) in about one message in 20,000.
"""
import argparse
import os
import random
import time

FILLER = ("meeting review status design server travel lunch team planning schedule "
          "report notes draft figures quarter customer support update question answer").split()
COMMON_WORD = "project"
MEDIUM_WORDS = ("budget", "invoice", "holiday", "contract", "release")
RARE_WORD_COUNT = 20000


def rare_word(index):
    word = "zq"
    i = index + 1000
    while i > 0:
        word += chr(ord("a") + i % 26)
        i //= 26
    return word


def body_words(rng):
    words = [rng.choice(FILLER) for _ in range(320)]
    if rng.randrange(2) == 0:
        words.append(COMMON_WORD)
    words += [word for word in MEDIUM_WORDS if rng.randrange(20) == 0]
    words.append(rare_word(rng.randrange(RARE_WORD_COUNT)))
    return words


def message(index, rng):
    sender = rng.randrange(500)
    words = body_words(rng)
    lines = [" ".join(words[i:i + 11]) for i in range(0, len(words), 11)]
    date = time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(1700000000 + index * 600))
    headers = [
        f"From: Sender {sender} <sender{sender}@example.net>",
        "To: bench@fenro.test",
        f"Subject: Status update {index}",
        f"Date: {date}",
        f"Message-ID: <bench-{index}@example.net>",
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: 8bit",
    ]
    return ("\r\n".join(headers) + "\r\n\r\n" + "\r\n".join(lines) + "\r\n").encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("maildir")
    parser.add_argument("count", type=int)
    parser.add_argument("--first", type=int, default=0)
    args = parser.parse_args()
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(args.maildir, sub), exist_ok=True)
    rng = random.Random(args.first)
    for index in range(args.first, args.first + args.count):
        content = message(index, rng)
        # The lines already end in CRLF, so both sizes are the file's.
        name = f"{1700000000 + index}.M{index}P{os.getpid()}.bench,S={len(content)},W={len(content)}"
        with open(os.path.join(args.maildir, "new", name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main()
