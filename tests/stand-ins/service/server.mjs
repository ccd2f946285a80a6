// A loopback stand-in of the maker's service for tests and development: the sign-in, profile, chat
// session, project and version endpoints that the page uses, with in-memory users and rotating refresh
// tokens. It is not the product's service; it speaks the documented request and answer forms only.
//
//   import { createServiceStandIn } from './server.mjs';
//   const service = createServiceStandIn({ routes: [myRoute] });
//   await service.listen();            // a free loopback port; service.port, service.url
//   service.addUser('ana@example.com', 'segredo');
//   service.switches.failNext('/api/desktop/me', 500);
//   service.log                        // every request: method, path, query, headers, raw body
//   await service.close();
//
// Other modules add routes: a route is (req, res, ctx) => boolean | Promise<boolean>, true when it
// answered. `ctx.body` is the raw body text, `ctx.json(status, value)` answers JSON, `ctx.log` is the
// request log, `ctx.url` the parsed address. Routes given here are tried before the built-in ones. CORS
// (the page's origin echoed, with credentials), body reading and logging are done for every route.
//
// CLI: node tests/stand-ins/service/server.mjs [--port N] [--user EMAIL:PASSWORD]...
// prints the port on its first line of output.

import http from 'node:http';
import { randomUUID } from 'node:crypto';
import { pathToFileURL } from 'node:url';

import { createGatewayRoute } from './gateway.mjs';

const MAX_BODY_BYTES = 8 * 1024 * 1024;
const MAX_LOG_ENTRIES = 2_000;
const MAX_LIST_LIMIT = 100;

function publicUser(user) {
  return { id: user.id, email: user.email };
}

function text(value) {
  return typeof value === 'string' ? value.trim() : '';
}

/** The in-memory service: users, sessions, chat sessions, projects and versions. */
class ServiceState {
  constructor(baseUrl) {
    this.baseUrl = baseUrl;
    this.users = new Map(); // email → {id, email, password}
    this.accessTokens = new Map(); // token → user id
    this.refreshTokens = new Map(); // token → user id
    this.googleCodes = new Map(); // code → {email, state}
    this.handoffs = new Map(); // handoff → email
    this.chatSessions = []; // {id, user_id, mod_name, mod_version, mod_loader, created_at, messages: []}
    this.projects = []; // {user_id, mod_name, modid, description, version, loader, files, prompt, timestamp}
    this.versions = []; // {id, user_id, modid, version_number, version_tag, changelog, files, created_at}
  }

  userById(id) {
    for (const user of this.users.values()) if (user.id === id) return user;
    return null;
  }

  addUser(email, password) {
    const key = text(email).toLowerCase();
    const existing = this.users.get(key);
    if (existing) return existing;
    const user = { id: randomUUID(), email: key, password: String(password) };
    this.users.set(key, user);
    return user;
  }

  issueSession(user) {
    const access_token = `at-${randomUUID()}`;
    const refresh_token = `rt-${randomUUID()}`;
    this.accessTokens.set(access_token, user.id);
    this.refreshTokens.set(refresh_token, user.id);
    return { access_token, refresh_token };
  }

  /** Makes every access token issued so far invalid (as if they expired); refresh tokens stay. */
  expireAccessTokens() {
    this.accessTokens.clear();
  }
}

/**
 * Switches that tests turn on: `failNext(path, status, body, times)` answers the next requests of a
 * path (exact, without the query) with that status and body before any route runs; `confirmEmail`
 * makes registration answer 202 without a session.
 */
class Switches {
  constructor() {
    this.failures = [];
    this.confirmEmail = false;
  }

  failNext(path, status, body = { error: `Falha simulada (${status})` }, times = 1) {
    this.failures.push({ path, status, body, remaining: times });
  }

  take(path) {
    const index = this.failures.findIndex((failure) => failure.path === path && failure.remaining > 0);
    if (index < 0) return null;
    const failure = this.failures[index];
    failure.remaining -= 1;
    if (failure.remaining <= 0) this.failures.splice(index, 1);
    return failure;
  }

