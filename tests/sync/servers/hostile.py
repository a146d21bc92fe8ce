"""Broken and hostile CardDAV servers: `hostile.py NAME [CARDS [BYTES]]`
serves the one named (see davserver.py for what it prints). CARDS cards are
put into the book first, each made about BYTES long with a note."""

import sys
import time

import davserver as dav
from davserver import BOOK, DavHandler, esc, multistatus, response, vcard


def other(handler, host="127.0.0.1", index=1):
    return "http://%s:%d" % (host, handler.ports[index])


class RedirectToOtherPort(DavHandler):
    """Discovery sends the client on to the second server."""

    def answer(self, method):
        if self.server.index == 0 and method == "PROPFIND":
            self.send(302, headers={"Location": other(self) + self.path})
            return True
        return False


class PrincipalOnOtherHost(DavHandler):
    """The same port under another name: another origin all the same."""

    def principal_href(self):
        return other(self, "localhost", 0) + dav.PRINCIPAL


class BookOnOtherPort(DavHandler):
    def book_href(self):
        return other(self) + BOOK


class PutRedirected(DavHandler):
    """A 307 on PUT would take the card and the password elsewhere."""

    def answer(self, method):
        if self.server.index == 0 and method == "PUT":
            self.send(307, headers={"Location": other(self) + self.path})
            return True
        return False


class Drip(DavHandler):
    """Every answer one byte at a time, a tenth of a second apart."""

    def send(self, status, body=b"", headers=None, content_type="application/xml; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.flush()
        for i in range(len(body)):
            self.wfile.write(body[i:i + 1])
            self.wfile.flush()
            time.sleep(0.1)


class Slow(DavHandler):
    """Each answer whole, but after 0.3 s."""

    def answer(self, method):
        time.sleep(0.3)
        return False


class CutOff(DavHandler):
    """Headers for 4000 bytes, 100 of them, then the connection closes."""

    def answer(self, method):
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length", "4000")
        self.end_headers()
        self.wfile.write(multistatus([response("/", {"d:resourcetype": ""})] * 20)[:100])
        self.wfile.flush()
        self.close_connection = True
        return True


class Endless(DavHandler):
    """A chunked multistatus that never ends."""

    def answer(self, method):
        if method not in ("PROPFIND", "REPORT"):
            return False
        self.send_response(207)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = response("/anna/book/x.vcf", {"d:getetag": '"x"'}).encode() * 400
        head = b'<d:multistatus xmlns:d="DAV:">'
        try:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(head), head))
            while True:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        except OSError:
            pass
        self.close_connection = True
        return True


class PreconditionOnListing(DavHandler):
    def answer(self, method):
        if method in ("PROPFIND", "REPORT"):
            self.send(412)
            return True
        return False


class NotFound(DavHandler):
    def answer(self, method):
        self.send(404)
        return True


class EveryCard(DavHandler):
    """A multiget answered with every card of the book, the asked ones twice."""

    def multiget(self, hrefs):
        every = [(h, c[0], c[1]) for h, c in sorted(self.book.cards.items())]
        return every + DavHandler.multiget(self, hrefs)

    def dav_REPORT(self):
        # Made once: the same bytes each time.
        if not hasattr(EveryCard, "whole"):
            EveryCard.whole = "".join(response(h, {"d:getetag": esc(e), "c:address-data": esc(d)})
                                      for h, e, d in DavHandler.multiget(self, sorted(self.book.cards)))
        root = dav.ET.fromstring(self.body)
        asked = DavHandler.multiget(self, [e.text.strip() for e in root.iter("{DAV:}href")])
        self.send(207, multistatus([EveryCard.whole] + [
            response(h, {"d:getetag": esc(e), "c:address-data": esc(d)}) for h, e, d in asked]))


class Entities(DavHandler):
    """A multiget answer that declares entities (one nested a thousandfold)."""

    def dav_REPORT(self):
        laughs = '<!ENTITY a "haha">' + "".join(
            '<!ENTITY %s "%s">' % (chr(98 + i), ("&%s;" % chr(97 + i)) * 10) for i in range(6))
        body = ('<?xml version="1.0"?><!DOCTYPE d:multistatus [%s]>'
                '<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">'
                '<d:response><d:href>/anna/book/c0.vcf</d:href><d:propstat><d:prop>'
                '<d:getetag>&g;</d:getetag><c:address-data>%s</c:address-data></d:prop>'
                '<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>'
                % (laughs, esc(vcard("c0", "Person 0"))))
        self.send(207, body.encode())


