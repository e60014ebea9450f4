"""web/serve.py serves a site as a static host should: the precompressed copy the browser
accepts, with its encoding and Vary; 304 for a copy the browser has; files named after their
contents as immutable, the others checked each time; nothing outside the site folder.

A small site in a temporary folder, the server on a free port of 127.0.0.1.
"""

import functools
import http.client
import http.server
import os
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve  # noqa: E402

PACK = "core.0123456789ab.pack"
FILES = {
    "index.html": b"<!doctype html><title>site</title>" * 20,
    "index.html.gz": b"gzip of the page",
    PACK: b"the pack" * 100,
    PACK + ".gz": b"gzip of the pack",
    PACK + ".br": b"brotli of the pack",
    "icons/icon.png": b"\x89PNG picture",
}
IMMUTABLE = "public, max-age=31536000, immutable"

# (path, Accept-Encoding, the file whose bytes come, Content-Encoding, Cache-Control, Vary)
CASES = [
    (f"/{PACK}", "gzip, deflate, br", PACK + ".br", "br", IMMUTABLE, True),
    (f"/{PACK}", "gzip", PACK + ".gz", "gzip", IMMUTABLE, True),
    (f"/{PACK}", None, PACK, None, IMMUTABLE, True),
    (f"/{PACK}", "br;q=0, gzip;q=0", PACK, None, IMMUTABLE, True),
    # Only gzip beside it: a browser asking for brotli first gets that.
    ("/index.html", "br, gzip", "index.html.gz", "gzip", "no-cache", True),
    ("/", "gzip", "index.html.gz", "gzip", "no-cache", True),
    ("/?autoplay=3", None, "index.html", None, "no-cache", True),
    ("/icons/icon.png", "gzip, br", "icons/icon.png", None, "no-cache", False),
]


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="mirvane-serve-")
        root = os.path.join(cls.tmp.name, "site")
        for name, data in FILES.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        with open(os.path.join(cls.tmp.name, "secret.txt"), "wb") as f:
            f.write(b"outside the site")
        handler = functools.partial(serve.Handler, directory=root)
        handler.log_message = lambda *a: None
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.tmp.cleanup()

    def get(self, path, headers):
        c = http.client.HTTPConnection(*self.server.server_address[:2], timeout=10)
        c.request("GET", path, headers={k: v for k, v in headers.items() if v is not None})
        r = c.getresponse()
        body = r.read()
        c.close()
        return r, body

    def test_the_copy_the_browser_accepts_with_its_headers(self):
        for path, accept, sent, encoding, cache, vary in CASES:
            with self.subTest(path=path, accept=accept):
                r, body = self.get(path, {"Accept-Encoding": accept})
                self.assertEqual(r.status, 200)
                self.assertEqual(body, FILES[sent])
                self.assertEqual(r.getheader("Content-Encoding"), encoding)
                self.assertEqual(r.getheader("Content-Length"), str(len(FILES[sent])))
                self.assertEqual(r.getheader("Cache-Control"), cache)
                self.assertEqual(r.getheader("Vary") == "Accept-Encoding", vary)
                # The type is the file's own, not that of its copy.
                name = path.split("?")[0]
                name = name + "index.html" if name.endswith("/") else name
                self.assertEqual(r.getheader("Content-Type"), serve.TYPES[os.path.splitext(name)[1]])

    def test_a_copy_the_browser_has_is_not_sent_again(self):
        r, _ = self.get(f"/{PACK}", {"Accept-Encoding": "br"})
        etag = r.getheader("ETag")
        again, body = self.get(f"/{PACK}", {"Accept-Encoding": "br", "If-None-Match": etag})
        self.assertEqual((again.status, body), (304, b""))
        self.assertEqual(again.getheader("Vary"), "Accept-Encoding")
        # Another encoding is another copy: its validator differs.
        other, body = self.get(f"/{PACK}", {"Accept-Encoding": "gzip", "If-None-Match": etag})
        self.assertEqual((other.status, body), (200, FILES[PACK + ".gz"]))

    def test_nothing_outside_the_site(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/missing.pack"]:
            with self.subTest(path=path):
                r, body = self.get(path, {})
                self.assertEqual(r.status, 404)
                self.assertNotIn(b"outside the site", body)


if __name__ == "__main__":
    unittest.main()
