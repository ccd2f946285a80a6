// A loopback stand-in of GitHub's REST API for tests: users known by their tokens, repositories with a real
// in-memory git object store (blobs, trees, commits, branch refs), the recursive tree of a repository and its
// blobs as the API gives them (Base64 wrapped in lines). It speaks the documented request and answer forms of
// the endpoints the page uses and nothing more.
//
//   import { createGithubStandIn } from './server.mjs';
//   const github = createGithubStandIn();
//   await github.listen();                      // a free loopback port; github.port, github.url
//   github.addUser('ghp_token', 'ana');
//   github.addRepo('fabric', 'example', { 'build.gradle': 'plugins {}' }, { public: true });
//   github.switches.fail('GET', '/user', 401);  // the next matching request answers 401 (times: n, or Infinity)
//   github.switches.drop('POST', /git\/blobs$/); // the next matching request loses its connection
//   github.switches.slow('POST', /git\/blobs$/, 200); // the next matching request is answered late
//   github.switches.redirect('GET', /git\/blobs\//, 'http://elsewhere/x'); // the next one answers 302 there
//   github.log                                  // every request: method, path (with query), headers, raw body,
//                                               // receivedAt and answeredAt (performance.now())
//   github.files('ana', 'mod', 'main')          // the branch's files: [{ path, mode, content: Buffer }]
//   await github.close();
//
// CLI: node tests/stand-ins/github/server.mjs [--port N] [--user TOKEN:LOGIN]... prints the port first.

import http from "node:http";
import { createHash } from "node:crypto";
import { pathToFileURL } from "node:url";

const MAX_BODY_BYTES = 16 * 1024 * 1024;
const MAX_LOG_ENTRIES = 5_000;

function gitSha(type, bytes) {
  return createHash("sha1")
    .update(`${type} ${bytes.length}\0`)
    .update(bytes)
    .digest("hex");
}

/** Base64 in lines of 60 characters, each ended by a line feed, as the API sends blob contents. */
function wrappedBase64(bytes) {
  const text = bytes.toString("base64");
  let out = "";
  for (let i = 0; i < text.length; i += 60) out += `${text.slice(i, i + 60)}\n`;
  return out;
}

function matches(pattern, value) {
  if (pattern instanceof RegExp) return pattern.test(value);
  return pattern === value;
}

class Repo {
  constructor(owner, name, settings) {
    this.owner = owner;
    this.name = name;
    this.description = settings.description ?? null;
    this.private = Boolean(settings.private);
    this.homepage = settings.homepage ?? null;
    this.updatedAt = Date.now();
    this.objects = new Map(); // sha → {type, ...}
    this.refs = new Map(); // branch → commit sha
  }

  putBlob(bytes) {
    const sha = gitSha("blob", bytes);
    this.objects.set(sha, { type: "blob", bytes });
    return sha;
  }

  /** A tree from flat entries {path, mode, type, sha}; folders are made as trees of their own. */
  putTree(entries) {
    const byPath = new Map(entries.map((entry) => [entry.path, entry]));
    const sorted = [...byPath.values()].sort((a, b) =>
      a.path < b.path ? -1 : a.path > b.path ? 1 : 0,
    );
    const text = sorted.map((e) => `${e.mode} ${e.path} ${e.sha}`).join("\n");
    const sha = gitSha("tree", Buffer.from(text));
    this.objects.set(sha, { type: "tree", entries: sorted });
    return sha;
  }

  putCommit(message, tree, parents) {
    const sha = gitSha(
      "commit",
      Buffer.from(
        `${tree}\n${parents.join(",")}\n${message}\n${Math.random()}`,
      ),
    );
    this.objects.set(sha, { type: "commit", message, tree, parents });
    return sha;
  }

  /** The flat blob entries of a tree. */
  treeEntries(treeSha) {
    const tree = this.objects.get(treeSha);
    return tree?.type === "tree" ? tree.entries : [];
  }

  commitFiles(message, files, parents = []) {
    const entries = Object.entries(files).map(([path, content]) => ({
      path,
      mode: "100644",
      type: "blob",
      sha: this.putBlob(
        Buffer.isBuffer(content)
          ? content
          : Buffer.from(String(content), "utf8"),
      ),
    }));
    return this.putCommit(message, this.putTree(entries), parents);
  }
}

