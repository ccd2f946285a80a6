// The template prompt over the real project templates.
import { describe, expect, it } from 'vitest';
import { buildKnowledgeContext } from '../mod/knowledge';
import { buildTemplatePrompt } from './prompts';

const details = { name: 'Cool Mod', author: '', website: '', license: 'MIT', description: '' };

describe('buildTemplatePrompt with the shipped templates', () => {
  it('shows Fabric 1.21.11 the 1.21.1 template while its knowledge context is the 1.21.11 bundle', () => {
    const prompt = buildTemplatePrompt('Rubis', '1.21.11', 'Fabric', details, '', '');
    expect(prompt).toContain('minecraft_version=1.21.1\n');
    expect(prompt).not.toContain('minecraft_version=1.21.11');
    expect(prompt).toContain('=== OFFICIAL FABRIC 1.21.11 DOCUMENTATION ===');
    expect(prompt.endsWith(buildKnowledgeContext('1.21.11', 'Fabric'))).toBe(true);
    // The prompt's own token values; the Fabric template's file names stay those of the template.
    expect(prompt).toContain('// File: src/main/java/com/example/TemplateMod.java\n');
    expect(prompt).toContain('{{MAIN_CLASS}}');
    expect(prompt).toContain('com.user.coolmod');
    const template = prompt.slice(prompt.indexOf('--- START TEMPLATE ---'), prompt.indexOf('--- END TEMPLATE ---'));
    expect(template).not.toMatch(
      /\{\{(MOD_NAME|MOD_ID|MOD_VERSION|MOD_DESCRIPTION|MOD_AUTHOR|MAVEN_GROUP|PACKAGE_PATH)\}\}/,
    );
  });

  it('shows Fabric 1.21.10 its own template and NeoForge the NeoForge template', () => {
    expect(buildTemplatePrompt('x', '1.21.10', 'Fabric', details, '', '')).toContain('minecraft_version=1.21.10');
    const neo = buildTemplatePrompt('x', '1.21.1', 'NeoForge', details, '', '');
    expect(neo).toContain('neoforge.mods.toml');
    expect(neo).toContain('// File: src/main/java/com/user/coolmod/');
  });
});
