import { describe, expect, it } from 'vitest';
import { createVelkorDesktop, type VelkorDesktopBridge } from './bridge';
import { createFakeTransport } from './testing/fakeTransport';
import { TRANSPORT_MISSING_TEXT } from './transport';
import { replaceLoneSurrogates, transportedText } from './writtenProject';

const mod = { name: 'Ruby', modid: 'ruby', description: 'gems', files: [{ path: 'a.json', content: '{}' }] };
const NO_ARGS = Symbol('no argument object');

type Row = [member: string, call: (b: VelkorDesktopBridge) => Promise<unknown>, cmd: string, args: unknown];

const rows: Row[] = [
  ['getCapabilities', (b) => b.getCapabilities(), 'get_capabilities', NO_ARGS],
  ['getRuntimeConfig', (b) => b.getRuntimeConfig(), 'runtime_config_get', NO_ARGS],
  [
    'setRuntimeConfig (extra keys dropped)',
    (b) =>
      b.setRuntimeConfig({
        channel: 'beta',
        apiBaseUrlOverride: 'http://127.0.0.1:9',
        updateFeedUrl: 'x',
        apiBaseUrl: 'y',
      } as never),
    'runtime_config_set',
    { payload: { channel: 'beta', apiBaseUrlOverride: 'http://127.0.0.1:9' } },
  ],
  ['storage.read', (b) => b.storage.read('k.1'), 'state_store_read', { key: 'k.1' }],
  [
    'storage.write',
    (b) => b.storage.write({ key: 'k', value: 'v' }),
    'state_store_write',
    { payload: { key: 'k', value: 'v' } },
  ],
  ['storage.clear', (b) => b.storage.clear('k'), 'state_store_clear', { key: 'k' }],
  [
    'buildJar',
    (b) => b.buildJar({ mod, version: '1.21.1', loader: 'fabric', outputPath: '/tmp/r.jar' }),
    'build_jar',
    { payload: { mod, version: '1.21.1', loader: 'fabric', outputPath: '/tmp/r.jar' } },
  ],
  [
    'buildPickOutputPath',
    (b) => b.buildPickOutputPath({ suggestedFileName: 'ruby.jar', lastDirectory: '/home' }),
    'build_pick_output_path',
    { payload: { suggestedFileName: 'ruby.jar', lastDirectory: '/home' } },
  ],
  [
    'runTestClient',
    (b) => b.runTestClient({ mod, version: '1.21.1', loader: 'fabric' }),
    'run_test_client',
    { payload: { mod, version: '1.21.1', loader: 'fabric' } },
  ],
  [
    'auth.openExternal',
    (b) => b.auth.openExternal('https://example.test/'),
    'auth_open_external',
    { url: 'https://example.test/' },
  ],
  [
    'auth.consumePendingOAuthCallback',
    (b) => b.auth.consumePendingOAuthCallback(),
    'auth_consume_pending_oauth_callback',
    NO_ARGS,
  ],
  [
    'auth.secureSetSession',
    (b) => b.auth.secureSetSession({ accessToken: 'a', refreshToken: 'r', userJson: null }),
    'auth_secure_set_session',
    { payload: { accessToken: 'a', refreshToken: 'r', userJson: null } },
  ],
  ['auth.secureGetSession', (b) => b.auth.secureGetSession(), 'auth_secure_get_session', NO_ARGS],
  ['auth.secureClearSession', (b) => b.auth.secureClearSession(), 'auth_secure_clear_session', NO_ARGS],
  [
    'auth.secureSetGithubToken',
    (b) => b.auth.secureSetGithubToken('ghp_x'),
    'auth_secure_set_github_token',
    { token: 'ghp_x' },
  ],
  ['auth.secureGetGithubToken', (b) => b.auth.secureGetGithubToken(), 'auth_secure_get_github_token', NO_ARGS],
  ['auth.secureClearGithubToken', (b) => b.auth.secureClearGithubToken(), 'auth_secure_clear_github_token', NO_ARGS],
  ['updater.check', (b) => b.updater.check(), 'updater_check', NO_ARGS],
  ['updater.download', (b) => b.updater.download(), 'updater_download', NO_ARGS],
  ['updater.installOnQuit()', (b) => b.updater.installOnQuit(), 'updater_install_on_quit', NO_ARGS],
  [
    'updater.installOnQuit(reinstall)',
    (b) => b.updater.installOnQuit('reinstall'),
    'updater_install_on_quit',
    { mode: 'reinstall' },
  ],
  ['updater.getBootStatus', (b) => b.updater.getBootStatus(), 'updater_get_boot_status', NO_ARGS],
  ['workspace.pickFolder', (b) => b.workspace.pickFolder(), 'project_pick_folder', NO_ARGS],
  ['workspace.pickWorkspace', (b) => b.workspace.pickWorkspace(), 'project_pick_workspace', NO_ARGS],
  ['workspace.listRecent', (b) => b.workspace.listRecent(), 'project_list_recent', NO_ARGS],
  ['workspace.open', (b) => b.workspace.open({ path: '/p' }), 'project_open', { payload: { path: '/p' } }],
  [
    'workspace.listSnapshots',
    (b) => b.workspace.listSnapshots({ path: '/p' }),
    'project_list_snapshots',
    { payload: { path: '/p' } },
  ],
  [
    'workspace.readSnapshot',
    (b) => b.workspace.readSnapshot({ path: '/p', snapshotId: 'snapshot-1' }),
    'project_read_snapshot',
    { payload: { path: '/p', snapshotId: 'snapshot-1' } },
  ],
  [
    'workspace.revealInExplorer',
    (b) => b.workspace.revealInExplorer({ path: '/p' }),
    'project_reveal_in_explorer',
    { payload: { path: '/p' } },
  ],
  ['java.status', (b) => b.java.status(), 'java_status', NO_ARGS],
  ['java.select', (b) => b.java.select('/jdk/bin/java'), 'java_select', { path: '/jdk/bin/java' }],
  ['java.download', (b) => b.java.download(), 'java_download', NO_ARGS],
];

