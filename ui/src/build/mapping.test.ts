import { describe, expect, it } from 'vitest';
import type { ModFilePayload } from '../bridge/records';
import { effectiveMappingProfile, fixMappingBeforeBuild, rewriteItemApi } from './mapping';

const yarnProject = (java: ModFilePayload[]) => ({
  name: 'M',
  modid: 'm',
  description: '',
  timestamp: 1,
  files: [
    { path: 'build.gradle', content: 'mappings "net.fabricmc:yarn:${yarn_mappings}:v2"' },
    { path: 'gradle.properties', content: 'minecraft_version=1.21.11\nyarn_mappings=1.21.11+build.1' },
    ...java,
  ],
});

describe('rewriteItemApi', () => {
  const yarnText = `package m;

import net.minecraft.item.Item;
import net.minecraft.component.type.FoodComponent;

public class Things {
    public static final Item RUBY = new Item(new Item.Settings()
            .maxCount(16)
            .food(new FoodComponent.Builder()
                    .nutrition(4)
                    .build())
            .maxDamage(100)
            .fireproof());
    static Object settings() { return new Settings (); }
}
`;

  it('rewrites Yarn item settings to Mojang names', () => {
    expect(rewriteItemApi(yarnText, 'mojang')).toBe(`package m;

import net.minecraft.world.item.Item;

public class Things {
    public static final Item RUBY = new Item(new Item.Properties()
            .stacksTo(16)
            .durability(100)
            .fireResistant());
    static Object settings() { return new Item.Properties(); }
}
`);
  });

  it('rewrites Mojang item properties to Yarn names', () => {
    const mojang = `import net.minecraft.world.item.Item;
Item a = new Item(new Item.Properties().stacksTo(1).durability(5).fireResistant());
Object b = new Properties( );
import net.minecraft.world.item.ItemStack;
`;
    expect(rewriteItemApi(mojang, 'yarn')).toBe(`import net.minecraft.item.Item;
Item a = new Item(new Item.Settings().maxCount(1).maxDamage(5).fireproof());
Object b = new Item.Settings( );
import net.minecraft.world.item.ItemStack;
`);
  });

  it('turns an Item subclass that only holds item fields into a final holder class', () => {
    const holder = `public class ModItems extends Item {
    public static final Item RUBY = new Item(new Item.Properties());
}
`;
    const expected = `public final class ModItems {
    public static final Item RUBY = new Item(new Item.Properties());

    private ModItems() {}
}
`;
    expect(rewriteItemApi(holder, 'mojang')).toBe(expected);
    expect(rewriteItemApi(holder.replace('Properties', 'Settings'), 'yarn')).toBe(
      expected.replace('Properties', 'Settings'),
    );
    const withConstructor = holder.replace('}\n', '    protected ModItems() { super(null); }\n}\n');
    expect(rewriteItemApi(withConstructor, 'mojang')).toBe(withConstructor);
    const realSubclass = 'public class Ruby extends Item {\n    public Ruby(Settings s) { super(s); }\n}\n';
    expect(rewriteItemApi(realSubclass, 'yarn')).toBe(realSubclass);
  });
});

describe('fixMappingBeforeBuild', () => {
  it('rewrites a Yarn project’s Mojang item code and lists the files it changed', () => {
    const java = [
      {
        path: 'src/main/java/m/Items.java',
        content: 'import net.minecraft.world.item.Item;\nItem x = new Item(new Item.Properties());\n',
      },
      { path: 'src/main/java/m/Other.java', content: 'class Other {}\n' },
      { path: 'src/main/resources/notes.txt', content: 'new Item.Properties()' },
    ];
    const project = yarnProject(java);
    expect(effectiveMappingProfile(project, '1.21.11', 'Fabric')).toBe('yarn');
    const result = fixMappingBeforeBuild(project, '1.21.11', 'Fabric');
    expect(result.mappingProfile).toBe('yarn');
    expect(result.changedFiles).toEqual(['src/main/java/m/Items.java']);
    expect(result.mod.files[2].content).toBe(
      'import net.minecraft.item.Item;\nItem x = new Item(new Item.Settings());\n',
    );
    expect(result.mod.files[3]).toBe(project.files[3]);
    expect(result.mod.files[4].content).toBe('new Item.Properties()');
    expect(result.mod.timestamp).toBeGreaterThan(1);
    expect(project.files[2].content).toContain('world.item');
  });

  it.each([
    ['an entity import', 'import net.minecraft.world.entity.player.Player;\n'],
    ['an identifier import', 'import net.minecraft.resources.Identifier;\n'],
  ])('leaves a Yarn project’s file alone when its item code moves but %s of Mojang stays', (_case, other) => {
    const content = `import net.minecraft.world.item.Item;\n${other}Item x = new Item(new Item.Properties());\n`;
    const project = yarnProject([{ path: 'src/main/java/m/Items.java', content }]);
    const result = fixMappingBeforeBuild(project, '1.21.11', 'Fabric');
    expect(result).toMatchObject({ changedFiles: [], leftFiles: ['src/main/java/m/Items.java'] });
    expect(result.mod).toBe(project);
  });

  it('leaves other loaders and unchanged mods as they are', () => {
    const project = yarnProject([{ path: 'A.java', content: 'new Item.Properties()' }]);
    const neoforge = fixMappingBeforeBuild(project, '1.21.1', 'NeoForge');
    expect(neoforge).toEqual({ mod: project, mappingProfile: 'mojang', changedFiles: [], leftFiles: [] });
    const clean = yarnProject([{ path: 'A.java', content: 'new Item.Settings()' }]);
    expect(fixMappingBeforeBuild(clean, '1.21.11', 'fabric').mod).toBe(clean);
    expect(effectiveMappingProfile(null, '1.21.11', 'Fabric')).toBe('mojang');
    expect(effectiveMappingProfile(project, '1.21.11', 'Forge')).toBe('mojang');
  });
});

describe('the auto-fix on real mods', () => {
  const mojangKeepingYarn = (java: string) => ({
    name: 'M',
    modid: 'm',
    description: '',
    timestamp: 1,
    files: [
      { path: 'build.gradle', content: 'dependencies {\n\tmappings loom.officialMojangMappings()\n}\n' },
      { path: 'gradle.properties', content: 'minecraft_version=1.21.1\nyarn_mappings=1.21.1+build.3\n' },
      { path: 'src/main/resources/fabric.mod.json', content: '{}' },
      { path: 'src/main/java/m/M.java', content: java },
    ],
  });

  it('keeps correct Mojang code of a mod that still has yarn_mappings', () => {
    const java =
      'import net.minecraft.world.item.Item;\nclass M {\n    Item RUBY = new Item(new Item.Properties().stacksTo(16));\n    Object own = new Settings();\n}\n';
    const mod = mojangKeepingYarn(java);
    const result = fixMappingBeforeBuild(mod, '1.21.1', 'Fabric');
    expect(result.mappingProfile).toBe('mojang');
    expect(result.changedFiles).toEqual([]);
    expect(result.mod).toBe(mod);
  });

  it('still rewrites the Yarn names an AI answer mixed in', () => {
    const result = fixMappingBeforeBuild(
      mojangKeepingYarn('import net.minecraft.item.Item;\nItem r = new Item(new Item.Settings().maxCount(1));\n'),
      '1.21.1',
      'Fabric',
    );
    expect(result.mod.files[3].content).toBe(
      'import net.minecraft.world.item.Item;\nItem r = new Item(new Item.Properties().stacksTo(1));\n',
    );
  });
});
