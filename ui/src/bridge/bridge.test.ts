import { describe, expect, it } from 'vitest';
import { createVelkorDesktop, type VelkorDesktopBridge } from './bridge';
import { createFakeTransport } from './testing/fakeTransport';
import { TRANSPORT_MISSING_TEXT } from './transport';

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
