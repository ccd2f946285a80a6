// @vitest-environment node
// The generation flows over the shell's store against the gateway stand-in: the field mapping, the result
// saved into the project that asked for it, and an answer for a project that is no longer current dropped.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startGatewayStandIn, type GatewayStandIn } from '../generation/testing/gatewayStandIn';
import type { DesktopLocalProjectManifest } from '../bridge/records';
import { freshProjectMetadata } from '../projects/types';
import type { ShellServices } from './context';
import { createGenerationActions, generationStateOf, shellPatchOf } from './generation';
import { createShellOperations } from './operations';
import { createShellStore, initialShellState } from './state';

let standIn: GatewayStandIn;
beforeAll(async () => {
  standIn = await startGatewayStandIn();
});
afterAll(() => standIn.service.close());
beforeEach(() => standIn.gateway.reset());

function servicesFor(projectPath: string) {
  const store = createShellStore(initialShellState('desktop'));
  store.refs.currentProjectPath = projectPath;
  store.update({
    project: { projectPath, name: 'Ruby' } as DesktopLocalProjectManifest,
    details: freshProjectMetadata({ name: 'Ruby Mod' }),
    prompt: 'um mod com um rubi brilhante',
  });
  const ops = createShellOperations(store, { prompt: async () => null, confirm: async () => false });
  const flushCurrentProject = vi.fn(async () => {});
  const services = {
    store,
    ops,
    flows: { flushCurrentProject },
    closeDialog: () => {},
  } as unknown as ShellServices;
  const activity = () => store.getState().activity.map((entry) => entry.message);
  return { store, services, flushCurrentProject, activity };
}

describe('the shell state seen by the flows', () => {
  it('maps the status names both ways and keeps the pending visual asset in the refs', () => {
    const { store } = servicesFor('/p/a');
    const refs = store.refs;
    expect(shellPatchOf({ status: 'COMPLETED', progress: 40, chatLoading: true }, refs)).toEqual({
      generationStatus: 'SUCCESS',
      progressPercent: 40,
      chatting: true,
    });
    // A key that is absent is left alone; a key set to null is written.
    expect(shellPatchOf({ previousMod: null }, refs)).toEqual({ previousMod: null });
    shellPatchOf({ pendingVisualAssets: { type: 'item', settings: {} } }, refs);
    expect(refs.pendingVisualAsset).toEqual({ type: 'item', settings: {} });
    store.update(shellPatchOf({ status: 'COMPLETED' }, refs));
    const seen = generationStateOf(store.getState(), refs.pendingVisualAsset);
    expect(seen.status).toBe('COMPLETED');
    expect(seen.version).toBe('1.21.11');
    expect(seen.pendingVisualAssets).toEqual({ type: 'item', settings: {} });
  });
});

describe('generation through the shell', () => {
  it('lays the answer over the scaffold, saves it into the current project once and keeps the old mod', async () => {
    const { store, services, flushCurrentProject, activity } = servicesFor('/p/a');
    const actions = createGenerationActions(services);
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Ruby Mod'));
    await actions.generate();
    const first = store.getState().mod;
    expect(store.getState().generationStatus).toBe('SUCCESS');
    expect(first?.files.some((file) => file.path === 'src/main/resources/fabric.mod.json')).toBe(true);
    expect(activity()).toContain('✅ Sucesso! Mod "Ruby Mod" foi gerado.');
    expect(flushCurrentProject).toHaveBeenCalledTimes(1);

    // An edit keeps the mod it started from for a restore.
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Ruby Mod 2'));
    store.update({ prompt: 'adicione uma espada' });
    await actions.generate();
    expect(store.getState().previousMod).toBe(first);
    expect(store.getState().modHistory[0]).toBe(first);
    await actions.restore(first!);
    expect(store.getState().mod).toBe(first);
    expect(flushCurrentProject).toHaveBeenCalledTimes(3);
  });

  it('drops an answer that arrives after another project opened, and saves nothing', async () => {
    const { store, services, flushCurrentProject, activity } = servicesFor('/p/a');
    const actions = createGenerationActions(services);
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Ruby Mod'));
    const running = actions.generate();
    // Another project becomes current while the gateway is answering.
    store.refs.currentProjectPath = '/p/b';
    store.update({ project: { projectPath: '/p/b', name: 'B' } as DesktopLocalProjectManifest, mod: null });
    await running;
    expect(store.getState().mod).toBeNull();
    expect(store.getState().generationStatus).toBe('IDLE');
    expect(activity()).toContain('⚠️ Geração descartada: o projeto atual mudou antes da resposta chegar.');
    expect(flushCurrentProject).not.toHaveBeenCalled();
  });

  it('shows a failure in the error dialog and saves nothing', async () => {
    const { store, services, flushCurrentProject } = servicesFor('/p/a');
    const actions = createGenerationActions(services);
    standIn.gateway.enqueue('generateContent', standIn.answers.rateLimited());
    await actions.generate();
    expect(store.getState().generationStatus).toBe('ERROR');
    expect(store.getState().generationError).toMatch(/429/);
    expect(flushCurrentProject).not.toHaveBeenCalled();
  });
});
