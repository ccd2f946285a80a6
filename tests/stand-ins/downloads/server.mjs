#!/usr/bin/env node
// A loopback stand-in of the Java runtime download service: the assets API, the redirects of its mirrors,
// the archives, and failures. It serves HTTP and HTTPS (a test CA and a certificate for 127.0.0.1 and
// localhost, made with openssl on first use) on free ports of 127.0.0.1 and nothing else.
//
//   node server.mjs STATE_DIR
//
// Writes STATE_DIR/ports.json ({"http":N,"https":N,"ca":"STATE_DIR/tls/ca.pem"}) once it listens. Ends
// when its standard input closes (so it never outlives the test that started it) or on SIGTERM. Each
// request reads the scenario from STATE_DIR/scenario.json and is logged as one JSON line of
// STATE_DIR/requests.jsonl ({method, url, headers: [[name, value], ...]}). Tests written in JavaScript use
// startStandIn() in their own process instead and set the routes directly.
//
// A scenario: {"routes": {"<path or path?query>": route}}. A route answers one of:
//   {"assets": {"link": "...", "checksum": "...", "file": "...", "os": "linux"}}
//       the assets API's answer for the first element (the checksum is the file's SHA-256 when absent);
//       a request whose query is not the documented one is answered 400
//   {"status": 302, "headers": {"Location": "..."}}      any status and headers (values may be lists)
//   {"body": "text"} | {"json": value} | {"file": "/path"} with "chunked": true to send no length
// A relative "file" is read from STATE_DIR (a test running under Wine copies its archives there, since its
// own paths name nothing on this side).
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import {
  appendFileSync,
  createReadStream,
  existsSync,
  mkdirSync,
  readFileSync,
  renameSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import path from 'node:path';

export const ASSETS_PATH = '/v3/assets/latest/21/hotspot';
export const assetsQuery = (os) => `architecture=x64&image_type=jdk&jvm_impl=hotspot&os=${os}&vendor=eclipse`;

function makeTls(dir) {
  mkdirSync(dir, { recursive: true });
  const file = (name) => path.join(dir, name);
  if (existsSync(file('server.pem'))) return;
  const openssl = (...args) => execFileSync('openssl', args, { stdio: ['ignore', 'ignore', 'pipe'] });
  openssl(
    'req',
    '-x509',
    '-newkey',
    'rsa:2048',
    '-nodes',
    '-days',
    '2',
    '-subj',
    '/CN=Velkor test CA',
    '-keyout',
    file('ca-key.pem'),
    '-out',
    file('ca.pem'),
    '-addext',
    'basicConstraints=critical,CA:TRUE',
    '-addext',
    'keyUsage=critical,keyCertSign,cRLSign',
  );
  openssl(
    'req',
    '-newkey',
    'rsa:2048',
    '-nodes',
    '-subj',
    '/CN=127.0.0.1',
    '-keyout',
    file('server-key.pem'),
    '-out',
    file('server.csr'),
  );
  writeFileSync(file('server.ext'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n');
  openssl(
    'x509',
    '-req',
    '-in',
    file('server.csr'),
    '-CA',
    file('ca.pem'),
    '-CAkey',
    file('ca-key.pem'),
    '-CAcreateserial',
    '-days',
    '2',
    '-extfile',
    file('server.ext'),
    '-out',
    file('server.pem.tmp'),
  );
  renameSync(file('server.pem.tmp'), file('server.pem'));
}

// Computed once per file version: the answer is asked for at every download, the archive may be large.
const digests = new Map();
function sha256(file) {
  const { size, mtimeMs } = statSync(file);
  const key = `${file}\0${size}\0${mtimeMs}`;
  if (!digests.has(key)) digests.set(key, createHash('sha256').update(readFileSync(file)).digest('hex'));
  return digests.get(key);
}

// An answer shaped like the real service's, with many keys beside the four the program reads.
function assetsBody(assets) {
  const file = assets.file && filePath(assets.file);
  const checksum = assets.checksum ?? sha256(file);
  const name = path.basename(assets.link.split('?')[0]);
  return JSON.stringify([
    {
      binary: {
        architecture: 'x64',
        download_count: 12345,
        heap_size: 'normal',
        image_type: 'jdk',
        installer: {
          checksum: 'f'.repeat(64),
          link: 'https://example.invalid/installer',
          name: 'x.msi',
          size: 1,
        },
        jvm_impl: 'hotspot',
        os: assets.os ?? 'linux',
        package: {
          checksum,
          checksum_link: `${assets.link}.sha256.txt`,
          download_count: 678,
          link: assets.link,
          metadata_link: `${assets.link}.json`,
          name,
          signature_link: `${assets.link}.sig`,
          size: file && existsSync(file) ? statSync(file).size : 0,
        },
        project: 'jdk',
        scm_ref: 'jdk-21.0.5+11_adopt',
        updated_at: '2024-10-16T10:54:20Z',
      },
      release_link: 'https://github.com/adoptium/temurin21-binaries/releases/tag/jdk-21.0.5%2B11',
      release_name: 'jdk-21.0.5+11',
      vendor: 'eclipse',
      version: {
        build: 11,
        major: 21,
        minor: 0,
        openjdk_version: '21.0.5+11-LTS',
        patch: null,
        security: 5,
      },
    },
  ]);
}

let routes = {};
let requests = [];
let stateFiles = null;

const filePath = (name) => (stateFiles ? path.resolve(stateFiles.dir, name) : name);

function headerPairs(raw) {
  const pairs = [];
  for (let i = 0; i < raw.length; i += 2) pairs.push([raw[i], raw[i + 1]]);
  return pairs;
}

function answer(res, route, url) {
  if (route.assets) {
    const expected = assetsQuery(route.assets.os ?? 'linux');
    if (url.search !== `?${expected}`) {
      res.writeHead(400, { 'Content-Type': 'text/plain' }).end(`expected query ${expected}, got ${url.search}`);
      return;
    }
    const body = assetsBody(route.assets);
    res
      .writeHead(200, {
        'Content-Type': 'application/json',
        'Content-Length': Buffer.byteLength(body),
      })
      .end(body);
    return;
  }
  const headers = { ...(route.headers ?? {}) };
  const status = route.status ?? 200;
  let body = null;
  if (route.json !== undefined) body = Buffer.from(JSON.stringify(route.json));
  if (route.body !== undefined) body = Buffer.from(route.body, route.bodyEncoding ?? 'utf8');
  if (route.file) {
    const file = filePath(route.file);
    const size = statSync(file).size;
    if (!route.chunked) headers['Content-Length'] = size;
    res.writeHead(status, headers);
    createReadStream(file, { highWaterMark: 1 << 20 }).pipe(res);
    return;
  }
  if (body && !route.chunked) headers['Content-Length'] = body.length;
  res.writeHead(status, headers);
  if (body && route.chunked) {
    // Two pieces, so the answer is really sent in chunks.
    res.write(body.subarray(0, Math.ceil(body.length / 2)));
    res.end(body.subarray(Math.ceil(body.length / 2)));
  } else {
    res.end(body ?? undefined);
  }
}

function handle(req, res) {
  const url = new URL(req.url, 'http://127.0.0.1');
  const entry = {
    method: req.method,
    url: req.url,
    headers: headerPairs(req.rawHeaders),
  };
  requests.push(entry);
  if (stateFiles) {
    appendFileSync(stateFiles.log, `${JSON.stringify(entry)}\n`);
    routes = existsSync(stateFiles.scenario)
      ? (JSON.parse(readFileSync(stateFiles.scenario, 'utf8')).routes ?? {})
      : {};
  }
  const route = routes[url.pathname + url.search] ?? routes[url.pathname];
  if (!route) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    return;
  }
  answer(res, route, url);
}

export async function startStandIn(stateDir) {
  const tls = path.join(stateDir, 'tls');
  makeTls(tls);
  const http = createHttpServer(handle);
  const https = createHttpsServer(
    {
      key: readFileSync(path.join(tls, 'server-key.pem')),
      cert: readFileSync(path.join(tls, 'server.pem')),
    },
    handle,
  );
  const listen = (server) =>
    new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
  const ports = {
    http: await listen(http),
    https: await listen(https),
    ca: path.join(tls, 'ca.pem'),
  };
  const close = () => Promise.all([http, https].map((s) => new Promise((r) => s.close(r))));
  return {
    ports,
    close,
    setRoutes: (r) => ((routes = r), (requests = [])),
    requests: () => requests,
  };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const stateDir = process.argv[2];
  if (!stateDir) {
    console.error('usage: server.mjs STATE_DIR');
    process.exit(2);
  }
  mkdirSync(stateDir, { recursive: true });
  stateFiles = {
    dir: stateDir,
    scenario: path.join(stateDir, 'scenario.json'),
    log: path.join(stateDir, 'requests.jsonl'),
  };
  const { ports } = await startStandIn(stateDir);
  writeFileSync(path.join(stateDir, 'ports.json.tmp'), JSON.stringify(ports));
  renameSync(path.join(stateDir, 'ports.json.tmp'), path.join(stateDir, 'ports.json'));
  process.stdin.resume();
  process.stdin.on('end', () => process.exit(0));
  process.stdin.on('error', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}
