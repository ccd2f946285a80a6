// FORGE001, the old Forge registration in a Fabric mod: whole names only, and never in a NeoForge or Forge mod.
import { describe, expect, it } from 'vitest';
import { checkJavaSource } from './static';

const forge001 = (text: string, loader?: string) =>
  checkJavaSource(text, { gameVersion: '1.21.1', loader }).filter((issue) => issue.code === 'FORGE001').length > 0;

describe('FORGE001', () => {
  it.each([
    ['the old registry event', 'void on(RegistryEvent.Register<Item> e) {}', undefined, true],
    ['an object holder', '@ObjectHolder("m:ruby") static Item RUBY;', undefined, true],
    [
      "NeoForge's own registry events",
      'void on(NewRegistryEvent e) {}\nvoid on(DataPackRegistryEvent.NewRegistry e) {}',
      undefined,
      false,
    ],
    [
      'other names that hold the old one',
      'void on(RegisterEvent e) {}\nvoid on(ModifyRegistriesEvent e) {}\nRegistryEventHub hub;',
      undefined,
      false,
    ],
    ['the old event in a NeoForge mod', 'void on(RegistryEvent.Register<Item> e) {}', 'NeoForge', false],
    ['the old event in a Forge mod', '@ObjectHolder("m:ruby") static Item RUBY;', 'Forge', false],
    [
      'a file that imports a Forge API',
      'import net.minecraftforge.registries.ObjectHolder;\n@ObjectHolder("m:ruby") static Item RUBY;',
      undefined,
      false,
    ],
  ])('%s', (_name, text, loader, warned) => {
    expect(forge001(text, loader)).toBe(warned);
  });
});
