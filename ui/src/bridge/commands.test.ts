import { describe, expect, it } from 'vitest';
import { invokeCommand } from './commands';
import type { DesktopJavaStatus } from './records';
import { createFakeTransport } from './testing/fakeTransport';

describe('invokeCommand', () => {
  it('sends the name alone for a command without arguments, and the one argument object otherwise', async () => {
    const fake = createFakeTransport();
    const answer = { status: 'ready' };
    fake.answer = () => Promise.resolve(answer);

    await expect(invokeCommand(fake, 'java_status')).resolves.toBe(answer);
    await invokeCommand(fake, 'java_select', { path: '/jdk/bin/java' });
    await invokeCommand(fake, 'updater_install_on_quit');
    await invokeCommand(fake, 'updater_install_on_quit', { mode: 'reinstall' });

    expect(fake.invocations).toStrictEqual([
      ['java_status'],
      ['java_select', { path: '/jdk/bin/java' }],
      ['updater_install_on_quit'],
      ['updater_install_on_quit', { mode: 'reinstall' }],
    ]);
  });

  // The directives below are checked by the type check of `npm run build`: each one fails the build
  // when its line stops being an error, so a loosened map cannot pass unnoticed.
  it('turns a misspelt name, a wrong argument and a misread answer into type errors', () => {
    const fake = createFakeTransport();
    // @ts-expect-error no such command
    void invokeCommand(fake, 'java_stauts');
    // @ts-expect-error java_select needs its {path}
    void invokeCommand(fake, 'java_select');
    // @ts-expect-error the path is text
    void invokeCommand(fake, 'java_select', { path: 1 });
    // @ts-expect-error a command without arguments takes none, not even {}
    void invokeCommand(fake, 'java_status', {});
    // @ts-expect-error the state store's record travels inside {payload}
    void invokeCommand(fake, 'state_store_write', { key: 'k', value: 'v' });
    // @ts-expect-error an install mode is 'update' or 'reinstall'
    void invokeCommand(fake, 'updater_install_on_quit', { mode: 'later' });
    const status: Promise<DesktopJavaStatus> = invokeCommand(fake, 'java_download');
    // @ts-expect-error the Java status is a record, not text
    const text: Promise<string> = invokeCommand(fake, 'java_download');
    void status;
    void text;
    expect(fake.invocations.map(([cmd]) => cmd)).toEqual([
      'java_stauts',
      'java_select',
      'java_select',
      'java_status',
      'state_store_write',
      'updater_install_on_quit',
      'java_download',
      'java_download',
    ]);
  });
});