export function createGithubStandIn() {
  const users = new Map(); // token → login
  const repos = new Map(); // "owner/name" → Repo
  const log = [];
  const rules = []; // {method, path, status, message, times, drop}
  let port = 0;
  const baseUrl = () => `http://127.0.0.1:${port}`;

  const switches = {
    /** The next `times` requests matching method and path (text or RegExp, without the query) answer `status`. */
    fail(method, path, status, { times = 1, message } = {}) {
      rules.push({ method, path, status, message, times, drop: false });
    },
    /** The next `times` matching requests are answered only after `ms` milliseconds. */
    slow(method, path, ms, { times = 1 } = {}) {
      rules.push({ method, path, times, delay: ms });
    },
    /** The next `times` matching requests answer 302 with `location`. */
    redirect(method, path, location, { times = 1 } = {}) {
      rules.push({ method, path, times, location });
    },
    /** The next `times` matching requests lose their connection without an answer. */
    drop(method, path, { times = 1 } = {}) {
      rules.push({ method, path, times, drop: true });
    },
    clear() {
      rules.length = 0;
    },
  };

  function takeRule(method, path) {
    const index = rules.findIndex(
      (rule) => rule.method === method && matches(rule.path, path),
    );
    if (index < 0) return null;
    const rule = rules[index];
    rule.times -= 1;
    if (rule.times <= 0) rules.splice(index, 1);
    return rule;
  }

  function repoJson(repo) {
    return {
      name: repo.name,
      full_name: `${repo.owner}/${repo.name}`,
      owner: { login: repo.owner },
      private: repo.private,
      description: repo.description,
      homepage: repo.homepage,
      html_url: `${baseUrl()}/web/${repo.owner}/${repo.name}`,
      updated_at: new Date(repo.updatedAt).toISOString(),
    };
  }

  function route(method, segments, query, body, login) {
    const need = () => (login ? null : [401, { message: "Bad credentials" }]);
    const notFound = [404, { message: "Not Found" }];
    if (segments[0] === "user" && segments.length === 1 && method === "GET") {
      return need() ?? [200, { login, id: 1, type: "User" }];
    }
    if (
      segments[0] === "user" &&
      segments[1] === "repos" &&
      segments.length === 2
    ) {
      const refused = need();
      if (refused) return refused;
      if (method === "GET") {
        const perPage = Number(query.get("per_page") ?? 30);
        const own = [...repos.values()].filter((repo) => repo.owner === login);
        own.sort((a, b) => b.updatedAt - a.updatedAt);
        return [200, own.slice(0, perPage).map(repoJson)];
      }
      if (method === "POST") {
        const name = typeof body?.name === "string" ? body.name : "";
        if (!/^[A-Za-z0-9._-]+$/.test(name))
          return [422, { message: "Repository creation failed." }];
        if (repos.has(`${login}/${name}`)) {
          return [
            422,
            {
              message: "Repository creation failed.",
              errors: [{ message: "name already exists on this account" }],
            },
          ];
        }
        const repo = new Repo(login, name, body);
        repos.set(`${login}/${name}`, repo);
        if (body.auto_init === true)
          repo.refs.set(
            "main",
            repo.commitFiles("Initial commit", { "README.md": `# ${name}\n` }),
          );
        return [201, repoJson(repo)];
      }
    }
    if (segments[0] === "repos" && segments.length === 3 && method === "GET") {
      const repo = repos.get(`${segments[1]}/${segments[2]}`);
      if (!repo || (repo.private && repo.owner !== login)) return notFound;
      return [200, repoJson(repo)];
    }
    if (segments[0] !== "repos" || segments.length < 5 || segments[3] !== "git")
      return notFound;
    const repo = repos.get(`${segments[1]}/${segments[2]}`);
    if (!repo || (repo.private && repo.owner !== login)) return notFound;
    const writing = method !== "GET";
    if (writing) {
      const refused = need();
      if (refused) return refused;
      if (repo.owner !== login)
        return [
          403,
          { message: "Resource not accessible by personal access token" },
        ];
    }
    const [kind, ...rest] = segments.slice(4);
    const apiPath = `${baseUrl()}/repos/${repo.owner}/${repo.name}/git`;
    if (kind === "refs" && rest[0] === "heads" && rest.length >= 2) {
      const branch = rest.slice(1).join("/");
      if (method === "GET") {
        const sha = repo.refs.get(branch);
        if (!sha) return notFound;
        return [
          200,
          {
            ref: `refs/heads/${branch}`,
            object: { sha, type: "commit", url: `${apiPath}/commits/${sha}` },
          },
        ];
      }
      if (method === "PATCH") {
        if (!repo.refs.has(branch))
          return [422, { message: "Reference does not exist" }];
        const commit = repo.objects.get(body?.sha);
        if (commit?.type !== "commit")
          return [422, { message: "Object does not exist" }];
        repo.refs.set(branch, body.sha);
        repo.updatedAt = Date.now();
        return [
          200,
          {
            ref: `refs/heads/${branch}`,
            object: { sha: body.sha, type: "commit" },
          },
        ];
      }
    }
    if (kind === "commits") {
      if (method === "GET" && rest.length === 1) {
        const commit = repo.objects.get(rest[0]);
        if (commit?.type !== "commit") return notFound;
        return [
          200,
          {
            sha: rest[0],
            message: commit.message,
            tree: { sha: commit.tree },
            parents: commit.parents.map((sha) => ({ sha })),
          },
        ];
      }
      if (method === "POST" && rest.length === 0) {
        const tree = repo.objects.get(body?.tree);
        const parents = Array.isArray(body?.parents) ? body.parents : [];
        if (tree?.type !== "tree" || typeof body.message !== "string")
          return [422, { message: "Invalid request." }];
        if (parents.some((sha) => repo.objects.get(sha)?.type !== "commit"))
          return [422, { message: "Invalid request." }];
        const sha = repo.putCommit(body.message, body.tree, parents);
        return [
          201,
          {
            sha,
            message: body.message,
            tree: { sha: body.tree },
            parents: parents.map((p) => ({ sha: p })),
          },
        ];
      }
    }
    if (kind === "blobs") {
      if (method === "POST" && rest.length === 0) {
        if (typeof body?.content !== "string")
          return [422, { message: "Invalid request." }];
        const encoding = body.encoding ?? "utf-8";
        if (encoding !== "utf-8" && encoding !== "base64")
          return [422, { message: "Invalid request." }];
        const sha = repo.putBlob(
          Buffer.from(body.content, encoding === "base64" ? "base64" : "utf8"),
        );
        return [201, { sha, url: `${apiPath}/blobs/${sha}` }];
      }
      if (method === "GET" && rest.length === 1) {
        const blob = repo.objects.get(rest[0]);
        if (blob?.type !== "blob") return notFound;
        return [
          200,
          {
            sha: rest[0],
            size: blob.bytes.length,
            url: `${apiPath}/blobs/${rest[0]}`,
            content: wrappedBase64(blob.bytes),
            encoding: "base64",
          },
        ];
      }
    }
    if (kind === "trees") {
      if (method === "POST" && rest.length === 0) {
        if (!Array.isArray(body?.tree))
          return [422, { message: "Invalid tree info" }];
        const base = body.base_tree ? repo.objects.get(body.base_tree) : null;
        if (body.base_tree && base?.type !== "tree")
          return [422, { message: "Invalid tree info" }];
        for (const entry of body.tree) {
          if (
            typeof entry?.path !== "string" ||
            repo.objects.get(entry.sha)?.type !== "blob"
          ) {
            return [422, { message: "Invalid tree info" }];
          }
        }
        const sha = repo.putTree([
          ...(base?.entries ?? []),
          ...body.tree.map(({ path, mode, type, sha: s }) => ({
            path,
            mode,
            type,
            sha: s,
          })),
        ]);
        return [201, { sha, tree: repo.treeEntries(sha) }];
      }
      if (method === "GET" && rest.length === 1) {
        const commitSha = repo.refs.get(rest[0]) ?? rest[0];
        const commit = repo.objects.get(commitSha);
        const treeSha =
          commit?.type === "commit"
            ? commit.tree
            : commit?.type === "tree"
              ? commitSha
              : null;
        if (!treeSha) return notFound;
        const recursive = query.has("recursive");
        const listed = [];
        const folders = new Set();
        for (const entry of repo.treeEntries(treeSha)) {
          const parts = entry.path.split("/");
          if (!recursive && parts.length > 1) {
            if (!folders.has(parts[0]))
              listed.push({
                path: parts[0],
                mode: "040000",
                type: "tree",
                sha: treeSha,
              });
            folders.add(parts[0]);
            continue;
          }
          for (let i = 1; recursive && i < parts.length; i++) {
            const folder = parts.slice(0, i).join("/");
            if (!folders.has(folder))
              listed.push({
                path: folder,
                mode: "040000",
                type: "tree",
                sha: treeSha,
                url: `${apiPath}/trees/${treeSha}`,
              });
            folders.add(folder);
          }
          const blob = repo.objects.get(entry.sha);
          listed.push({
            path: entry.path,
            mode: entry.mode,
            type: "blob",
            sha: entry.sha,
            size: repo.treeSizes?.[entry.path] ?? blob?.bytes.length ?? 0,
            url: `${apiPath}/blobs/${entry.sha}`,
          });
        }
        return [
          200,
          {
            sha: treeSha,
            url: `${apiPath}/trees/${treeSha}`,
            tree: listed,
            truncated: Boolean(repo.truncated),
          },
        ];
      }
    }
    return notFound;
  }

  async function handle(req, res) {
    const url = new URL(req.url, baseUrl());
    const origin = req.headers.origin;
    if (origin) {
      res.setHeader("Access-Control-Allow-Origin", origin);
      res.setHeader("Vary", "Origin");
    }
    if (req.method === "OPTIONS") {
      res.setHeader(
        "Access-Control-Allow-Methods",
        "GET, POST, PATCH, DELETE, OPTIONS",
      );
      res.setHeader(
        "Access-Control-Allow-Headers",
        req.headers["access-control-request-headers"] ||
          "Authorization, Accept, Content-Type",
      );
      res.setHeader("Access-Control-Max-Age", "600");
      res.writeHead(204).end();
      return;
    }
    const chunks = [];
    let size = 0;
    for await (const chunk of req) {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        res.writeHead(413).end();
        return;
      }
      chunks.push(chunk);
    }
    const raw = Buffer.concat(chunks).toString("utf8");
    const entry = {
      method: req.method,
      path: `${url.pathname}${url.search}`,
      headers: { ...req.headers },
      body: raw,
      receivedAt: performance.now(),
      answeredAt: null,
    };
    log.push(entry);
    if (log.length > MAX_LOG_ENTRIES) log.shift();

    const answer = (status, value) => {
      entry.answeredAt = performance.now();
      res.writeHead(status, {
        "Content-Type": "application/json; charset=utf-8",
      });
      res.end(JSON.stringify(value));
    };
    const rule = takeRule(req.method, url.pathname);
    if (rule?.delay)
      await new Promise((resolve) => setTimeout(resolve, rule.delay));
    if (rule?.drop) {
      req.socket.destroy();
      return;
    }
    if (rule?.location) {
      entry.answeredAt = performance.now();
      res.writeHead(302, { Location: rule.location }).end();
      return;
    }
    if (rule && !rule.delay) {
      answer(rule.status, {
        message: rule.message ?? http.STATUS_CODES[rule.status] ?? "Error",
      });
      return;
    }
    let body = null;
    if (raw) {
      try {
        body = JSON.parse(raw);
      } catch {
        answer(400, { message: "Problems parsing JSON" });
        return;
      }
    }
    const auth = req.headers.authorization ?? "";
    const token = /^(?:Bearer|token) (.+)$/.exec(auth)?.[1];
    if (auth && !users.has(token)) {
      answer(401, { message: "Bad credentials" });
      return;
    }
    const segments = url.pathname
      .split("/")
      .filter(Boolean)
      .map((part) => decodeURIComponent(part));
    const [status, value] = route(
      req.method,
      segments,
      url.searchParams,
      body,
      token ? users.get(token) : null,
    );
    answer(status, value);
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((error) => {
      res.writeHead(500, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ message: String(error?.message ?? error) }));
    });
  });

  return {
    log,
    switches,
    get port() {
      return port;
    },
    get url() {
      return baseUrl();
    },
    addUser(token, login) {
      users.set(token, login);
    },
    /**
     * A repository with one commit on `main` holding the files (text or Buffer), in the order given.
     * `treeSizes` (path → size) makes the tree declare sizes other than the files' own.
     */
    addRepo(
      owner,
      name,
      files,
      {
        public: isPublic = true,
        truncated = false,
        description = null,
        treeSizes = null,
      } = {},
    ) {
      const repo = new Repo(owner, name, { private: !isPublic, description });
      repo.truncated = truncated;
      repo.treeSizes = treeSizes;
      repo.refs.set("main", repo.commitFiles("Initial commit", files));
      repos.set(`${owner}/${name}`, repo);
      return repo;
    },
    repo(owner, name) {
      return repos.get(`${owner}/${name}`) ?? null;
    },
    /** The files on a branch, as stored: [{path, mode, content: Buffer}] in path order. */
    files(owner, name, branch = "main") {
      const repo = repos.get(`${owner}/${name}`);
      const commit = repo?.objects.get(repo.refs.get(branch));
      if (!commit) return null;
      return repo
        .treeEntries(commit.tree)
        .map((e) => ({
          path: e.path,
          mode: e.mode,
          content: repo.objects.get(e.sha).bytes,
        }));
    },
    /** The commit a branch points at: {message, parents}. */
    head(owner, name, branch = "main") {
      const repo = repos.get(`${owner}/${name}`);
      const commit = repo?.objects.get(repo.refs.get(branch));
      return commit
        ? { message: commit.message, parents: commit.parents }
        : null;
    },
    reset() {
      users.clear();
      repos.clear();
      log.length = 0;
      rules.length = 0;
    },
    listen(wantedPort = 0, host = "127.0.0.1") {
      return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(wantedPort, host, () => {
          port = server.address().port;
          resolve(port);
        });
      });
    },
    close() {
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const args = process.argv.slice(2);
  const github = createGithubStandIn();
  let wanted = 0;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--port") wanted = Number(args[++i]);
    else if (args[i] === "--user") {
      const [token, login] = String(args[++i]).split(":");
      github.addUser(token, login);
    }
  }
  await github.listen(wanted);
  console.log(github.port);
}
