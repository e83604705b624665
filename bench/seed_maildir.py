#!/usr/bin/python3
"""Writes generated messages straight into a Maildir's "new" folder, the way a
delivery agent would, so that a test IMAP server serves them as INBOX.

    seed_maildir.py MAILDIR COUNT [--first N]

Bodies are about 2 KB of plain text; senders, subjects and dates vary.
"""
import argparse
import os
import random
import time

WORDS = ("project budget invoice holiday contract release meeting review status "
         "design server travel lunch team planning schedule report notes draft "
         "figures quarter customer support update question answer").split()


def message(index, rng):
    sender = rng.randrange(500)
    body_words = [rng.choice(WORDS) for _ in range(330)]
    lines = [" ".join(body_words[i:i + 11]) for i in range(0, len(body_words), 11)]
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
        name = f"{1700000000 + index}.M{index}P{os.getpid()}.bench"
        path = os.path.join(args.maildir, "new", name)
        with open(path, "wb") as out:
            out.write(message(index, rng))


if __name__ == "__main__":
    main()