class Deep(DavHandler):
    """Properties nested ten thousand deep."""

    def dav_PROPFIND(self):
        inner = "<d:x>" * 10000 + "</d:x>" * 10000
        self.send(207, multistatus([response(self.path, {"d:resourcetype": inner})]))


class GoneAfterPrecondition(DavHandler):
    """One PUT answered 412, and from then on every card gone."""

    gone = False

    def listing(self):
        return [] if GoneAfterPrecondition.gone else DavHandler.listing(self)

    def dav_PUT(self):
        GoneAfterPrecondition.gone = True
        self.send(412)


class DuplicateHrefs(DavHandler):
    """c0 listed twice; c1 as itself, with a dot segment and with a query."""

    def listing(self):
        cards = self.book.cards
        return [(BOOK + "c0.vcf", cards[BOOK + "c0.vcf"][0])] * 2 + [
            (h, cards[BOOK + "c1.vcf"][0]) for h in ("c1.vcf", BOOK + "./c1.vcf", BOOK + "c1.vcf?x")]


class OutsideHrefs(DavHandler):
    """Members listed outside the book, whose cards it hands out when asked."""

    strangers = ["../../other/x.vcf", "/../../../../etc/y.vcf", "%2e%2e/z.vcf"]

    def listing(self):
        return DavHandler.listing(self) + [(h, '"s"') for h in self.strangers]

    def multiget(self, hrefs):
        return DavHandler.multiget(self, hrefs) + [
            (h, '"s"', vcard("s%d" % i, "Stranger %d" % i)) for i, h in enumerate(hrefs)
            if h not in self.book.cards]


class Forgetful(DavHandler):
    """Every PUT answered as done, and nothing kept."""

    def dav_PUT(self):
        self.send(201, headers={"ETag": '"kept-nothing"'})


class EtagChurn(DavHandler):
    """ETags that change at every listing, so no If-Match ever holds."""

    def listing(self):
        for card in self.book.cards.values():
            card[0] = '"%s-%d"' % (card[0].strip('"'), int(time.time() * 1e6))
        return DavHandler.listing(self)

    def dav_PUT(self):
        if self.headers.get("If-Match"):
            return self.send(412)
        DavHandler.dav_PUT(self)

    def dav_DELETE(self):
        self.send(412)


SERVERS = {
    "redirect-other-port": (RedirectToOtherPort, 2),
    "principal-other-host": (PrincipalOnOtherHost, 1),
    "book-other-port": (BookOnOtherPort, 2),
    "put-redirected": (PutRedirected, 2),
    "drip": (Drip, 1),
    "slow": (Slow, 1),
    "cut-off": (CutOff, 1),
    "endless": (Endless, 1),
    "precondition-on-listing": (PreconditionOnListing, 1),
    "not-found": (NotFound, 1),
    "every-card": (EveryCard, 1),
    "entities": (Entities, 1),
    "deep": (Deep, 1),
    "plain": (DavHandler, 1),
    "gone-after-412": (GoneAfterPrecondition, 1),
    "duplicate-hrefs": (DuplicateHrefs, 1),
    "outside-hrefs": (OutsideHrefs, 1),
    "forgetful": (Forgetful, 1),
    "etag-churn": (EtagChurn, 1),
}

if __name__ == "__main__":
    handler, servers = SERVERS[sys.argv[1]]
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    for i in range(int(sys.argv[2]) if len(sys.argv) > 2 else 0):
        card = vcard("c%d" % i, "Person %d" % i, "19%02d-%02d-%02d" % (40 + i % 60, i % 12 + 1, i % 28 + 1))
        if size > len(card):
            note = "NOTE:" + "n" * (size - len(card)) + "\r\n"
            card = card.replace("END:VCARD", note + "END:VCARD")
        DavHandler.book.put("%sc%d.vcf" % (BOOK, i), card)
    dav.serve(handler, servers)
