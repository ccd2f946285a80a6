// The Java names the builders' code previews write (display only; the files are named by output/).

/** "Crystal Armour" → "CrystalArmour"; "Custom" when nothing usable is left. */
export function previewClassName(name: string): string {
  const joined = name.replace(/[^A-Za-z0-9]/g, '');
  return /^[A-Za-z]/.test(joined) ? joined : 'Custom';
}

/** "mymod:ruby_gem" or "ruby_gem" → "RUBY_GEM": the id's path in capitals, other characters as "_". */
export function previewConstant(id: string): string {
  const path = id.includes(':') ? id.slice(id.indexOf(':') + 1) : id;
  return path.toUpperCase().replace(/[^A-Z0-9_]/g, '_');
}
