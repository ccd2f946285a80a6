import { act, useEffect, useState } from 'react';
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PageMod, ModFile } from '../mod/types';
import { ControlPanel } from './ControlPanel';
import { withFileContent } from '../mod/editing';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

const JAVA = 'src/main/java/m/Ruby.java';
const RECIPE = 'src/main/resources/data/m/recipe/ruby.json';
const CAMPFIRE = 'src/main/resources/data/m/recipe/ruby_campfire.json';
const LOOT = 'src/main/resources/data/m/loot_table/ruby.json';
const README = 'README.md';

const SHAPED = JSON.stringify({
  type: 'minecraft:crafting_shaped',
  group: 'gems',
  pattern: ['AA', 'AA'],
  key: { A: { item: 'm:ruby_shard' } },
  result: { id: 'm:ruby', count: 1 },
});

function mod(files: ModFile[], timestamp = 1): PageMod {
  return { name: 'Ruby Mod', modid: 'rubymod', description: '', files, timestamp };
}

const CURRENT = mod([
  { path: JAVA, content: 'public class Ruby\nint a = 1\nint b = 2\n' },
  { path: RECIPE, content: SHAPED },
  { path: CAMPFIRE, content: '{"type":"minecraft:campfire_cooking","result":{"id":"m:x"}}' },
  { path: LOOT, content: '{}' },
  { path: README, content: '# Ruby\n' },
]);

interface Seen {
  mod: PageMod;
  selected: ModFile | null;
}

/** A holder of the harness's latest state. */
function watcher(): { seen: Seen; onState(next: Seen): void } {
  const seen = {} as Seen;
  return { seen, onState: (next) => Object.assign(seen, next) };
}

/** The workspace over a small state holder standing in for the shell's store. */
function Harness({
  start,
  previous,
  onState,
  onAsk,
  onContextMenu = () => {},
}: {
  start: PageMod;
  previous: PageMod | null;
  onState(seen: Seen): void;
  onAsk(text: string): void;
  onContextMenu?: (x: number, y: number, file: ModFile) => void;
}) {
  const [state, setState] = useState<{ mod: PageMod; selected: ModFile | null; previous: PageMod | null }>({
    mod: start,
    selected: null,
    previous,
  });
  useEffect(() => {
    onState({ mod: state.mod, selected: state.selected });
  }, [state, onState]);
  return (
    <>
      <button
        type="button"
        data-testid="new-previous"
        onClick={() => setState({ ...state, previous: mod(state.previous?.files ?? [], 9) })}
      />
      <ControlPanel
        mod={state.mod}
        previousMod={state.previous}
        selectedFile={state.selected}
        onSelectFile={(file) => setState((s) => ({ ...s, selected: file }))}
        onFileChange={(path, content) =>
          setState((s) => {
            const edit = withFileContent(s.mod, s.selected, path, content);
            return { ...s, mod: edit.mod, selected: edit.selectedFile };
          })
        }
        version="1.21.11"
        loader="Fabric"
        askFirstTry={false}
        feedbackGiven
        onPositiveFeedback={() => {}}
        onOpenFeedback={() => {}}
        onFileContextMenu={onContextMenu}
        onAskAboutSelection={onAsk}
        showBuildToolbarActions={false}
        narrow={false}
        view="files"
        onViewChange={() => {}}
      />
    </>
  );
}

function mount(previous: PageMod | null = null) {
  const { seen, onState } = watcher();
  const onAsk = vi.fn();
  const onContextMenu = vi.fn();
  render(<Harness start={CURRENT} previous={previous} onState={onState} onAsk={onAsk} onContextMenu={onContextMenu} />);
  return { seen, onAsk, onContextMenu };
}

const q = <T extends HTMLElement = HTMLElement>(selector: string) => document.querySelector<T>(selector);
const testId = (id: string) => q(`[data-testid="${id}"]`);
const mode = () => testId('code-viewer')?.dataset.mode;
const click = (element: Element | null) => {
  if (!element) throw new Error('nothing to click');
  act(() => (element as HTMLElement).click());
};
const open = (path: string) => click(q(`[data-path="${path}"]`));
/** The difference view computes its rows after it shows; this lets it finish. */
const diffShown = () => act(async () => {});
/** The difference view's removed (left) and added (right) lines. */
const REMOVED_LINE = '[data-testid="diff-view"] td.left del';
const CHANGED_LINES = `${REMOVED_LINE}, [data-testid="diff-view"] td.right ins`;
const buttonNamed = (text: string) =>
  Array.from(document.querySelectorAll('button')).find((button) => button.textContent?.trim() === text) ?? null;