// The two commands that write a mod answer its manifest without the files, which the bridge puts back in.
const writtenRows: Row[] = [
  [
    'workspace.create',
    (b) =>
      b.workspace.create({
        mode: 'workspace',
        basePath: '/w',
        folderName: 'ruby',
        projectName: 'Ruby',
        projectNameMode: 'linked',
        version: '1.21.1',
        loader: 'fabric',
        prompt: '',
        mod,
      }),
    'project_create',
    {
      payload: {
        mode: 'workspace',
        basePath: '/w',
        folderName: 'ruby',
        projectName: 'Ruby',
        projectNameMode: 'linked',
        version: '1.21.1',
        loader: 'fabric',
        prompt: '',
        mod,
      },
    },
  ],
  [
    'workspace.save',
    (b) =>
      b.workspace.save({
        path: '/p',
        version: '1.21.1',
        loader: 'fabric',
        prompt: 'x',
        projectName: 'Ruby',
        projectNameMode: 'independent',
        mod,
      }),
    'project_save',
    {
      payload: {
        path: '/p',
        version: '1.21.1',
        loader: 'fabric',
        prompt: 'x',
        projectName: 'Ruby',
        projectNameMode: 'independent',
        mod,
      },
    },
  ],
];

describe('the manifest of a created or saved project', () => {
  const heading = { name: 'Ruby', modid: 'ruby', description: 'gems' };
  const answer = { id: 'project-1', name: 'Ruby', projectPath: '/p', managedFiles: ['a.json'], mod: heading };

  it.each(writtenRows)(
    '%s sends the whole mod and answers the manifest with the sent files',
    async (_m, call, cmd, args) => {
      const fake = createFakeTransport();
      fake.answer = () => Promise.resolve(answer);
      const saved = await call(createVelkorDesktop(() => fake));
      expect(fake.invocations).toStrictEqual([[cmd, args]]);
      expect(saved).toStrictEqual({ ...answer, mod: { ...heading, files: mod.files } });
      expect(Object.keys(saved as object)).toEqual(Object.keys(answer));
    },
  );

  const save = (bridge: VelkorDesktopBridge, files: unknown) =>
    bridge.workspace.save({
      path: '/p',
      version: '1.21.1',
      loader: 'fabric',
      prompt: '',
      projectName: 'Ruby',
      projectNameMode: 'linked',
      mod: { ...heading, files } as never,
    });

  it('gives each file as the native side stored it: its two fields, a lone surrogate as U+FFFD', async () => {
    const fake = createFakeTransport();
    fake.answer = () => Promise.resolve(answer);
    const files = [
      { path: 'a\ud800.txt', content: 'x\udc00y \ud83c\udf89', extra: 1 },
      { path: 'b.txt', content: 'plain' },
    ];
    const saved = await save(
      createVelkorDesktop(() => fake),
      files,
    );
    expect(saved.mod.files).toStrictEqual([
      { path: 'a\ufffd.txt', content: 'x\ufffdy \ud83c\udf89' },
      { path: 'b.txt', content: 'plain' },
    ]);
  });

  it.each([
    ['a\ud800b', 'a\ufffdb'],
    ['\udc00\ud800', '\ufffd\ufffd'],
    ['\ud83c\udf89 \ud83c', '\ud83c\udf89 \ufffd'],
    ['end\udfff', 'end\ufffd'],
    ['ação 日本', 'ação 日本'],
  ])("replaces the lone surrogates of %j as the engine's own toWellFormed does", (text, stored) => {
    expect(replaceLoneSurrogates(text)).toBe(stored);
    expect(transportedText(text)).toBe(stored);
  });

  it('takes the files as they were when the call went out', async () => {
    const fake = createFakeTransport();
    let settle!: (value: unknown) => void;
    fake.answer = () => new Promise((resolve) => (settle = resolve));
    const files = [{ path: 'a.txt', content: 'sent' }];
    const pending = save(
      createVelkorDesktop(() => fake),
      files,
    );
    files[0].content = 'changed later';
    files.push({ path: 'b.txt', content: 'added later' });
    settle(answer);
    expect((await pending).mod.files).toStrictEqual([{ path: 'a.txt', content: 'sent' }]);
  });

  // The records read each of the payload, the mod and a file as an object or as the array of its values.
  const files = [{ path: 'a.txt', content: 'A' }, ['b\ud800.txt', 'B']];
  const stored = [
    { path: 'a.txt', content: 'A' },
    { path: 'b\ufffd.txt', content: 'B' },
  ];
  const modArray = ['Ruby', 'ruby', 'gems', files];
  const savedArray = (mod: unknown) => ['/p', '1.21.1', 'fabric', null, null, null, null, 'Ruby', 'linked', mod];
  const createdArray = (mod: unknown) => ['exact', '/p', null, '1.21.1', 'fabric', '', null, 'Ruby', 'linked', mod];
  it.each<[string, (b: VelkorDesktopBridge) => Promise<unknown>]>([
    ['a save payload of values, its mod of values', (b) => b.workspace.save(savedArray(modArray) as never)],
    [
      'a save payload of values, its mod an object',
      (b) => b.workspace.save(savedArray({ ...heading, files }) as never),
    ],
    ['a create payload of values', (b) => b.workspace.create(createdArray(modArray) as never)],
    ['an object payload whose mod is values', (b) => b.workspace.create({ basePath: '/p', mod: modArray } as never)],
  ])('answers %s with the files as stored', async (_c, call) => {
    const fake = createFakeTransport();
    fake.answer = () => Promise.resolve(answer);
    expect(((await call(createVelkorDesktop(() => fake))) as { mod: unknown }).mod).toStrictEqual({
      ...heading,
      files: stored,
    });
  });

  it.each([
    ['a file of one value', [['a.txt']]],
    ['a file of three values', [['a.txt', 'A', 'x']]],
    ['no list', undefined],
    ['an entry without a content', [{ path: 'a.txt' }]],
    ['an entry that is no object', [null]],
  ])(
    'rejects with the native failure when the mod holds %s, and never claims files it cannot give',
    async (_c, files) => {
      const fake = createFakeTransport();
      fake.answer = () => Promise.reject('invalid args `payload` for command `project_save`: …');
      const bridge = createVelkorDesktop(() => fake);
      await expect(save(bridge, files)).rejects.toBe('invalid args `payload` for command `project_save`: …');
      fake.answer = () => Promise.resolve(answer);
      await expect(save(bridge, files)).rejects.toThrow('lista de arquivos');
    },
  );
});