  reset() {
    this.failures = [];
    this.confirmEmail = false;
  }
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(Object.assign(new Error('body too large'), { status: 413 }));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

function parseJson(body) {
  if (!body) return {};
  try {
    const value = JSON.parse(body);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

function listLimit(url, fallback) {
  const raw = Number.parseInt(url.searchParams.get('limit') ?? '', 10);
  if (!Number.isInteger(raw) || raw <= 0) return fallback;
  return Math.min(raw, MAX_LIST_LIMIT);
}

/** The built-in routes of the documented service. */
function builtInRoutes(state, switches) {
  const bearerUser = (req) => {
    const header = req.headers.authorization ?? '';
    const match = /^Bearer\s+(\S+)$/i.exec(header);
    if (!match) return null;
    const id = state.accessTokens.get(match[1]);
    return id ? state.userById(id) : null;
  };
  const unauthorized = (ctx) => ctx.json(401, { error: 'Sessão expirada ou inválida.', code: 'UNAUTHORIZED' });

  const exact = (method, path, handler) => (req, res, ctx) => {
    if (req.method !== method || ctx.url.pathname !== path) return false;
    return handler(req, res, ctx) ?? true;
  };
  const pattern = (method, regex, handler) => (req, res, ctx) => {
    if (req.method !== method) return false;
    const match = regex.exec(ctx.url.pathname);
    if (!match) return false;
    const parts = match.slice(1).map((part) => decodeURIComponent(part));
    return handler(req, res, ctx, ...parts) ?? true;
  };
  const withUser = (handler) => (req, res, ctx, ...parts) => {
    const user = bearerUser(req);
    if (!user) return unauthorized(ctx);
    return handler(req, res, ctx, user, ...parts);
  };
  const withJson = (ctx, handler) => {
    const body = parseJson(ctx.body);
    if (!body) return ctx.json(400, { error: 'Corpo JSON inválido.', code: 'BAD_JSON' });
    return handler(body);
  };

  const signIn = (ctx, user) => ctx.json(200, { session: state.issueSession(user), user: publicUser(user) });

  const googleStart = (ctx) =>
    withJson(ctx, (body) => {
      const stateId = randomUUID();
      const url = `${state.baseUrl()}/google/authorize?state=${stateId}&next=${encodeURIComponent(text(body.next))}`;
      ctx.json(200, { url });
    });

  return [
    exact('POST', '/api/desktop/auth/login', (req, res, ctx) =>
      withJson(ctx, (body) => {
        const user = state.users.get(text(body.email).toLowerCase());
        if (!user || user.password !== body.password) {
          return ctx.json(401, { error: 'Email ou senha inválidos.', code: 'INVALID_CREDENTIALS' });
        }
        signIn(ctx, user);
      }),
    ),
    exact('POST', '/api/desktop/auth/register', (req, res, ctx) =>
      withJson(ctx, (body) => {
        const email = text(body.email).toLowerCase();
        if (!email || typeof body.password !== 'string' || body.password.length < 6) {
          return ctx.json(400, { error: 'Email ou senha inválidos.', code: 'INVALID_INPUT' });
        }
        if (state.users.has(email)) return ctx.json(409, { error: 'Email já cadastrado.', code: 'EMAIL_TAKEN' });
        const user = state.addUser(email, body.password);
        if (switches.confirmEmail) {
          return ctx.json(202, { user: publicUser(user), message: 'Confirme o email enviado para concluir.' });
        }
        signIn(ctx, user);
      }),
    ),
    exact('POST', '/api/auth/google/start', (req, res, ctx) => googleStart(ctx)),
    exact('POST', '/api/desktop/auth/google/start', (req, res, ctx) => googleStart(ctx)),
    exact('POST', '/api/desktop/auth/google/exchange', (req, res, ctx) =>
      withJson(ctx, (body) => {
        const grant = state.googleCodes.get(text(body.code));
        if (!grant) return ctx.json(400, { error: 'Código OAuth inválido ou já usado.', code: 'INVALID_CODE' });
        state.googleCodes.delete(text(body.code));
        if (grant.state && grant.state !== text(body.state)) {
          return ctx.json(400, { error: 'State OAuth não confere.', code: 'STATE_MISMATCH' });
        }
        signIn(ctx, state.addUser(grant.email, randomUUID()));
      }),
    ),
    exact('POST', '/api/desktop/auth/handoff/exchange', (req, res, ctx) =>
      withJson(ctx, (body) => {
        const email = state.handoffs.get(text(body.handoff));
        if (!email) return ctx.json(400, { error: 'Handoff inválido ou já usado.', code: 'INVALID_HANDOFF' });
        state.handoffs.delete(text(body.handoff));
        signIn(ctx, state.addUser(email, randomUUID()));
      }),
    ),
    exact('POST', '/api/desktop/auth/refresh', (req, res, ctx) =>
      withJson(ctx, (body) => {
        const token = text(body.refreshToken);
        const id = state.refreshTokens.get(token);
        const user = id ? state.userById(id) : null;
        if (!user) return ctx.json(401, { error: 'Refresh token inválido.', code: 'INVALID_REFRESH' });
        // Rotation: a refresh token is good for one use.
        state.refreshTokens.delete(token);
        ctx.json(200, { session: state.issueSession(user), user: publicUser(user) });
      }),
    ),
    exact('POST', '/api/desktop/auth/logout', (req, res, ctx) =>
      withJson(ctx, (body) => {
        const header = /^Bearer\s+(\S+)$/i.exec(req.headers.authorization ?? '');
        if (header) state.accessTokens.delete(header[1]);
        if (typeof body.refreshToken === 'string') state.refreshTokens.delete(body.refreshToken);
        ctx.json(200, { ok: true });
      }),
    ),
    exact(
      'GET',
      '/api/desktop/me',
      withUser((req, res, ctx, user) => ctx.json(200, { user: publicUser(user) })),
    ),
    exact(
      'POST',
      '/api/desktop/chat/sessions',
      withUser((req, res, ctx, user) =>
        withJson(ctx, (body) => {
          const chat = {
            id: randomUUID(),
            user_id: user.id,
            mod_name: body.mod_name ?? null,
            mod_version: body.mod_version ?? null,
            mod_loader: body.mod_loader ?? null,
            created_at: new Date().toISOString(),
            messages: [],
          };
          state.chatSessions.push(chat);
          const { messages: _messages, ...shown } = chat;
          ctx.json(201, { session: shown });
        }),
      ),
    ),
    exact(
      'GET',
      '/api/desktop/chat/sessions',
      withUser((req, res, ctx, user) => {
        const sessions = state.chatSessions
          .filter((chat) => chat.user_id === user.id)
          .slice(-listLimit(ctx.url, 10))
          .reverse()
          .map(({ messages: _messages, ...shown }) => shown);
        ctx.json(200, { sessions });
      }),
    ),
    pattern(
      'POST',
      /^\/api\/desktop\/chat\/sessions\/([^/]+)\/messages$/,
      withUser((req, res, ctx, user, id) =>
        withJson(ctx, (body) => {
          const chat = state.chatSessions.find((c) => c.id === id && c.user_id === user.id);
          if (!chat) return ctx.json(404, { error: 'Sessão de chat não encontrada.', code: 'NOT_FOUND' });
          const message = { id: randomUUID(), role: body.role, content: body.content, timestamp: body.timestamp };
          chat.messages.push(message);
          ctx.json(201, { message });
        }),
      ),
    ),
    pattern(
      'GET',
      /^\/api\/desktop\/chat\/sessions\/([^/]+)\/messages$/,
      withUser((req, res, ctx, user, id) => {
        const chat = state.chatSessions.find((c) => c.id === id && c.user_id === user.id);
        if (!chat) return ctx.json(404, { error: 'Sessão de chat não encontrada.', code: 'NOT_FOUND' });
        ctx.json(200, { messages: chat.messages });
      }),
    ),
    exact(
      'POST',
      '/api/desktop/projects',
      withUser((req, res, ctx, user) =>
        withJson(ctx, (body) => {
          state.projects.push({ ...body, user_id: user.id });
          ctx.json(201, { ok: true });
        }),
      ),
    ),
    exact(
      'GET',
      '/api/desktop/projects',
      withUser((req, res, ctx, user) => {
        const projects = state.projects
          .filter((project) => project.user_id === user.id)
          .slice(-listLimit(ctx.url, 20))
          .reverse()
          .map(({ user_id: _owner, ...shown }) => shown);
        ctx.json(200, { projects });
      }),
    ),
    pattern(
      'POST',
      /^\/api\/desktop\/projects\/([^/]+)\/versions$/,
      withUser((req, res, ctx, user, modid) =>
        withJson(ctx, (body) => {
          const version = {
            id: randomUUID(),
            modid,
            version_number: body.version_number ?? null,
            version_tag: body.version_tag ?? null,
            changelog: body.changelog ?? null,
            files: Array.isArray(body.files) ? body.files : [],
            created_at: new Date().toISOString(),
          };
          state.versions.push({ ...version, user_id: user.id });
          ctx.json(201, { version: { id: version.id } });
        }),
      ),
    ),
    pattern(
      'GET',
      /^\/api\/desktop\/projects\/([^/]+)\/versions$/,
      withUser((req, res, ctx, user, modid) => {
        const versions = state.versions
          .filter((version) => version.user_id === user.id && version.modid === modid)
          .map(({ user_id: _owner, ...shown }) => shown)
          .reverse();
        ctx.json(200, { versions });
      }),
    ),
  ];
}

function applyCors(req, res) {
  const origin = req.headers.origin;
  if (!origin) return;
  res.setHeader('Access-Control-Allow-Origin', origin);
  res.setHeader('Access-Control-Allow-Credentials', 'true');
  res.setHeader('Vary', 'Origin');
}

export function createServiceStandIn({ routes = [] } = {}) {
  let server = null;
  let port = 0;
  const baseUrl = () => `http://127.0.0.1:${port}`;
  const state = new ServiceState(baseUrl);
  const switches = new Switches();
  const log = [];
  const allRoutes = [...routes, ...builtInRoutes(state, switches)];

  const handle = async (req, res) => {
    applyCors(req, res);
    const url = new URL(req.url ?? '/', baseUrl());
    if (req.method === 'OPTIONS') {
      res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE, OPTIONS');
      const asked = req.headers['access-control-request-headers'];
      res.setHeader('Access-Control-Allow-Headers', asked || 'Content-Type, Authorization');
      res.setHeader('Access-Control-Max-Age', '600');
      res.writeHead(204);
      res.end();
      return;
    }
    let body = '';
    try {
      body = await readBody(req);
    } catch (error) {
      res.writeHead(error.status ?? 400, { 'Content-Type': 'application/json; charset=utf-8' });
      res.end(JSON.stringify({ error: 'Corpo da requisição rejeitado.' }));
      return;
    }
    const entry = {
      method: req.method,
      path: url.pathname,
      query: url.search,
      headers: { ...req.headers },
      body,
      status: 0,
      time: Date.now(),
    };
    log.push(entry);
    if (log.length > MAX_LOG_ENTRIES) log.splice(0, log.length - MAX_LOG_ENTRIES);

    const json = (status, value) => {
      entry.status = status;
      res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' });
      res.end(JSON.stringify(value));
      return true;
    };
    const ctx = { body, json, log, url, state, switches };

    const failure = switches.take(url.pathname);
    if (failure) {
      json(failure.status, failure.body);
      return;
    }
    try {
      for (const route of allRoutes) {
        if (await route(req, res, ctx)) return;
      }
      json(404, { error: `Rota não encontrada: ${req.method} ${url.pathname}`, code: 'NOT_FOUND' });
    } catch (error) {
      if (!res.headersSent) json(500, { error: 'Erro interno do stand-in.', details: String(error?.message ?? error) });
      else res.end();
    }
  };

  return {
    log,
    switches,
    state,
    get port() {
      return port;
    },
    get url() {
      return baseUrl();
    },
    addUser: (email, password) => publicUser(state.addUser(email, password)),
    /** A one-time Google code for `email`, as the browser's sign-in would hand it back. */
    issueGoogleCode(email, stateId = '') {
      const code = `gc-${randomUUID()}`;
      state.googleCodes.set(code, { email: text(email).toLowerCase(), state: stateId });
      return code;
    },
    /** A one-time hand-over of a sign-in made on the web site. */
    issueHandoff(email) {
      const handoff = `ho-${randomUUID()}`;
      state.handoffs.set(handoff, text(email).toLowerCase());
      return handoff;
    },
    expireAccessTokens: () => state.expireAccessTokens(),
    /** The requests of one path (and method), in order. */
    requests(path, method) {
      return log.filter((entry) => entry.path === path && (!method || entry.method === method));
    },
    listen(wantedPort = 0, host = '127.0.0.1') {
      return new Promise((resolve, reject) => {
        server = http.createServer((req, res) => {
          handle(req, res).catch(() => {
            if (!res.headersSent) res.writeHead(500);
            res.end();
          });
        });
        server.keepAliveTimeout = 1_000;
        server.on('error', reject);
        server.listen(wantedPort, host, () => {
          port = server.address().port;
          resolve(port);
        });
      });
    },
    close() {
      return new Promise((resolve) => {
        if (!server) return resolve();
        server.closeAllConnections?.();
        server.close(() => resolve());
        server = null;
      });
    },
  };
}

async function main(argv) {
  let wantedPort = 0;
  const users = [];
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    if (arg === '--port') wantedPort = Number.parseInt(argv[++i] ?? '0', 10) || 0;
    else if (arg === '--user') users.push(argv[++i] ?? '');
    else {
      process.stderr.write(`unknown argument: ${arg}\n`);
      process.exit(2);
    }
  }
  // The AI gateway answers from its queue, scripted through /__standin/gateway/answers.
  const service = createServiceStandIn({ routes: [createGatewayRoute()] });
  for (const user of users) {
    const at = user.indexOf(':');
    if (at <= 0) {
      process.stderr.write(`--user takes EMAIL:PASSWORD, got ${user}\n`);
      process.exit(2);
    }
    service.addUser(user.slice(0, at), user.slice(at + 1));
  }
  const port = await service.listen(wantedPort);
  process.stdout.write(`${port}\n`);
  const stop = () => service.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  main(process.argv.slice(2)).catch((error) => {
    process.stderr.write(`${error?.stack ?? error}\n`);
    process.exit(1);
  });
}
