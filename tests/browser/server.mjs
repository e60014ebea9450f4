// A static file server for the site folder on 127.0.0.1, on a free port, serving as
// web/serve.py does: the precompressed copy (name.br, name.gz) the browser accepts, with
// Content-Encoding and Vary; ETag and 304 for a copy the browser has; files named after their
// contents as immutable, the others as "no-cache".
//
// For the tests it also counts what it sends (`bytes()`: every byte written to the sockets,
// headers included: what went over the wire), logs each answer (`log`: name, status,
// encoding, body bytes, whether it was sent whole), and can fail a request as a network or a
// host does: `fault = (name) => kind` with kind 'refuse' (a 503), 'gone' (a 404, as for a
// file of a site replaced meanwhile), 'cut' (half the body, then the connection drops),
// 'stall' (the headers and a first piece, then nothing) or 'garble' (every byte, some of
// them changed), or null to serve it. `files` serves a few files from elsewhere at the
// addresses given ({ '/floor.html': '/path/to/floor.html' }).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.pack': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};
// Preferred first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

function accepted(header) {
  const out = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().split(';');
    if (name && !params.some((p) => /^\s*q\s*=\s*0(\.0*)?\s*$/.test(p))) out.add(name.trim().toLowerCase());
  }
  return out;
}

export function serve(root, files = {}) {
  root = path.resolve(root);
  const requests = [];
  const log = [];
  const sockets = new Set();
  let closedBytes = 0;
  const state = { fault: null };
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const extra = Object.hasOwn(files, name) ? path.resolve(files[name]) : null;
    const file = extra || path.resolve(root, '.' + name);
    requests.push(name);
    const entry = { name, status: 0, encoding: null, bytes: 0, done: false };
    log.push(entry);
    res.on('finish', () => { entry.done = true; });
    if (!extra && file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(entry.status = 403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(entry.status = 404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const variants = ENCODINGS.filter(([, suffix]) => fs.existsSync(file + suffix));
      const allowed = accepted(req.headers['accept-encoding']);
      const chosen = variants.find(([enc]) => allowed.has(enc));
      const sent = chosen ? file + chosen[1] : file;
      const size = chosen ? fs.statSync(sent).size : st.size;
      const mtime = chosen ? fs.statSync(sent).mtimeMs : st.mtimeMs;
      const etag = `"${size.toString(16)}-${Math.round(mtime * 1e6).toString(16)}${chosen ? '-' + chosen[0] : ''}"`;
      const headers = {
        'ETag': etag,
        'Cache-Control': HASHED.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
      };
      if (variants.length) headers['Vary'] = 'Accept-Encoding';
      if (String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim()).includes(etag)) {
        res.writeHead(entry.status = 304, headers).end();
        return;
      }
      const fault = state.fault ? state.fault(name) : null;
      if (fault === 'refuse' || fault === 'gone') {
        res.writeHead(entry.status = fault === 'gone' ? 404 : 503, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' })
          .end(`${fault} in the test`);
        return;
      }
      if (fault === 'garble') {
        // Sent without compression, so that the browser takes the changed bytes as they are.
        const bytes = fs.readFileSync(file);
        for (let i = 0; i < bytes.length; i += 997) bytes[i] ^= 0x5a;
        res.writeHead(entry.status = 200, {
          'Content-Type': MIME[path.extname(file)] || 'application/octet-stream', 'Content-Length': bytes.length,
        });
        entry.bytes = bytes.length;
        res.end(bytes);
        return;
      }
      entry.status = 200;
      entry.encoding = chosen ? chosen[0] : null;
      res.writeHead(200, {
        ...headers,
        'Content-Type': MIME[path.extname(file)] || 'application/octet-stream',
        'Content-Length': size,
        ...(chosen ? { 'Content-Encoding': chosen[0] } : {}),
      });
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      if (fault === 'cut' || fault === 'stall') {
        const bytes = fs.readFileSync(sent);
        const piece = bytes.subarray(0, Math.floor(bytes.length / 2));
        entry.bytes = piece.length;
        res.write(piece, () => {
          if (fault === 'cut') res.socket.destroy();
        });
        // A stalled answer stays open, sending nothing, until the browser gives up.
        return;
      }
      const stream = fs.createReadStream(sent);
      stream.on('data', (chunk) => { entry.bytes += chunk.length; });
      stream.pipe(res);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closedBytes += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}`,
        requests,
        log,
        // Bytes sent so far, headers and bodies, on every connection.
        bytes: () => [...sockets].reduce((n, s) => n + s.bytesWritten, closedBytes),
        set fault(f) { state.fault = f; },
        get fault() { return state.fault; },
        close: () => new Promise((r) => {
          for (const s of sockets) s.destroy();
          server.close(r);
        }),
      });
    });
  });
}