describe('bridge commands', () => {
  it.each(rows)(
    '%s calls its command with the exact arguments and returns the answer unchanged',
    async (_m, call, cmd, args) => {
      const fake = createFakeTransport();
      const answer = { marker: cmd };
      fake.answer = () => Promise.resolve(answer);
      const bridge = createVelkorDesktop(() => fake);

      await expect(call(bridge)).resolves.toBe(answer);

      expect(fake.invocations).toHaveLength(1);
      if (args === NO_ARGS) {
        expect(fake.invocations[0]).toStrictEqual([cmd]);
      } else {
        expect(fake.invocations[0]).toStrictEqual([cmd, args]);
      }
    },
  );

  it('rejects with the native failure text unchanged', async () => {
    const fake = createFakeTransport();
    fake.answer = () => Promise.reject('Chave de storage inválida. Use apenas [a-zA-Z0-9._-].');
    const bridge = createVelkorDesktop(() => fake);
    await expect(bridge.storage.read('a b')).rejects.toBe('Chave de storage inválida. Use apenas [a-zA-Z0-9._-].');
  });

  it('fails clearly when the page has no transport', async () => {
    const bridge = createVelkorDesktop(() => undefined);
    await expect(bridge.java.status()).rejects.toBe(TRANSPORT_MISSING_TEXT);
    await expect(bridge.window.minimize()).rejects.toBe(TRANSPORT_MISSING_TEXT);
  });
});

