"""An HTTPS server for the discovery tests: serves mail autoconfig documents,
good and hostile, under one path each:
  /good/mail/config-v1.1.xml   IMAP and SMTP with STARTTLS on the test peers
  /huge/mail/config-v1.1.xml   8 MiB of padding inside a valid document
  /wrong-types/...             ports that are not numbers, plain sockets
  /not-xml/...                 text that is not XML
  /to-http/...                 a redirect to the good document over plain HTTP
  /slow/...                    one byte a second, for a minute
"""
import argparse
import http.server
import ssl
import threading
import time

GOOD = """<?xml version="1.0"?>
<clientConfig version="1.1">
  <emailProvider id="fenro.test">
    <domain>fenro.test</domain>
    <incomingServer type="pop3">
      <hostname>127.0.0.1</hostname><port>995</port><socketType>SSL</socketType>
    </incomingServer>
    <incomingServer type="imap">
      <hostname>127.0.0.1</hostname><port>{imap}</port><socketType>STARTTLS</socketType>
      <username>%EMAILLOCALPART%</username>
    </incomingServer>
    <outgoingServer type="smtp">
      <hostname>127.0.0.1</hostname><port>{smtp}</port><socketType>STARTTLS</socketType>
      <username>%EMAILADDRESS%</username>
    </outgoingServer>
  </emailProvider>
</clientConfig>
"""

WRONG_TYPES = """<?xml version="1.0"?>
<clientConfig version="1.1"><emailProvider id="x">
  <incomingServer type="imap"><hostname>127.0.0.1</hostname><port>nine</port><socketType>SSL</socketType></incomingServer>
  <incomingServer type="imap"><hostname>127.0.0.1</hostname><port>143</port><socketType>plain</socketType></incomingServer>
  <incomingServer type="imap"><hostname>evil host/../x</hostname><port>993</port><socketType>SSL</socketType></incomingServer>
  <outgoingServer type="smtp"><hostname><b>nested</b></hostname><port>-1</port><socketType>SSL</socketType></outgoingServer>
</emailProvider></clientConfig>
"""


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_text(self, status, body, length=None):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(length if length is not None else len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        case = self.path.strip("/").split("/")[0]
        if case == "good":
            self.send_text(200, GOOD.format(imap=self.server.imap_port, smtp=self.server.smtp_port))
        elif case == "wrong-types":
            self.send_text(200, WRONG_TYPES)
        elif case == "not-xml":
            self.send_text(200, "this is not a document")
        elif case == "to-http":
            self.send_response(302)
            self.send_header("Location", f"http://127.0.0.1:{self.server.server_port}/good/mail/config-v1.1.xml")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif case == "huge":
            padding = "<!--" + "x" * 1024 + "-->\n"
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.end_headers()
            self.wfile.write(b'<?xml version="1.0"?><clientConfig version="1.1">')
            try:
                for _ in range(8 * 1024):
                    self.wfile.write(padding.encode())
            except OSError:
                pass
        elif case == "slow":
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.end_headers()
            try:
                for _ in range(60):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass
        else:
            self.send_text(404, "not found")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--imap-port", type=int, required=True)
    parser.add_argument("--smtp-port", type=int, required=True)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.imap_port = args.imap_port
    server.smtp_port = args.smtp_port
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
