#!/usr/bin/python3
"""Fills a demo IMAP INBOX with a few dozen generated messages: conversations
of several messages, attachments, several regular senders and a few unknown
ones to screen. The messages are appended over IMAP with implicit TLS; the
server's certificate is checked against SSL_CERT_FILE (the demo's own CA).

`--phase intro` writes one greeting from each regular sender (the demo accepts
those senders), `--phase rest` everything else.

The password is read from the environment variable DEMO_IMAP_PASSWORD, never
from the command line.
"""
import argparse
import imaplib
import os
import random
import ssl
from datetime import datetime, timedelta, timezone
from email.message import EmailMessage
from email.utils import format_datetime, formataddr, make_msgid

REGULARS = [
    ("Ada Lovelace", "ada@analytical.example"),
    ("Grace Hopper", "grace@compilers.example"),
    ("Alan Turing", "alan@bletchley.example"),
    ("Katherine Johnson", "katherine@orbits.example"),
    ("Linus Team", "builds@ci.example"),
]
STRANGERS = [
    ("Prize Office", "winner@lucky-draw.example"),
    ("Unknown Recruiter", "talent@hiring-now.example"),
    ("security@paypal.example", "security@paypa1.example"),
    ("Newsletter", "news@weekly-digest.example"),
]
TOPICS = [
    ("Plans for the launch", ["Can we move the launch to Thursday?", "Thursday works for me.",
                              "Great, I will tell the others.", "Slides attached for the rehearsal."]),
    ("Budget review", ["Here is the first draft of the budget.", "The travel line looks high.",
                       "Trimmed it by a fifth; see the new sheet."]),
    ("Lunch on Friday?", ["Anyone up for lunch on Friday?", "Count me in.", "Noon at the usual place."]),
    ("Build failures on main", ["Main is red since this morning.", "A flaky test; rerunning.",
                                "Green again, thanks!"]),
    ("Reading list", ["Three papers worth reading this week.", "Thanks, the second one is great."]),
]
SINGLES = [
    "Quick question about the API", "Photos from the offsite", "Your invoice for December",
    "Minutes of the weekly meeting", "Conference talk accepted", "Holiday schedule",
    "New office keys", "Welcome aboard!", "Feedback on the prototype", "Server maintenance tonight",
]
STRANGER_SUBJECTS = [
    "You have won a prize", "Exciting opportunity for you", "Verify your account now",
    "This week's digest", "Last chance: claim your reward",
]


def attachment_for(index):
    kind = index % 3
    if kind == 0:
        rows = "\n".join(f"item {n},{n * 12.5:.2f}" for n in range(1, 6))
        return ("figures.csv", "text", "csv", ("name,amount\n" + rows + "\n").encode())
    if kind == 1:
        return ("notes.txt", "text", "plain", b"Notes from the meeting.\nEverything is on track.\n")
    # A 1x1 transparent PNG.
    png = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                        "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082")
    return ("pixel.png", "image", "png", png)


def message(sender, recipient, subject, body, date, parent=None, attachment=None):
    mail = EmailMessage()
    mail["From"] = formataddr(sender)
    mail["To"] = recipient
    mail["Subject"] = subject
    mail["Date"] = format_datetime(date)
    mail["Message-ID"] = make_msgid(domain=sender[1].split("@")[1])
    if parent is not None:
        mail["In-Reply-To"] = parent["Message-ID"]
        mail["References"] = " ".join(filter(None, [parent.get("References"), parent["Message-ID"]]))
    mail.set_content(body + f"\n\n-- \n{sender[0]}\n")
    mail.add_alternative(f"<p>{body}</p><p>-- <br>{sender[0]}</p>", subtype="html")
    if attachment is not None:
        name, maintype, subtype, data = attachment
        mail.add_attachment(data, maintype=maintype, subtype=subtype, filename=name)
    return mail


def introductions(recipient):
    start = datetime.now(timezone.utc) - timedelta(days=21)
    return [message(sender, recipient, f"Hello from {sender[0].split()[0]}", "Looking forward to working with you.",
                    start + timedelta(hours=number))
            for number, sender in enumerate(REGULARS)]


def generate(recipient, rng):
    now = datetime.now(timezone.utc)
    messages = []
    for number, (subject, lines) in enumerate(TOPICS):
        start = now - timedelta(days=rng.randint(0, 6), hours=rng.randint(1, 20))
        parent = None
        for step, line in enumerate(lines):
            sender = REGULARS[(number + step) % len(REGULARS)]
            title = subject if parent is None else "Re: " + subject
            attachment = attachment_for(number) if step == len(lines) - 1 else None
            parent = message(sender, recipient, title, line, start + timedelta(minutes=37 * step), parent, attachment)
            messages.append(parent)
    for number, subject in enumerate(SINGLES):
        sender = REGULARS[number % len(REGULARS)]
        date = now - timedelta(days=rng.randint(0, 13), minutes=rng.randint(0, 600))
        attachment = attachment_for(number) if number % 4 == 0 else None
        messages.append(message(sender, recipient, subject, f"{subject}: details inside.", date, None, attachment))
    for number, subject in enumerate(STRANGER_SUBJECTS * 2):
        sender = STRANGERS[number % len(STRANGERS)]
        date = now - timedelta(days=rng.randint(0, 9), minutes=rng.randint(0, 600))
        messages.append(message(sender, recipient, subject, "Please reply at your earliest convenience.", date))
    messages.sort(key=lambda mail: mail["Date"].datetime)
    return messages


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--recipient", required=True)
    parser.add_argument("--phase", choices=["intro", "rest"], required=True)
    parser.add_argument("--seed", type=int, default=7)
    options = parser.parse_args()
    password = os.environ["DEMO_IMAP_PASSWORD"]

    context = ssl.create_default_context(cafile=os.environ.get("SSL_CERT_FILE"))
    if options.phase == "intro":
        messages = introductions(options.recipient)
    else:
        messages = generate(options.recipient, random.Random(options.seed))
    with imaplib.IMAP4_SSL(options.host, options.port, ssl_context=context) as imap:
        imap.login(options.user, password)
        for mail in messages:
            when = imaplib.Time2Internaldate(mail["Date"].datetime)
            imap.append("INBOX", None, when, mail.as_bytes())
    print(f"demo: {len(messages)} messages in the INBOX of {options.user}")


if __name__ == "__main__":
    main()
