// @vitest-environment node
// The page's checks against the real-shaped mods of tests/fixtures/real-mods (the end-to-end test builds the
// same mods): a valid mod draws no error and no more than a few warnings.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { ModFilePayload } from '../../bridge/records';
import { checkModSemantics } from './project';
import { prevalidateBuild } from './prevalidation';
import { checkFile } from './static';

const ROOT = fileURLToPath(new URL('../../../../tests/fixtures/real-mods/', import.meta.url));

function filesOf(folder: string): ModFilePayload[] {
  const files: ModFilePayload[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else
        files.push({
          path: path.relative(folder, full).split(path.sep).join('/'),
          content: readFileSync(full, 'utf8'),
        });
    }
  };
  walk(folder);
  return files;
}

const mods = readdirSync(ROOT, { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

describe('the checks on real mods', () => {
  it('has the mods to check', () => {
    expect(mods).toContain('fabric-groovy-kotlin-datagen');
  });

  it.each(mods)('%s: no error, a few warnings at most', (name) => {
    const files = filesOf(path.join(ROOT, name));
    const version = /^minecraft_version=(.*)$/m.exec(files.find((f) => f.path === 'gradle.properties')!.content)![1];
    const loader = files.some((f) => f.path.endsWith('neoforge.mods.toml')) ? 'NeoForge' : 'Fabric';
    const found = [
      ...prevalidateBuild({
        mod: { name, modid: name, description: '', files },
        requestedVersion: version,
        requestedLoader: loader,
      }).issues.map((issue) => ({
        severity: issue.severity,
        text: `${issue.code} ${issue.file ?? ''}: ${issue.message}`,
      })),
      ...checkModSemantics(files, loader).map((issue) => ({
        severity: issue.severity,
        text: `${issue.code} ${issue.file}: ${issue.message}`,
      })),
      ...files.flatMap((file) =>
        checkFile(file.path, file.content, { gameVersion: version }).map((issue) => ({
          severity: issue.severity,
          text: `${issue.code} ${file.path}:${issue.line}: ${issue.message}`,
        })),
      ),
    ];
    expect(found.filter((issue) => issue.severity === 'error').map((issue) => issue.text)).toEqual([]);
    const warnings = found.filter((issue) => issue.severity === 'warning').map((issue) => issue.text);
    expect(warnings.length, warnings.join('\n')).toBeLessThanOrEqual(3);
  });
});
