import { describe, expect, it } from 'vitest';
import { withFileContent } from './editing';

describe('withFileContent', () => {
  const mod = {
    name: 'Ruby',
    modid: 'ruby',
    description: '',
    timestamp: 1000,
    files: [
      { path: 'a.java', content: 'old' },
      { path: 'b.json', content: '{}' },
    ],
  };

  it('makes a new mod with a new time and the selected file equal to the mod’s file', () => {
    const edit = withFileContent(mod, mod.files[0], 'a.java', 'new', 5000);
    expect(edit.mod).not.toBe(mod);
    expect(edit.mod.timestamp).toBe(5000);
    expect(edit.mod.files).toEqual([
      { path: 'a.java', content: 'new' },
      { path: 'b.json', content: '{}' },
    ]);
    expect(edit.selectedFile).toBe(edit.mod.files[0]);
    expect(mod.files[0].content).toBe('old');
  });

  it('leaves another selection alone and still moves the time forward within one millisecond', () => {
    const edit = withFileContent(mod, mod.files[1], 'a.java', 'x', 1000);
    expect(edit.selectedFile).toBe(mod.files[1]);
    expect(edit.mod.timestamp).toBe(1001);
  });
});
