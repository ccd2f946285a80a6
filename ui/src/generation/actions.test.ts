// @vitest-environment node
// The generation actions over a shell port against the gateway stand-in: the result saved into the project
// that asked for it, and an answer for a project that is no longer current dropped.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startGatewayStandIn, type GatewayStandIn } from './testing/gatewayStandIn';
import { createStore } from '../lib/store';
import { freshModDetails } from '../mod/types';
import { createGenerationActions, type GenerationPort } from './actions';
import { initialGenerationState } from './flows';

let standIn: GatewayStandIn;
beforeAll(async () => {
  standIn = await startGatewayStandIn();
});
afterAll(() => standIn.service.close());
beforeEach(() => standIn.gateway.reset());

/** A shell port over a plain store, with the project at `projectPath` current. */
function servicesFor(projectPath: string) {
  const store = createStore({
    ...initialGenerationState(freshModDetails({ name: 'Ruby Mod' })),
    prompt: 'um mod com um rubi brilhante',
  });
  const project = { path: projectPath };
  const lines: string[] = [];
  const flushCurrentProject = vi.fn(async () => {});
  const noop = () => {};
  const port: GenerationPort = {
    store,
    scope: () => project.path,
    pushToast: noop,
    appendActivity: (line) => lines.push(line),
    clearActivity: () => lines.splice(0),
    isNarrowLayout: () => false,
    setActiveTab: noop,
    setView: noop,
    closeSidebar: noop,
    resetBuildAndDialogs: noop,
    initialDetails: () => freshModDetails(),
    openDialog: noop,
    closeDialog: noop,
    saveCurrentProject: flushCurrentProject,
  };
  const activity = () => [...lines];
  /** Another project becomes current. */
  const switchTo = (path: string) => {
    project.path = path;
  };
  return { store, port, flushCurrentProject, activity, switchTo };
}

describe('generation through the shell', () => {
  it('lays the answer over the scaffold, saves it into the current project once and keeps the old mod', async () => {
    const { store, port, flushCurrentProject, activity } = servicesFor('/p/a');
    const actions = createGenerationActions(port);
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Ruby Mod'));
    await actions.generate();
    const first = store.getState().mod;
    expect(store.getState().generationStatus).toBe('COMPLETED');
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
    const { store, port, flushCurrentProject, activity, switchTo } = servicesFor('/p/a');
    const actions = createGenerationActions(port);
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Ruby Mod'));
    const running = actions.generate();
    // Another project becomes current while the gateway is answering.
    switchTo('/p/b');
    store.update({ mod: null });
    await running;
    expect(store.getState().mod).toBeNull();
    expect(store.getState().generationStatus).toBe('IDLE');
    expect(activity()).toContain('⚠️ Geração descartada: o projeto atual mudou antes da resposta chegar.');
    expect(flushCurrentProject).not.toHaveBeenCalled();
  });

  it('shows a failure in the error dialog and saves nothing', async () => {
    const { store, port, flushCurrentProject } = servicesFor('/p/a');
    const actions = createGenerationActions(port);
    standIn.gateway.enqueue('generateContent', standIn.answers.rateLimited());
    await actions.generate();
    expect(store.getState().generationStatus).toBe('ERROR');
    expect(store.getState().generationError).toMatch(/429/);
    expect(flushCurrentProject).not.toHaveBeenCalled();
  });
});
