// @vitest-environment node
// A whole generation over real HTTP against the gateway stand-in, on the shipped scaffold, merge and
// placeholder steps: what the user gets for Fabric 1.21.11 and NeoForge 1.21.1.
import { describe, expect, it, vi } from 'vitest';
import { startGatewayStandInForFile } from './testing/gatewayStandIn';
import type { ModDetails } from '../mod/types';
import { generateMod } from './flows';
import type { GenerationPort } from './port';
import { initialGenerationState, type GenerationState } from './state';

const standIn = startGatewayStandInForFile();

function shellFor(version: string, loader: string, name: string) {
  const state: GenerationState = {
    ...initialGenerationState({ name, author: 'Ana', website: '', license: 'MIT', description: '' } as ModDetails),
    prompt: 'um mod de gemas',
    gameVersion: version,
    loader,
  };
  const activity: string[] = [];
  const noop = () => {};
  const shell: GenerationPort = {
    state: {
      read: () => state,
      subscribe: () => () => {},
      dispatch: (act, ...args) => Object.assign(state, act.perform(state, ...args)),
    },
    scope: () => 1,
    pushToast: noop,
    appendActivity: (line) => activity.push(line),
    clearActivity: () => activity.splice(0),
    isNarrowLayout: () => false,
    setActiveTab: noop,
    setView: noop,
    closeSidebar: noop,
    openDialog: noop,
    closeDialog: noop,
    openChat: noop,
    saveCurrentProject: async () => {},
    openMigration: noop,
    resetBuildAndDialogs: noop,
    initialDetails: () => ({ name: '', author: '', website: '', license: 'MIT', description: '' }) as ModDetails,
    cloud: { saveChatSession: vi.fn(), saveChatMessage: vi.fn(), saveModHistory: vi.fn() },
    writeClipboard: async () => {},
    pageAddress: () => '',
    confirm: async () => false,
  };
  return { shell, state, activity };
}

describe('generateMod end to end over HTTP', () => {
  it('creates a Fabric 1.21.11 mod on the built-in project with a real placeholder texture', async () => {
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Gemas Brilhantes'));
    const { shell, state, activity } = shellFor('1.21.11', 'Fabric', 'Gem Mod');
    await generateMod(shell);

    const body = JSON.parse(standIn.gateway.requests[0].rawBody);
    expect(Object.keys(body)).toEqual(['action', 'prompt', 'schema', 'version', 'loader']);
    expect(body.prompt).toContain('minecraft_version=1.21.1\n');
    expect(body.prompt).toContain('=== OFFICIAL FABRIC 1.21.11 DOCUMENTATION ===');

    expect(state.generationStatus).toBe('COMPLETED');
    const mod = state.mod!;
    expect(mod.name).toBe('Gemas Brilhantes');
    expect(mod.modid).toBe('gem_mod');
    const paths = mod.files.map((file) => file.path);
    expect(paths.slice(0, 3)).toEqual(['settings.gradle', 'gradle.properties', 'build.gradle']);
    expect(mod.files.find((f) => f.path === 'gradle.properties')!.content).toContain('minecraft_version=1.21.11');
    expect(paths).toContain('src/main/java/com/velkor/rubymod/RubyMod.java');
    // The item model names a texture no file provides: a real PNG is created for it.
    const texture = mod.files.find((f) => f.path === 'src/main/resources/assets/ruby_mod/textures/item/ruby.png');
    expect(Buffer.from(texture!.content, 'base64').subarray(1, 4).toString('latin1')).toBe('PNG');
    expect(activity.at(-2)).toBe('✅ Sucesso! Mod "Gemas Brilhantes" foi gerado.');
  });

  it('creates a NeoForge 1.21.1 mod on the NeoForge template', async () => {
    standIn.gateway.enqueue('generateContent', standIn.answers.neoforgeMod());
    const { shell, state } = shellFor('1.21.1', 'NeoForge', 'Jade Mod');
    await generateMod(shell);
    expect(JSON.parse(standIn.gateway.requests[0].rawBody).prompt).toContain(
      '=== OFFICIAL NEOFORGE 1.21 / 1.21.1 DOCUMENTATION ===',
    );
    const paths = state.mod!.files.map((file) => file.path);
    expect(paths).toContain('src/main/resources/META-INF/neoforge.mods.toml');
    expect(paths).toContain('src/main/java/com/velkor/jademod/core/registries/ModItems.java');
    expect(state.mod!.modid).toBe('jade_mod');
  });

  it('takes a mod out of prose around a fenced block', async () => {
    standIn.gateway.enqueue('generateContent', standIn.answers.proseWithFence('Cercado'));
    const { shell, state } = shellFor('1.20.1', 'Fabric', 'Fence');
    await generateMod(shell);
    expect(state.mod!.name).toBe('Cercado');
    expect(state.mod!.files.map((f) => f.path)).toContain('README.md');
    expect(state.mod!.files.find((f) => f.path === 'gradle.properties')!.content).toContain(
      'minecraft_version=1.20.1\n',
    );
  });

  it('asks nothing of the AI for a loader and version that have no project, and says why', async () => {
    const { shell, state, activity } = shellFor('1.21.1', 'Forge', 'Fence');
    const before = standIn.gateway.requests.length;
    await generateMod(shell);
    expect(standIn.gateway.requests.length).toBe(before);
    expect(state.mod).toBeNull();
    expect(activity.at(-1)).toBe(
      '❌ Geração bloqueada: Não há modelo de projeto Forge neste app. Escolha Fabric ou NeoForge.',
    );
  });
});