/** What typing does to a controlled field: the native setter, then the input event. */
function type(field: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(field, value);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('the workspace', () => {
  it('without a previous mod: no badges, no mode buttons, opens in the editor with its checks', () => {
    mount();
    expect(testId('code-viewer')?.textContent).toContain('Selecione um arquivo para visualizar o código');
    expect(q('.file-tree__badge')).toBeNull();
    open(JAVA);
    expect(mode()).toBe('edit');
    expect(testId('mode-diff')).toBeNull();
    // One unfinished class line and two assignments without a semicolon.
    expect(testId('diagnostics-toggle')?.textContent).toBe('1+2');
    const list = testId('diagnostics-list')!;
    expect(list.textContent).toContain('Problemas Detectados');
    expect(list.textContent).toContain('1 erro');
    expect(list.textContent).toContain('2 avisos');
    expect(list.textContent).toContain('Linha 3, Coluna 9 • JAVA002');
    open(README);
    expect(testId('diagnostics-ok')?.textContent).toBe('OK');
    expect(testId('diagnostics-list')).toBeNull();
  });

  it('clicking an issue closes the list and puts the caret on its line', () => {
    mount();
    open(JAVA);
    const items = document.querySelectorAll('[data-testid="diagnostics-item"]');
    click(items[2]);
    expect(testId('diagnostics-list')).toBeNull();
    const area = q<HTMLTextAreaElement>('[data-testid="code-editor"]')!;
    expect(area.selectionStart).toBe('public class Ruby\nint a = 1\n'.length);
  });

  it('an edit updates the mod and the selection together, keeps the mode and re-runs the checks', () => {
    const { seen } = mount();
    open(JAVA);
    const area = q<HTMLTextAreaElement>('[data-testid="code-editor"]')!;
    type(area, 'public class Ruby {\n}\n');
    expect(seen.mod).not.toBe(CURRENT);
    expect(seen.mod.timestamp).toBeGreaterThan(CURRENT.timestamp!);
    expect(seen.selected).toBe(seen.mod.files.find((file) => file.path === JAVA));
    expect(seen.selected?.content).toBe('public class Ruby {\n}\n');
    expect(area.value).toBe('public class Ruby {\n}\n');
    expect(mode()).toBe('edit');
    expect(testId('diagnostics-ok')).not.toBeNull();
  });

  it('the tree follows an edit: its badge comes and goes, and its rows hand out the edited text', () => {
    const previous = mod(CURRENT.files.map((file) => (file.path === README ? file : { ...file, content: '' })));
    const { seen, onContextMenu } = mount(previous);
    open(README);
    click(testId('mode-edit'));
    const area = () => q<HTMLTextAreaElement>('[data-testid="code-editor"]')!;
    const badge = () => q(`[data-path="${README}"]`)?.dataset.status;
    expect(badge()).toBe('');
    type(area(), '# Ruby!\n');
    expect(badge()).toBe('modified');
    type(area(), '# Ruby!!\n');
    expect(badge()).toBe('modified');
    act(() => {
      q(`[data-path="${README}"]`)!.dispatchEvent(
        new MouseEvent('contextmenu', { bubbles: true, clientX: 3, clientY: 4 }),
      );
    });
    expect(onContextMenu).toHaveBeenCalledWith(
      3,
      4,
      seen.mod.files.find((file) => file.path === README),
    );
    expect(onContextMenu.mock.lastCall?.[2].content).toBe('# Ruby!!\n');
    // Selecting the open file again keeps the edit in the editor.
    open(README);
    expect(seen.selected?.content).toBe('# Ruby!!\n');
    expect(area().value).toBe('# Ruby!!\n');
    type(area(), '# Ruby\n');
    expect(badge()).toBe('');
  });

  it('with a previous mod: badges, diff for files it has, editor for new ones, reset on a new previous mod', async () => {
    const previous = mod([
      { path: JAVA, content: 'public class Ruby {\n}\n' },
      { path: README, content: '# Ruby\n' },
    ]);
    mount(previous);
    expect(q(`[data-path="${JAVA}"]`)?.dataset.status).toBe('modified');
    expect(q(`[data-path="${JAVA}"] .file-tree__badge`)?.textContent).toBe('M');
    expect(q(`[data-path="${LOOT}"] .file-tree__badge`)?.textContent).toBe('A');
    expect(q(`[data-path="${README}"] .file-tree__badge`)).toBeNull();

    open(README);
    await diffShown();
    expect(mode()).toBe('diff');
    expect(document.querySelectorAll(CHANGED_LINES)).toHaveLength(0);

    open(JAVA);
    await diffShown();
    expect(mode()).toBe('diff');
    expect(q(REMOVED_LINE)?.textContent).toBe('public class Ruby {');
    click(testId('mode-edit'));
    expect(mode()).toBe('edit');
    type(q<HTMLTextAreaElement>('[data-testid="code-editor"]')!, 'public class Ruby {}');
    expect(mode()).toBe('edit');
    click(testId('new-previous'));
    expect(mode()).toBe('diff');

    open(LOOT);
    expect(mode()).toBe('edit');
    expect(testId('mode-diff')).toBeNull();
  });

  it('offers to ask about a selection longer than five characters', () => {
    const { onAsk } = mount();
    open(JAVA);
    const area = q<HTMLTextAreaElement>('[data-testid="code-editor"]')!;
    const select = (start: number, end: number) =>
      act(() => {
        area.setSelectionRange(start, end);
        area.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
      });
    select(0, 5);
    expect(testId('ask-selection')).toBeNull();
    select(0, 12);
    click(testId('ask-selection'));
    expect(onAsk).toHaveBeenCalledWith('public class');
    act(() => area.dispatchEvent(new FocusEvent('focusout', { bubbles: true })));
    expect(testId('ask-selection')).toBeNull();
  });

  it('copies the file and shows "Copiado!" only when the clipboard took it', async () => {
    mount();
    open(README);
    const writeText = vi.fn().mockRejectedValueOnce(new Error('negado')).mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await act(async () => testId('copy-code')!.click());
    expect(testId('copy-code')?.textContent).toBe('Copiar Código');
    await act(async () => testId('copy-code')!.click());
    expect(writeText).toHaveBeenLastCalledWith('# Ruby\n');
    expect(testId('copy-code')?.textContent).toBe('Copiado!');
  });
});

describe('the recipe visual editor', () => {
  it('is offered for recipe paths only and writes the held recipe on "Salvar"', () => {
    const { seen } = mount();
    open(LOOT);
    expect(testId('mode-visual')).toBeNull();
    open(RECIPE);
    click(testId('mode-visual'));
    expect(testId('visual-editor')?.textContent).toContain('Editor Visual de Receitas');
    expect(testId('visual-editor')?.textContent).toContain('ruby.json');
    expect(q<HTMLButtonElement>('[data-testid="visual-save"]')?.disabled).toBe(true);

    click(testId('recipe-add-key'));
    const tags = document.querySelectorAll<HTMLInputElement>('[data-testid="recipe-tag"]');
    type(tags[1], 'c:gems');
    type(q<HTMLInputElement>('[data-testid="recipe-result-count"]')!, '');
    expect(testId('visual-editor')?.textContent).toContain('Não salvo');
    click(testId('visual-save'));
    const saved = seen.mod.files.find((file) => file.path === RECIPE)!.content;
    expect(saved).toBe(
      JSON.stringify(
        {
          type: 'minecraft:crafting_shaped',
          group: 'gems',
          pattern: ['AA', 'AA'],
          key: { A: { item: 'm:ruby_shard' }, B: { tag: 'c:gems' } },
          result: { id: 'm:ruby', count: 1 },
        },
        null,
        2,
      ),
    );
    expect(testId('visual-editor')?.textContent).not.toContain('Não salvo');
    click(q('.visual-editor [aria-label="Fechar"]'));
    expect(mode()).toBe('edit');
  });

  it('shows an empty body for other recipe types and refuses text that is not JSON', () => {
    mount();
    open(CAMPFIRE);
    click(testId('mode-visual'));
    expect(testId('visual-editor')?.textContent).toContain('Editor Visual de Receitas');
    expect(q('.recipe')).toBeNull();
    click(testId('mode-visual'));
    type(q<HTMLTextAreaElement>('[data-testid="code-editor"]')!, '{ broken');
    click(testId('mode-visual'));
    expect(testId('visual-editor')?.textContent).toContain('JSON inválido. Não é possível editar visualmente.');
    click(buttonNamed('Fechar Editor Visual'));
    expect(mode()).toBe('edit');
  });

  it('edits a cooking recipe: the item replaces the ingredient, empty ticks become 200', () => {
    const smelting = mod([
      {
        path: RECIPE,
        content: JSON.stringify({ type: 'minecraft:smelting', ingredient: { tag: 'c:ores' }, cookingtime: 100 }),
      },
    ]);
    const { seen, onState } = watcher();
    render(<Harness start={smelting} previous={null} onState={onState} onAsk={() => {}} />);
    open(RECIPE);
    click(testId('mode-visual'));
    type(q<HTMLInputElement>('[data-testid="recipe-item"]')!, 'm:ruby_ore');
    type(q<HTMLInputElement>('[data-testid="recipe-cookingtime"]')!, '');
    type(q<HTMLInputElement>('[data-testid="recipe-experience"]')!, '0.7');
    click(testId('visual-save'));
    expect(JSON.parse(seen.mod.files[0].content)).toEqual({
      type: 'minecraft:smelting',
      ingredient: { item: 'm:ruby_ore' },
      cookingtime: 200,
      experience: 0.7,
    });
  });
});
