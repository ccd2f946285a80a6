import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, type Deferred } from '../bridge/testing/fakeTransport';
import { accessOf, createStore, type Store } from '../lib/store';
import { injectModIcon } from './icon';
import { startModIconEffect } from './iconEffect';
import { freshModDetails, type ModWorkState, type PageMod } from './types';

type IconState = Pick<ModWorkState, 'details' | 'mod' | 'selectedFile' | 'previousMod' | 'modHistory'>;
type ShellStore = Store<IconState>;
const newStore = (): ShellStore =>
  createStore<IconState>({
    details: freshModDetails(),
    mod: null,
    selectedFile: null,
    previousMod: null,
    modHistory: [],
  });

const mod = (description: string): PageMod => ({
  name: 'Ruby',
  modid: 'ruby',
  description,
  files: [{ path: 'src/main/resources/fabric.mod.json', content: '{"id":"ruby"}' }],
  timestamp: 1,
});

const png = (bytes: number[]) => new File([new Uint8Array(bytes)], 'icon.png', { type: 'image/png' });
const iconFile = (m: PageMod | null) => m?.files.find((file) => file.path.endsWith('/icon.png'))?.content;
const setIcon = (store: ShellStore, icon: File | null) => store.update((s) => ({ details: { ...s.details, icon } }));

describe('the icon of the mod details', () => {
  let store: ShellStore;
  let stop: () => void;

  beforeEach(() => {
    store = newStore();
  });
  afterEach(() => stop());

  it('is laid into the current mod whenever it changes, and only with a mod', async () => {
    stop = startModIconEffect(accessOf(store));
    setIcon(store, png([1, 2, 3]));
    await new Promise((done) => setTimeout(done, 20));
    expect(store.getState().mod).toBeNull();

    store.update({ mod: mod('m') });
    setIcon(store, png([4, 5, 6]));
    await vi.waitFor(() => expect(iconFile(store.getState().mod)).toBe('BAUG'));
    const metadata = JSON.parse(store.getState().mod?.files[0].content ?? '{}');
    expect(metadata.icon).toBe('assets/ruby/icon.png');
  });

  it('keeps only the newest icon when an older one answers last, and follows a mod changed meanwhile', async () => {
    const answers: Array<{ icon: Blob | null; base: PageMod; answer: Deferred<void> }> = [];
    stop = startModIconEffect(accessOf(store), async (base, icon) => {
      const answer = deferred<void>();
      answers.push({ icon, base, answer });
      await answer.promise;
      return injectModIcon(base, icon);
    });
    store.update({ mod: mod('v1') });
    setIcon(store, png([1]));
    setIcon(store, png([2]));
    // The newer icon answers first, then the older one: the older is dropped.
    answers[1].answer.resolve();
    await vi.waitFor(() => expect(iconFile(store.getState().mod)).toBe('Ag=='));
    answers[0].answer.resolve();
    await new Promise((done) => setTimeout(done, 20));
    expect(iconFile(store.getState().mod)).toBe('Ag==');

    setIcon(store, png([3]));
    store.update({ mod: mod('v2 (uma geração terminou)') });
    answers[2].answer.resolve();
    // Laid again into the newer mod rather than bringing back the older files.
    await vi.waitFor(() => expect(answers).toHaveLength(4));
    expect(answers[3].base.description).toBe('v2 (uma geração terminou)');
    answers[3].answer.resolve();
    await vi.waitFor(() => expect(iconFile(store.getState().mod)).toBe('Aw=='));
    expect(store.getState().mod?.description).toBe('v2 (uma geração terminou)');
  });

  it('leaves the mod as it was and says so in the console when the icon cannot be applied', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    stop = startModIconEffect(accessOf(store), async () => {
      throw new Error('arquivo ilegível');
    });
    const before = mod('m');
    store.update({ mod: before });
    setIcon(store, png([1]));
    await vi.waitFor(() => expect(error).toHaveBeenCalled());
    expect(error.mock.calls[0][0]).toBe('Falha ao aplicar ícone no mod atual:');
    expect(store.getState().mod).toBe(before);
    error.mockRestore();
  });
});
