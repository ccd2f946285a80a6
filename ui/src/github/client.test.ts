// @vitest-environment node
// The GitHub client against the loopback stand-in of the REST API: each call's requests and every failure text.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { commitFilesToBranch, createGithubRepo, repoExistsText, getGithubUser, listGithubRepos } from './client';
import { startGithubStandIn, type GithubStandIn } from './testing/standIn';

const TOKEN = 'ghp_clienttest';
let github: GithubStandIn;
let api: string;
// A loopback address where nothing listens: the network error of fetch.
const DEAD = 'http://127.0.0.1:9';

beforeAll(async () => {
  github = await startGithubStandIn();
  api = github.url;
});
afterAll(() => github.close());
beforeEach(() => {
  github.reset();
  github.addUser(TOKEN, 'ana');
});

function requests() {
  return github.log.map((entry) => `${entry.method} ${entry.path}`);
}

describe('account calls', () => {
  it('ask for the user and the recent repositories with the token and GitHub media type, without a body', async () => {
    github.addRepo('ana', 'old', {}, { description: 'antigo' });
    expect(await getGithubUser(api, TOKEN)).toEqual({ success: true, username: 'ana' });
    const listed = await listGithubRepos(api, TOKEN);
    expect(listed.success && listed.repos.map((repo) => [repo.name, repo.description])).toEqual([['old', 'antigo']]);
    expect(requests()).toEqual(['GET /user', 'GET /user/repos?sort=updated&per_page=20']);
    for (const entry of github.log) {
      expect(entry.headers.authorization).toBe(`Bearer ${TOKEN}`);
      expect(entry.headers.accept).toBe('application/vnd.github.v3+json');
      expect(entry.headers['content-type']).toBeUndefined();
      expect(entry.body).toBe('');
    }
  });

  it('answer their failure texts', async () => {
    expect(await getGithubUser(api, 'ghp_wrong')).toEqual({ success: false, error: 'Token inválido', status: 401 });
    github.switches.fail('GET', '/user/repos', 500);
    expect(await listGithubRepos(api, TOKEN)).toEqual({ success: false, error: 'Erro ao buscar repositórios' });
    const offline = await getGithubUser(DEAD, TOKEN);
    expect(offline.success).toBe(false);
    expect(!offline.success && offline.error).toBe('fetch failed');
    expect(await listGithubRepos(DEAD, TOKEN)).toEqual({ success: false, error: 'fetch failed' });
  });

  it("create a repository with the settings and auto_init, answering its address or GitHub's message", async () => {
    const settings = { name: 'ruby-mod', description: 'Rubis', private: true, homepage: '' };
    const created = await createGithubRepo(api, TOKEN, settings);
    expect(created).toEqual({ success: true, url: `${api}/web/ana/ruby-mod` });
    const [post] = github.log;
    expect(`${post.method} ${post.path}`).toBe('POST /user/repos');
    expect(post.headers['content-type']).toBe('application/json');
    expect(post.headers.authorization).toBe(`Bearer ${TOKEN}`);
    expect(post.body).toBe('{"name":"ruby-mod","description":"Rubis","private":true,"homepage":"","auto_init":true}');

    // The name is taken now: said in Portuguese, with what to do next.
    expect(await createGithubRepo(api, TOKEN, settings)).toEqual({
      success: false,
      error: repoExistsText('ruby-mod'),
      exists: true,
    });
    expect(await createGithubRepo(api, TOKEN, { ...settings, name: 'nome inválido' })).toEqual({
      success: false,
      error: 'Repository creation failed.',
    });
    github.switches.fail('POST', '/user/repos', 500, { message: '' });
    expect(await createGithubRepo(api, TOKEN, settings)).toEqual({
      success: false,
      error: 'Erro ao criar repositório',
    });
    github.switches.drop('POST', '/user/repos');
    expect(await createGithubRepo(api, TOKEN, settings)).toEqual({ success: false, error: 'fetch failed' });
  });
});

