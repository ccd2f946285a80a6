#!/usr/bin/env node
// A loopback stand-in of the update feed and of the installer's file hosts. It serves HTTP on a free port of
// 127.0.0.1 and runs a second listener on 127.0.0.2, a loopback address that is not on the download host
// allow-list: a redirect there must be refused before it is requested, which its request log shows.
//
//   node server.mjs STATE_DIR
//
// Writes STATE_DIR/ports.json ({"http":N,"offList":M}) once it listens. Ends when its standard input closes
// (so it never outlives the test that started it) or on SIGTERM. Each request reads the scenario from
// STATE_DIR/scenario.json and is logged as one JSON line of STATE_DIR/requests.jsonl ({listener, method, url,
// headers}). Tests written in JavaScript use startStandIn() in their own process and set the routes directly.
//
// A scenario: {"routes": {"<path or path?query>": route}}. A route answers:
//   {"status": 302, "headers": {"Location": "..."}}   any status and headers
//   {"body": "text"} | {"json": value}                a body; "base64": true reads "body" as Base64
//   "slowMs": N                                       the body in two halves, N ms apart (a stalled transfer)
//   {"dripMs": N}                                     a 200 without a length that sends one blank every N ms
//                                                     for as long as the client stays (a server that drips)
import { createServer } from 'node:http';
import { appendFileSync, existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';

let routes = {};
let requests = [];
let stateFiles = null;

function headerPairs(raw) {
  const pairs = [];
  for (let i = 0; i < raw.length; i += 2) pairs.push([raw[i], raw[i + 1]]);
  return pairs;
}

function answer(res, route) {
  if (route.dripMs) {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.write(' ');
    const timer = setInterval(() => res.write(' '), route.dripMs);
    res.on('close', () => clearInterval(timer));
    return;
  }
  const headers = { ...(route.headers ?? {}) };
  let body = null;
  if (route.json !== undefined) body = Buffer.from(JSON.stringify(route.json));
  if (route.body !== undefined) body = Buffer.from(route.body, route.base64 ? 'base64' : 'utf8');
  if (body) headers['Content-Length'] = body.length;
  res.writeHead(route.status ?? 200, headers);
  if (body && route.slowMs) {
    const half = Math.ceil(body.length / 2);
    res.write(body.subarray(0, half));
    const timer = setTimeout(() => res.end(body.subarray(half)), route.slowMs);
    res.on('close', () => clearTimeout(timer));
    return;
  }
  res.end(body ?? undefined);
}

function handler(listener) {
  return (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const entry = { listener, method: req.method, url: req.url, headers: headerPairs(req.rawHeaders) };
    requests.push(entry);
    if (stateFiles) {
      appendFileSync(stateFiles.log, `${JSON.stringify(entry)}\n`);
      routes = existsSync(stateFiles.scenario)
        ? (JSON.parse(readFileSync(stateFiles.scenario, 'utf8')).routes ?? {})
        : {};
    }
    const route = listener === 'http' ? (routes[url.pathname + url.search] ?? routes[url.pathname]) : null;
    if (!route) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    answer(res, route);
  };
}

export async function startStandIn() {
  const servers = { http: createServer(handler('http')), offList: createServer(handler('offList')) };
  const listen = (server, host) =>
    new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(0, host, () => resolve(server.address().port));
    });
  const ports = { http: await listen(servers.http, '127.0.0.1'), offList: await listen(servers.offList, '127.0.0.2') };
  const close = () =>
    Promise.all(Object.values(servers).map((s) => new Promise((r) => (s.closeAllConnections?.(), s.close(r)))));
  return { ports, close, setRoutes: (r) => ((routes = r), (requests = [])), requests: () => requests };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const stateDir = process.argv[2];
  if (!stateDir) {
    console.error('usage: server.mjs STATE_DIR');
    process.exit(2);
  }
  mkdirSync(stateDir, { recursive: true });
  stateFiles = { scenario: path.join(stateDir, 'scenario.json'), log: path.join(stateDir, 'requests.jsonl') };
  const { ports } = await startStandIn();
  writeFileSync(path.join(stateDir, 'ports.json.tmp'), JSON.stringify(ports));
  renameSync(path.join(stateDir, 'ports.json.tmp'), path.join(stateDir, 'ports.json'));
  process.stdin.resume();
  process.stdin.on('end', () => process.exit(0));
  process.stdin.on('error', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}
