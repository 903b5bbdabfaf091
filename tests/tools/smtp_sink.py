#!/usr/bin/python3
"""SMTP sink of the mail tests.

Listens on 127.0.0.1 at a free port, prints "ready <port>" on standard output once it accepts
connections, and appends one JSON line per event to the --out file, flushed before the client
gets the server's reply:

  {"kind": "auth", "mechanism", "login", "success"}      every AUTH attempt
  {"kind": "message", "mail_from", "rcpt_tos", "auth", "tls", "bare_lf", "defects",
   "headers", "content_type", "body_type", "body_charset", "body", "attachments"}

The message is decoded by Python's email package; attachments are recorded by file name,
content type, size and SHA-256. Runs until it is killed (SIGTERM) or its standard input reaches
its end (the test process that holds it went away).

  --auth USER:PASSWORD   accept this login only (otherwise every login is refused)
  --starttls CERT KEY    offer STARTTLS with this certificate

Recipients at the domain refused.test are refused (550).
"""

import argparse
import asyncio
import email
import email.policy
import hashlib
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Sink:
    def __init__(self, path):
        self.out = open(path, "a", encoding="utf-8")

    def write(self, record):
        self.out.write(json.dumps(record, ensure_ascii=False) + "\n")
        self.out.flush()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith("@refused.test"):
            return "550 5.1.1 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        body = message.get_body(preferencelist=("html", "plain"))
        attachments = []
        for part in message.iter_attachments():
            data = part.get_payload(decode=True) or b""
            attachments.append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "size": len(data),
                "sha256": hashlib.sha256(data).hexdigest(),
            })
        defects = [type(d).__name__ for d in message.defects]
        for part in message.walk():
            defects += [type(d).__name__ for d in part.defects]
        self.write({
            "kind": "message",
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "auth": getattr(session, "hb_auth", None),
            "tls": server._tls_protocol is not None,
            "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
            "defects": defects,
            "headers": [[name, str(value)] for name, value in message.items()],
            "content_type": message.get_content_type(),
            "body_type": body.get_content_type() if body else None,
            "body_charset": body.get_content_charset() if body else None,
            "body": body.get_content() if body else None,
            "attachments": attachments,
        })
        return "250 OK"


def make_authenticator(sink, expected):
    def authenticator(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        success = expected is not None and (login, password) == expected
        sink.write({"kind": "auth", "mechanism": mechanism, "login": login, "success": success})
        if success:
            session.hb_auth = {"mechanism": mechanism, "login": login}
        # handled=False: the server answers the refusal itself (1.4.3 stays silent otherwise).
        return AuthResult(success=success, handled=False)
    return authenticator


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--auth")
    parser.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()

    expected = tuple(args.auth.split(":", 1)) if args.auth else None
    tls = None
    if args.starttls:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(*args.starttls)

    sink = Sink(args.out)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(sink, hostname="sink.test", loop=loop, tls_context=tls,
                    auth_require_tls=False, authenticator=make_authenticator(sink, expected),
                    data_size_limit=64 * 1024 * 1024)

    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    def on_input():
        if not os.read(0, 4096):
            loop.stop()

    loop.add_reader(0, on_input)
    print("ready %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