describe('bridge window operations', () => {
  it.each([
    ['minimize', (b: VelkorDesktopBridge) => b.window.minimize()],
    ['toggleMaximize', (b: VelkorDesktopBridge) => b.window.toggleMaximize()],
    ['close', (b: VelkorDesktopBridge) => b.window.close()],
  ] as const)('%s runs the window operation and resolves nothing', async (op, call) => {
    const fake = createFakeTransport();
    const bridge = createVelkorDesktop(() => fake);
    await expect(call(bridge)).resolves.toBeUndefined();
    expect(fake.windowOps).toEqual([op]);
    expect(fake.invocations).toEqual([]);
  });

  it.each([
    [true, true],
    [false, false],
    [null, false],
  ])('isMaximized answers %s as %s', async (native, expected) => {
    const fake = createFakeTransport();
    fake.windowAnswer = () => Promise.resolve(native);
    await expect(createVelkorDesktop(() => fake).window.isMaximized()).resolves.toBe(expected);
    expect(fake.windowOps).toEqual(['isMaximized']);
  });
});

describe('bridge events', () => {
  it.each([
    [
      'onBuildProgress',
      (b: VelkorDesktopBridge, cb: (p: unknown) => void) => b.onBuildProgress(cb),
      'velkor://build-progress',
    ],
    [
      'onTestClientProgress',
      (b: VelkorDesktopBridge, cb: (p: unknown) => void) => b.onTestClientProgress(cb),
      'velkor://test-client-progress',
    ],
    [
      'auth.onOAuthCallback',
      (b: VelkorDesktopBridge, cb: (p: unknown) => void) => b.auth.onOAuthCallback(cb),
      'velkor://oauth-callback',
    ],
    [
      'java.onDownloadProgress',
      (b: VelkorDesktopBridge, cb: (p: unknown) => void) => b.java.onDownloadProgress(cb),
      'velkor://java-download-progress',
    ],
  ])('%s listens to %s and hands over the payload', (_m, subscribe, event) => {
    const fake = createFakeTransport();
    const seen: unknown[] = [];
    const unsubscribe = subscribe(
      createVelkorDesktop(() => fake),
      (p) => seen.push(p),
    );
    expect(typeof unsubscribe).toBe('function');
    expect(fake.registrations.map((r) => r.event)).toEqual([event]);
    fake.registrations[0].handler({ stage: 'x' });
    expect(seen).toEqual([{ stage: 'x' }]);
  });

  it('window.onCloseRequested listens to velkor://close-requested and calls back without a payload', () => {
    const fake = createFakeTransport();
    const calls: unknown[][] = [];
    createVelkorDesktop(() => fake).window.onCloseRequested((...args: unknown[]) => calls.push(args));
    expect(fake.registrations.map((r) => r.event)).toEqual(['velkor://close-requested']);
    fake.registrations[0].handler(null);
    expect(calls).toEqual([[]]);
  });
});
