// The mod details' icon follows into the current mod: whenever the icon changes while a mod exists, it is laid
// into that mod's files and the result becomes the current mod.
import type { StateAccess } from '../lib/store';
import { setMod, type ModState } from './actions';
import { injectModIcon } from './icon';
import type { ModWorkState, PageMod } from './types';

/** The shell's state as far as the icon's effect reads it, and the mod's actions it runs. */
export type IconEffectPort = StateAccess<Pick<ModWorkState, 'details'> & ModState>;

type Inject = (mod: PageMod, icon: Blob | null) => Promise<PageMod>;

/** Starts following the icon; answers the function that stops it. */
export function startModIconEffect(shell: IconEffectPort, inject: Inject = injectModIcon): () => void {
  let icon = shell.read().details.icon ?? null;
  // Each change of the icon takes a new ticket; an answer whose ticket is no longer the newest is dropped.
  let ticket = 0;
  let stopped = false;

  const apply = async (mine: number, chosen: Blob, base: PageMod): Promise<void> => {
    let result: PageMod;
    try {
      result = await inject(base, chosen);
    } catch (error) {
      console.error('Falha ao aplicar ícone no mod atual:', error);
      return;
    }
    if (stopped || mine !== ticket) return;
    const current = shell.read().mod;
    if (!current) return;
    // The mod changed while the icon was being read (a generation, an edit): lay the icon into that one
    // instead, so the newer files are not replaced by the older ones.
    if (current !== base) return apply(mine, chosen, current);
    shell.dispatch(setMod, result);
  };

  const unsubscribe = shell.subscribe(() => {
    const state = shell.read();
    const next = state.details.icon ?? null;
    if (Object.is(next, icon)) return;
    icon = next;
    ticket += 1;
    if (!state.mod || !(next instanceof Blob)) return;
    void apply(ticket, next, state.mod);
  });
  return () => {
    stopped = true;
    unsubscribe();
  };
}
