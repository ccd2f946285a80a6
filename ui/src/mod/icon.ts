// The mod's icon: the picked image goes to assets/{modid}/icon.png and the loader's metadata points at it.
import type { GeneratedModPayload } from '../bridge/records';
import { readFileBase64 } from '../lib/fileReading';

export const ICON_READ_FAILED_TEXT = 'Falha ao ler arquivo de ícone.';

/** Sets `logoFile` in a mods.toml: replaces the first such line, else follows the first license line. */
export function setTomlLogoFile(text: string, logoPath: string): string {
  const line = `logoFile = "${logoPath}"`;
  const lines = text.split('\n');
  const logoAt = lines.findIndex((entry) => /^\s*logoFile\s*=/.test(entry));
  if (logoAt >= 0) {
    lines[logoAt] = line + (lines[logoAt].endsWith('\r') ? '\r' : '');
    return lines.join('\n');
  }
  const licenseAt = lines.findIndex((entry) => /^\s*license\s*=/.test(entry));
  if (licenseAt >= 0) {
    lines.splice(licenseAt + 1, 0, line + (lines[licenseAt].endsWith('\r') ? '\r' : ''));
    return lines.join('\n');
  }
  return text.length === 0 ? line : `${line}\n${text}`;
}

/** The mod with the icon file laid in and the metadata naming it; its timestamp stays as it was. */
export async function injectModIcon<T extends GeneratedModPayload>(mod: T, icon: Blob | null | undefined): Promise<T> {
  if (!icon) return mod;
  const files = mod.files.map((file) => ({ ...file }));
  const content = await readFileBase64(icon, ICON_READ_FAILED_TEXT);
  const iconPath = `src/main/resources/assets/${mod.modid}/icon.png`;
  const logoPath = `assets/${mod.modid}/icon.png`;
  const existing = files.find((file) => file.path === iconPath);
  if (existing) existing.content = content;
  else files.push({ path: iconPath, content });

  for (const file of files) {
    if (file.path.endsWith('fabric.mod.json')) {
      try {
        const parsed: unknown = JSON.parse(file.content);
        if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
          file.content = JSON.stringify({ ...(parsed as Record<string, unknown>), icon: logoPath }, null, 2);
        }
      } catch {
        // A metadata file that does not parse is left for the pre-validation to report.
      }
    } else if (file.path.endsWith('mods.toml')) {
      file.content = setTomlLogoFile(file.content, logoPath);
    }
  }
  return { ...mod, files };
}
