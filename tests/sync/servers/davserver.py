"""A small CardDAV server for the sync tests, on 127.0.0.1, that a test script
bends into a broken or hostile one by overriding a method.

One user (anna:secret), principal and home /anna/, one book /anna/book/ without
sync tokens (so clients list it with PROPFIND), cards kept in memory. A script
subclasses DavHandler and calls serve(); serve() listens on free ports, prints
"ports P1 P2 ..." as its first line and then one line per request:
"request INDEX METHOD PATH auth|noauth HOST", INDEX being the server's number.
It ends when standard input closes (the test's end) or on SIGTERM.
"""

import base64
import http.server
import socketserver
import sys
import threading
import xml.etree.ElementTree as ET

USER = "anna"
PASSWORD = "secret"
PRINCIPAL = "/anna/"
BOOK = "/anna/book/"

DAV = "DAV:"
CARD = "urn:ietf:params:xml:ns:carddav"

_lock = threading.Lock()


def say(line):
    with _lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def vcard(uid, name, bday="1970-03-10"):
    return ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nFN:%s\r\nN:;%s;;;\r\nBDAY:%s\r\nEND:VCARD\r\n"
            % (uid, name, name, bday))


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def response(href, props=None, status=None):
    """One <d:response>: props maps "d:name" / "c:name" to inner XML."""
    out = "<d:response><d:href>%s</d:href>" % esc(href)
    if status:
        out += "<d:status>HTTP/1.1 %s</d:status>" % status
    if props:
        out += "<d:propstat><d:prop>%s</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>" % "".join(
            "<%s>%s</%s>" % (k, v, k) for k, v in props.items())
    return out + "</d:response>"


def multistatus(responses, extra=""):
    return ('<?xml version="1.0" encoding="utf-8"?><d:multistatus xmlns:d="DAV:" '
            'xmlns:c="urn:ietf:params:xml:ns:carddav">%s%s</d:multistatus>' % ("".join(responses), extra)).encode()


class Book:
    """The cards of the book: href -> [etag, data]; ETags count up."""

    def __init__(self):
        self.cards = {}
        self.counter = 0
        self.lock = threading.Lock()

    def put(self, href, data):
        with self.lock:
            self.counter += 1
            etag = '"e%d"' % self.counter
            self.cards[href] = [etag, data]
            return etag


class DavHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    book = Book()  # shared by every server of the script

    # --- what the server says; scripts override these ---

    def listing(self):
        """(href, etag) of each card in a Depth 1 PROPFIND of the book."""
        return [(href, card[0]) for href, card in sorted(self.book.cards.items())]

    def multiget(self, hrefs):
        """(href, etag, data) of each card answered to a multiget."""
        return [(h, self.book.cards[h][0], self.book.cards[h][1]) for h in hrefs if h in self.book.cards]

    def principal_href(self):
        return PRINCIPAL

    def home_href(self):
        return PRINCIPAL

    def book_href(self):
        return BOOK

    def answer(self, method):
        """Return True when the script answered the request itself."""
        return False

    # --- plumbing ---

    def log_message(self, *args):
        pass

    def request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send(self, status, body=b"", headers=None, content_type="application/xml; charset=utf-8"):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        if body:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def authorized(self):
        expected = "Basic " + base64.b64encode(("%s:%s" % (USER, PASSWORD)).encode()).decode()
        return self.headers.get("Authorization") == expected

    def handle_one(self):
        say("request %d %s %s %s %s" % (self.server.index, self.command, self.path,
                                        "auth" if self.headers.get("Authorization") else "noauth",
                                        self.headers.get("Host", "")))
        self.body = self.request_body()
        if self.answer(self.command):
            return
        if not self.authorized():
            self.send(401, headers={"WWW-Authenticate": 'Basic realm="test"'})
            return
        getattr(self, "dav_" + self.command, lambda: self.send(405))()

    do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_MKCOL = do_OPTIONS = handle_one

    def path_only(self):
        return self.path.split("?", 1)[0]

    def dav_PROPFIND(self):
        path = self.path_only()
        depth = self.headers.get("Depth", "0")
        if path in ("/", "/.well-known/carddav"):
            self.send(207, multistatus([response(path, {"d:current-user-principal":
                                                        "<d:href>%s</d:href>" % esc(self.principal_href()),
                                                        "d:resourcetype": "<d:collection/>"})]))
        elif path == PRINCIPAL:
            answers = [response(PRINCIPAL, {"d:current-user-principal": "<d:href>%s</d:href>" % esc(PRINCIPAL),
                                            "c:addressbook-home-set": "<d:href>%s</d:href>" % esc(self.home_href()),
                                            "d:resourcetype": "<d:collection/>"})]
            if depth == "1":
                answers.append(response(self.book_href(), {
                    "d:resourcetype": "<d:collection/><c:addressbook/>", "d:displayname": "Book"}))
            self.send(207, multistatus(answers))
        elif path == BOOK:
            answers = [response(BOOK, {"d:resourcetype": "<d:collection/><c:addressbook/>",
                                       "d:displayname": "Book"})]
            if depth == "1":
                answers += [response(href, {"d:getetag": esc(etag)}) for href, etag in self.listing()]
            self.send(207, multistatus(answers))
        elif path in self.book.cards:
            self.send(207, multistatus([response(path, {"d:getetag": esc(self.book.cards[path][0])})]))
        else:
            self.send(404)

    def dav_REPORT(self):
        root = ET.fromstring(self.body)
        hrefs = [e.text.strip() for e in root.iter("{DAV:}href")]
        self.send(207, multistatus([response(h, {"d:getetag": esc(etag), "c:address-data": esc(data)})
                                    for h, etag, data in self.multiget(hrefs)]))

    def dav_PUT(self):
        path = self.path_only()
        current = self.book.cards.get(path)
        if self.headers.get("If-None-Match") == "*" and current:
            return self.send(412)
        match = self.headers.get("If-Match")
        if match and (not current or current[0] != match):
            return self.send(412)
        etag = self.book.put(path, self.body.decode("utf-8"))
        self.send(201 if not current else 204, headers={"ETag": etag})

    def dav_DELETE(self):
        path = self.path_only()
        current = self.book.cards.get(path)
        if not current:
            return self.send(404)
        match = self.headers.get("If-Match")
        if match and current[0] != match:
            return self.send(412)
        del self.book.cards[path]
        self.send(204)

    def dav_GET(self):
        current = self.book.cards.get(self.path_only())
        if not current:
            return self.send(404)
        self.send(200, current[1].encode(), {"ETag": current[0]}, "text/vcard")


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(handler=DavHandler, servers=1):
    """Listens on `servers` free ports of 127.0.0.1 and serves until stdin closes."""
    running = []
    for index in range(servers):
        server = _Server(("127.0.0.1", 0), handler)
        server.index = index
        running.append(server)
        threading.Thread(target=server.serve_forever, daemon=True).start()
    handler.ports = [s.server_address[1] for s in running]
    say("ports " + " ".join(str(p) for p in handler.ports))
    sys.stdin.read()
