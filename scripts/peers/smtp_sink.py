"""An SMTP server for the tests: implicit TLS on --port and, with
--starttls-port, a second listener that requires STARTTLS before anything
else; AUTH PLAIN/LOGIN against one user (the login name, or an address with
it as the local part, as a client that found its settings logs in), and every
accepted message written to a folder as <n>.eml (the message as received)
plus <n>.json (the envelope sender and recipients). Recipients at the domain
refused.example are refused for good (550), as a server refuses a mailbox
it does not know."""
import argparse
import asyncio
import json
import os
import pathlib
import ssl

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class FolderHandler:
    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith("@refused.example"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = self.folder / f"{self.count:05d}"
        stem.with_suffix(".eml").write_bytes(envelope.original_content)
        envelope_data = {"from": envelope.mail_from, "to": envelope.rcpt_tos}
        stem.with_suffix(".json").write_text(json.dumps(envelope_data))
        return "250 OK"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode().split("@")[0] == user
              and auth_data.password.decode() == password)
        # Not "handled": the server itself answers a failure with 535.
        return AuthResult(success=ok, handled=False)
    return check


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--starttls-port", type=int)
    args = parser.parse_args()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    handler = FolderHandler(args.folder)
    controller = Controller(
        handler,
        hostname="127.0.0.1",
        port=args.port,
        ssl_context=context,
        authenticator=authenticator(os.environ["FENRO_SMTP_USER"], os.environ["FENRO_SMTP_PASSWORD"]),
        auth_required=True,
        # The whole connection is TLS from the first byte.
        auth_require_tls=False,
    )
    controller.start()
    controllers = [controller]
    if args.starttls_port:
        plain_start = Controller(
            handler,
            hostname="127.0.0.1",
            port=args.starttls_port,
            tls_context=context,
            require_starttls=True,
            authenticator=authenticator(os.environ["FENRO_SMTP_USER"], os.environ["FENRO_SMTP_PASSWORD"]),
            auth_required=True,
            auth_require_tls=True,
        )
        plain_start.start()
        controllers.append(plain_start)
    try:
        asyncio.get_event_loop().run_forever()
    finally:
        for running in controllers:
            running.stop()


if __name__ == "__main__":
    main()
