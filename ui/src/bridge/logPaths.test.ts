import { afterEach, describe, expect, it, vi } from 'vitest';
import { forgetReportedLogPaths, noteReportedLogPath, openLogPath } from './logPaths';
import { clearDesktopGlobals, installTestBridge } from './testing/globals';

afterEach(() => {
  clearDesktopGlobals();
  forgetReportedLogPaths();
});

/** A clipboard that, like the web view's, takes a write only while the click's user activation holds. */
function activationClipboard() {
  const clipboard = {
    active: true,
    writes: [] as string[],
    writeText: vi.fn(async (text: string) => {
      if (!clipboard.active) throw new DOMException('no user activation', 'NotAllowedError');
      clipboard.writes.push(text);
    }),
  };
  return clipboard;
}

describe('openLogPath', () => {
  it.each([
    ['the system cannot open it', false, ['info: Caminho do log copiado para a área de transferência.']],
    ['it opens', true, []],
  ])('copies a reported path within the click when %s', async (_name, opens, toasts) => {
    let answer: (opened: boolean) => void = () => undefined;
    installTestBridge({ auth: { openExternal: () => new Promise<boolean>((resolve) => (answer = resolve)) } });
    noteReportedLogPath('/data/logs/b.log');
    const shown: string[] = [];
    const clipboard = activationClipboard();
    const done = openLogPath(
      { pushToast: (text, kind) => shown.push(`${kind}: ${text}`) },
      '/data/logs/b.log',
      clipboard,
    );
    // The activation ends with the click's task, long before the opener answers.
    clipboard.active = false;
    answer(opens);
    await done;
    expect(clipboard.writes).toEqual(['/data/logs/b.log']);
    expect(shown).toEqual(toasts);
  });

  it('says so when neither the opener nor the clipboard took the path', async () => {
    installTestBridge({ auth: { openExternal: async () => false } });
    noteReportedLogPath('/data/logs/b.log');
    const shown: string[] = [];
    const clipboard = activationClipboard();
    clipboard.active = false;
    await openLogPath({ pushToast: (text, kind) => shown.push(`${kind}: ${text}`) }, '/data/logs/b.log', clipboard);
    expect(shown).toEqual(['error: Não foi possível abrir nem copiar o caminho do log.']);
  });
});
