import { afterEach, describe, expect, it, vi } from 'vitest';
import type { VelkorDesktopBridge } from './bridge';
import { DEFAULT_TEST_URL, setPageUrl } from './testing/jsdomUrl';
import { hasStorageBridge, hasWorkspaceBridge, isDesktopRuntime, localProjectsFolder } from './detection';
import { installTestShellInfo } from './testing/globals';

afterEach(() => {
  delete window.velkorDesktop;
  delete window.__VELKOR_IPC__;
  delete window.__VELKOR_SHELL__;
  setPageUrl(DEFAULT_TEST_URL);
});

describe('isDesktopRuntime', () => {
  it('is false for a plain web page', () => {
    expect(isDesktopRuntime()).toBe(false);
  });

  it.each([
    [
      'the bridge',
      () => {
        window.velkorDesktop = {} as VelkorDesktopBridge;
      },
    ],
    [
      'the injected transport',
      () => {
        window.__VELKOR_IPC__ = {} as never;
      },
    ],
    [
      'the injected shell info',
      () => {
        window.__VELKOR_SHELL__ = { name: 'VelkorShell', platform: 'linux', version: '0.6.4' };
      },
    ],
    ['the shell page protocol', () => setPageUrl('velkor-app://localhost/index.html')],
    ['the protocol in capitals', () => setPageUrl('VELKOR-APP://localhost/index.html')],
    ['the local origin host', () => setPageUrl('http://velkor.localhost/index.html')],
    ['a host ending with the local origin host', () => setPageUrl('https://app.VELKOR.localhost/')],
    [
      'the shell word in the user agent',
      () => vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (X11) velkorshell/0.6.4'),
    ],
  ])('is true with %s', (_label, arrange) => {
    arrange();
    expect(isDesktopRuntime()).toBe(true);
  });

  it.each(['Mozilla/5.0 NotVelkorShellBrowser', 'Mozilla/5.0 VelkorShells'])(
    'ignores the shell name inside another word: %s',
    (agent) => {
      vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
      expect(isDesktopRuntime()).toBe(false);
    },
  );
});

describe('bridge presence checks', () => {
  it('follow the bridge and its members', () => {
    expect([isDesktopRuntime(), hasStorageBridge(), hasWorkspaceBridge()]).toEqual([false, false, false]);
    window.velkorDesktop = { storage: {} } as VelkorDesktopBridge;
    expect([isDesktopRuntime(), hasStorageBridge(), hasWorkspaceBridge()]).toEqual([true, true, false]);
    window.velkorDesktop = { workspace: {} } as VelkorDesktopBridge;
    expect([isDesktopRuntime(), hasStorageBridge(), hasWorkspaceBridge()]).toEqual([true, false, true]);
  });
});

describe('localProjectsFolder', () => {
  it.each([
    [{ platform: 'linux', dataFolder: '/srv/velkor data' }, '/srv/velkor data/projects'],
    [{ platform: 'linux', dataFolder: '/srv/velkor/' }, '/srv/velkor/projects'],
    [{ platform: 'windows', dataFolder: 'D:\\Dados\\VelkorAI' }, 'D:\\Dados\\VelkorAI\\projects'],
    [{ platform: 'linux', dataFolder: null }, '~/.local/share/VelkorAI/projects'],
    [{ platform: 'windows' }, '%LOCALAPPDATA%/VelkorAI/projects'],
  ])('names the data folder the shell hands over: %j', (info, shown) => {
    installTestShellInfo({ name: 'VelkorShell', version: '0.0.0', ...info });
    expect(localProjectsFolder()).toBe(shown);
  });
});
