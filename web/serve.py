#!/usr/bin/env python3
"""Serves the built site folder on this machine only, as a static host should serve it:

  - the types browsers insist on (application/wasm for the program);
  - the precompressed copy beside a file (name.br, name.gz) when the browser accepts that
    encoding, with Content-Encoding and "Vary: Accept-Encoding";
  - validators (ETag, Last-Modified) and "304 Not Modified" for a copy the browser has;
  - files named after their contents (mirvane.<hash>.wasm, core.<hash>.pack) as immutable for
    a year, every other file to be checked again each time ("no-cache"), so that a rebuild
    shows at once.

    python3 web/serve.py build/web/site [--port 8000]
"""
import argparse
import email.utils
import functools
import http.server
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".pack": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}
# Preferred first.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]
HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z]+$")


def accepted(header):
    """The encodings an Accept-Encoding header allows (q=0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if name and not re.fullmatch(r"q\s*=\s*0(\.0*)?", q):
            out.add(name.strip().lower())
    return out


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to "dir/"
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        sent, encoding = path, None
        variants = [(name, path + suffix) for name, suffix in ENCODINGS
                    if os.path.isfile(path + suffix)]
        allowed = accepted(self.headers.get("Accept-Encoding"))
        for name, file in variants:
            if name in allowed:
                sent, encoding = file, name
                break
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        st = os.fstat(f.fileno())
        etag = f'"{st.st_size:x}-{st.st_mtime_ns:x}{"-" + encoding if encoding else ""}"'
        headers = [("ETag", etag),
                   ("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True)),
                   ("Cache-Control", "public, max-age=31536000, immutable" if HASHED.search(path)
                    else "no-cache")]
        if variants:
            headers.append(("Vary", "Accept-Encoding"))
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            f.close()
            self.send_response(304)
            for k, v in headers:
                self.send_header(k, v)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(st.st_size))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        return f


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", help="the site folder (build/web/site)")
    parser.add_argument("--port", type=int, default=8000, help="0 picks a free one")
    parser.add_argument("--host", default="127.0.0.1")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"serve.py: {args.site} has no index.html (build it with tools/web.sh --build-only)")
    handler = functools.partial(Handler, directory=args.site)
    with http.server.ThreadingHTTPServer((args.host, args.port), handler) as server:
        host, port = server.server_address[:2]
        print(f"Mirvane is served at http://{host}:{port}/  (Ctrl+C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
