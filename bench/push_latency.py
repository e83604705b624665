#!/usr/bin/python3
"""Times new mail from another client's APPEND to `fenro-cli watch` printing it.

    push_latency.py CLI DATA_DIR USER COUNT

The profile in DATA_DIR is connected to USER's mailbox on the mail peers whose
settings the environment carries (FENRO_TEST_*). `watch` runs for the whole
measurement; after its first pass has settled, another client appends COUNT
messages one at a time, each a second after the one before it was printed, so
that it finds watch waiting in IDLE.
Prints the latency of each and the median, p95 and maximum, in milliseconds.
"""
import imaplib
import os
import selectors
import ssl
import statistics
import subprocess
import sys
import time
from email.utils import formatdate

SETTLE_SECONDS = 5
PAUSE_SECONDS = 1
PRINT_LIMIT_SECONDS = 30


def mailbox(user):
    context = ssl.create_default_context(cafile=os.environ["SSL_CERT_FILE"])
    client = imaplib.IMAP4_SSL(os.environ["FENRO_TEST_MAIL_HOST"], int(os.environ["FENRO_TEST_IMAP_PORT"]),
                               ssl_context=context)
    client.login(user, os.environ["FENRO_TEST_MAIL_PASSWORD"])
    return client


def lines_until(watch, marker, limit):
    """Reads watch's lines until one holds `marker`; answers when it came."""
    selector = selectors.DefaultSelector()
    selector.register(watch.stdout, selectors.EVENT_READ)
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if selector.select(timeout=deadline - time.monotonic()):
            line = watch.stdout.readline()
            if not line:
                break
            if marker in line:
                return time.monotonic()
    raise SystemExit(f"watch did not print {marker!r} within {limit} s")


def drain(watch, seconds):
    selector = selectors.DefaultSelector()
    selector.register(watch.stdout, selectors.EVENT_READ)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if selector.select(timeout=deadline - time.monotonic()):
            watch.stdout.readline()


def main():
    cli, data_dir, user, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    watch = subprocess.Popen([cli, "--data-dir", data_dir, "watch"], stdout=subprocess.PIPE, text=True)
    try:
        drain(watch, SETTLE_SECONDS)
        other = mailbox(user)
        latencies = []
        for index in range(count):
            drain(watch, PAUSE_SECONDS)
            marker = f"pushed {index} {os.getpid()}"
            message = (f"From: Pusher <pusher@example.net>\r\nTo: {user}@fenro.test\r\nSubject: {marker}\r\n"
                       f"Date: {formatdate()}\r\nMessage-ID: <push-{index}-{os.getpid()}@example.net>\r\n"
                       "\r\nHello.\r\n").encode()
            other.append("INBOX", None, None, message)
            appended = time.monotonic()
            latencies.append((lines_until(watch, marker, PRINT_LIMIT_SECONDS) - appended) * 1000)
            print(f"message {index + 1}: {latencies[-1]:.0f} ms", flush=True)
        other.logout()
        ordered = sorted(latencies)
        p95 = ordered[min(len(ordered) - 1, round(0.95 * (len(ordered) - 1)))]
        print(f"p50_ms={statistics.median(ordered):.0f} p95_ms={p95:.0f} max_ms={ordered[-1]:.0f}")
    finally:
        watch.terminate()
        watch.wait()


if __name__ == "__main__":
    main()
