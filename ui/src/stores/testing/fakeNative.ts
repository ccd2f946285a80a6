// A fake native side for the page's tests: the commands the stores and the session client use,
// answered by name behind the shell's transport with the native rules and texts (state-store keys,
// the protected session's normalisation, the pending callback slot), and the events it emits.
import { createVelkorDesktop } from '../../bridge/bridge';
import { deferred, type Deferred } from '../../bridge/testing/fakeTransport';
import { installTestBridge, installTestTransport } from '../../bridge/testing/globals';
import type { VelkorIpc } from '../../bridge/transport';

export interface FakeNative {
  transport: VelkorIpc;
  /** The state store's files, by normalised key. */
  state: Map<string, string>;
  /** The protected session, as the native side keeps it. */
  session: { accessToken: string; refreshToken: string; userJson: string | null } | null;
  pendingCallback: string | null;
  openedUrls: string[];
  apiBaseUrl: string;
  /** Every command with its arguments, in the order they were invoked. */
  calls: Array<{ cmd: string; args?: Record<string, unknown> }>;
  /** Answers of the named command wait until the test releases them (`release`). */
  hold(cmd: string): void;
  /** Releases the oldest held answer of `cmd`. */
  release(cmd: string): Promise<void>;
  held(cmd: string): number;
  /** Makes the named command fail with `text`. */
  failures: Map<string, string>;
  emit(event: string, payload: unknown): void;
}

function stateKey(key: unknown): string {
  const trimmed = String(key ?? '').trim();
  if (!trimmed) throw 'Chave de storage vazia.';
  if (!/^[A-Za-z0-9._-]+$/.test(trimmed)) throw 'Chave de storage inválida. Use apenas [a-zA-Z0-9._-].';
  return trimmed.toLowerCase();
}

/** Installs the fake behind the real bridge, through the bridge's own test installers. */
export function installFakeNative(): FakeNative {
  const listeners = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  let nextListener = 1;
  const heldCommands = new Set<string>();
  const waiting = new Map<string, Deferred<void>[]>();

  const answer = (cmd: string, args: Record<string, unknown> = {}): unknown => {
    const failure = native.failures.get(cmd);
    if (failure !== undefined) throw failure;
    switch (cmd) {
      case 'state_store_read':
        return native.state.get(stateKey(args.key)) ?? null;
      case 'state_store_write': {
        const payload = args.payload as { key: string; value: string };
        native.state.set(stateKey(payload.key), payload.value);
        return true;
      }
      case 'state_store_clear':
        native.state.delete(stateKey(args.key));
        return true;
      case 'runtime_config_get':
        return { channel: 'stable', apiBaseUrl: native.apiBaseUrl, updateFeedUrl: '' };
      case 'auth_secure_set_session': {
        const payload = args.payload as { accessToken?: string; refreshToken?: string; userJson?: string | null };
        const accessToken = (payload.accessToken ?? '').trim();
        const refreshToken = (payload.refreshToken ?? '').trim();
        if (!accessToken || !refreshToken) throw 'Sessão inválida para persistência segura.';
        native.session = { accessToken, refreshToken, userJson: (payload.userJson ?? '').trim() || null };
        return true;
      }
      case 'auth_secure_get_session':
        return native.session ? { ...native.session } : null;
      case 'auth_secure_clear_session':
        native.session = null;
        return true;
      case 'auth_consume_pending_oauth_callback': {
        const held = native.pendingCallback;
        native.pendingCallback = null;
        return held;
      }
      case 'auth_open_external': {
        const url = String(args.url ?? '').trim();
        if (!url) return false;
        native.openedUrls.push(url);
        return true;
      }
      default:
        throw `comando não simulado: ${cmd}`;
    }
  };

  const native: FakeNative = {
    state: new Map(),
    session: null,
    pendingCallback: null,
    openedUrls: [],
    apiBaseUrl: '',
    calls: [],
    failures: new Map(),
    transport: {
      async invoke(cmd, args) {
        native.calls.push(args === undefined ? { cmd } : { cmd, args });
        if (heldCommands.has(cmd)) {
          const gate = deferred<void>();
          waiting.set(cmd, [...(waiting.get(cmd) ?? []), gate]);
          await gate.promise;
        }
        return answer(cmd, args);
      },
      async listen(event, handler) {
        const id = nextListener++;
        listeners.set(id, { event, handler });
        return id;
      },
      async unlisten(_event, id) {
        listeners.delete(id);
      },
      async window() {
        return null;
      },
    },
    hold(cmd) {
      heldCommands.add(cmd);
    },
    async release(cmd) {
      const gate = waiting.get(cmd)?.shift();
      if (!gate) throw new Error(`no held answer of ${cmd}`);
      gate.resolve();
      for (let i = 0; i < 10; i += 1) await Promise.resolve();
    },
    held(cmd) {
      return waiting.get(cmd)?.length ?? 0;
    },
    emit(event, payload) {
      for (const listener of [...listeners.values()]) if (listener.event === event) listener.handler(payload);
    },
  };

  installTestTransport(native.transport);
  installTestBridge(createVelkorDesktop() as unknown as Record<string, unknown>);
  return native;
}