// One pixel of PNG, as the page holds it: Base64 text with a data-URL prefix.
const PNG_BYTES = Buffer.from(
  '89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
    '1f15c4890000000d49444154789c6360000002000154a24f5f0000000049454e44ae426082',
  'hex',
);
const FILES = [
  { path: 'src/main/java/com/ana/Ruby.java', content: 'package com.ana;\n// ação\n' },
  {
    path: 'src/main/resources/assets/ruby/textures/item/ruby.png',
    content: `data:image/png;base64,${PNG_BYTES.toString('base64')}`,
  },
  { path: 'src/main/resources/fabric.mod.json', content: '{\n  "id": "ruby"\n}' },
];
const COMMIT = { message: 'Initial commit: Generated Minecraft mod', branch: 'main' };

describe('commitFilesToBranch', () => {
  beforeEach(async () => {
    await createGithubRepo(api, TOKEN, { name: 'ruby', description: '', private: false, homepage: '' });
    github.log.length = 0;
  });

  it("runs the six steps in order and keeps the files' order in the tree while a blob answers late", async () => {
    github.switches.slow('POST', /\/git\/blobs$/, 150);
    const before = github.head('ana', 'ruby');
    expect(await commitFilesToBranch(api, TOKEN, 'ana', 'ruby', FILES, COMMIT)).toEqual({ success: true });

    const root = '/repos/ana/ruby/git';
    expect(requests()).toEqual([
      `GET ${root}/refs/heads/main`,
      `GET ${root}/commits/${github.log[1].path.split('/').pop()}`,
      `POST ${root}/blobs`,
      `POST ${root}/blobs`,
      `POST ${root}/blobs`,
      `POST ${root}/trees`,
      `POST ${root}/commits`,
      `PATCH ${root}/refs/heads/main`,
    ]);
    // The blobs went up at once: all three were asked before the late one (the first asked) was answered.
    const late = github.log[2];
    expect(github.log[4].receivedAt).toBeLessThan(late.answeredAt ?? 0);
    const blobs = github.log
      .slice(2, 5)
      .map((entry) => JSON.parse(entry.body) as { content: string; encoding: string });
    expect(blobs.map((blob) => blob.encoding).sort()).toEqual(['base64', 'utf-8', 'utf-8']);
    const tree = JSON.parse(github.log[5].body) as {
      base_tree: string;
      tree: { path: string; mode: string; type: string }[];
    };
    expect(tree.tree.map(({ path, mode, type }) => [path, mode, type])).toEqual(
      FILES.map((file) => [file.path, '100644', 'blob']),
    );
    const commit = JSON.parse(github.log[6].body) as { message: string; parents: string[] };
    expect(commit.message).toBe(COMMIT.message);
    expect(commit.parents).toHaveLength(1);
    expect(github.head('ana', 'ruby')?.parents).toEqual(commit.parents);
    expect(before?.parents).toEqual([]);

    const stored = new Map(github.files('ana', 'ruby')?.map((file) => [file.path, file.content]));
    expect(stored.get(FILES[0].path)?.toString('utf8')).toBe(FILES[0].content);
    expect(stored.get(FILES[1].path)?.equals(PNG_BYTES)).toBe(true);
    expect(stored.get(FILES[2].path)?.toString('utf8')).toBe(FILES[2].content);
    expect(stored.get('README.md')?.toString('utf8')).toBe('# ruby\n');
    for (const entry of github.log) expect(entry.headers.authorization).toBe(`Bearer ${TOKEN}`);
    expect(
      github.log.filter((entry) => entry.body).every((e) => e.headers['content-type'] === 'application/json'),
    ).toBe(true);
  });

  // Where a step fails, the commit stops there with its text and the branch does not move.
  it.each([
    [
      'the branch is missing',
      () => github.switches.fail('GET', '/repos/ana/ruby/git/refs/heads/main', 404),
      'Branch não encontrada',
      1,
    ],
    [
      'the base commit is refused',
      () => github.switches.fail('GET', /\/git\/commits\//, 500, { message: 'Server Error' }),
      'Server Error',
      2,
    ],
    [
      'a blob is refused',
      () => github.switches.fail('POST', /\/git\/blobs$/, 422, { message: '' }),
      'Erro ao fazer commit',
      5,
    ],
    [
      'the tree is refused',
      () => github.switches.fail('POST', /\/git\/trees$/, 422, { message: 'Invalid tree info' }),
      'Invalid tree info',
      6,
    ],
    [
      'the commit is refused',
      () => github.switches.fail('POST', /\/git\/commits$/, 403, { message: 'Forbidden' }),
      'Forbidden',
      7,
    ],
    [
      'the ref is not moved',
      () => github.switches.fail('PATCH', '/repos/ana/ruby/git/refs/heads/main', 422),
      'Erro ao atualizar referência',
      8,
    ],
    ['the connection drops', () => github.switches.drop('POST', /\/git\/trees$/), 'fetch failed', 6],
  ])('%s', async (_case, arrange, error, asked) => {
    const before = github.head('ana', 'ruby');
    arrange();
    expect(await commitFilesToBranch(api, TOKEN, 'ana', 'ruby', FILES, COMMIT)).toEqual({ success: false, error });
    expect(github.log).toHaveLength(asked);
    expect(github.head('ana', 'ruby')).toEqual(before);
  });

  it("sends every binary file as its bytes, a mod's own gradle-wrapper.jar among them", async () => {
    // Bytes that are not valid UTF-8, so a file sent as text could not come out equal.
    const bytes = (seed: number) => Buffer.from([0x50, 0x4b, 0x03, 0x04, 0xff, 0xfe, seed, 0x00, 0x80]);
    const binaries = [
      'gradle/wrapper/gradle-wrapper.jar',
      'build/classes/java/main/ruby/Ruby.class',
      'src/main/resources/data/ruby/structure/tower.nbt',
      'src/main/resources/assets/ruby/sounds/chime.ogg',
    ].map((path, index) => ({ path, bytes: bytes(index) }));
    // A file of a text name whose bytes are no UTF-8 comes as a Base64 data URL: it goes up as its bytes too.
    const latin1 = Buffer.from('#!/bin/sh\n# Copyright \xa9 2015\n', 'latin1');
    binaries.push({ path: 'gradlew', bytes: latin1 });
    const files = [
      ...binaries.map(({ path, bytes }) => ({
        path,
        content:
          path === 'gradlew'
            ? `data:application/octet-stream;base64,${bytes.toString('base64')}`
            : bytes.toString('base64'),
      })),
      { path: 'gradle/wrapper/gradle-wrapper.properties', content: 'distributionUrl=gradle.zip\n' },
    ];
    expect(await commitFilesToBranch(api, TOKEN, 'ana', 'ruby', files, COMMIT)).toEqual({ success: true });

    const stored = new Map((github.files('ana', 'ruby') ?? []).map((file) => [file.path, file.content]));
    for (const { path, bytes } of binaries) expect(stored.get(path)?.equals(bytes), path).toBe(true);
    // The wrapper script keeps its execute bit in the repository; the other files are plain.
    const modes = new Map((github.files('ana', 'ruby') ?? []).map((file) => [file.path, file.mode]));
    expect(modes.get('gradlew')).toBe('100755');
    expect(modes.get('gradle/wrapper/gradle-wrapper.jar')).toBe('100644');
    expect(modes.get('gradle/wrapper/gradle-wrapper.properties')).toBe('100644');
    expect(stored.get('gradle/wrapper/gradle-wrapper.properties')?.toString('utf8')).toBe(
      'distributionUrl=gradle.zip\n',
    );
  });

  it('percent-encodes the owner, the repository and each part of the branch', async () => {
    await commitFilesToBranch(api, TOKEN, 'a na', 'r#1', FILES, { message: 'm', branch: 'feature/é' });
    expect(github.log[0].path).toBe('/repos/a%20na/r%231/git/refs/heads/feature/%C3%A9');
  });
});
