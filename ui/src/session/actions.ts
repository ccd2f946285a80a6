// The session's changes of its state, each a named action: the stored session's check, a sign-in and a sign-out.
import { action } from '../lib/store';
import type { ServiceUser } from './sessionClient';
import type { SessionSnapshot } from './state';

/** While the check runs, the user the last run knew shows already. */
export const cachedUserShown = action('cachedUserShown', (_state: SessionSnapshot, user: ServiceUser) => ({ user }));
/** The check answered: with a user the gate opens, without one it locks. */
export const sessionChecked = action(
  'sessionChecked',
  (_state: SessionSnapshot, found: ServiceUser | null): SessionSnapshot => ({
    gate: found ? 'ready' : 'locked',
    user: found,
  }),
);
export const signedInAs = action('signedInAs', (_state: SessionSnapshot, user: ServiceUser): SessionSnapshot => ({
  gate: 'ready',
  user,
}));
/** The user goes; where the gate runs it locks again. */
export const sessionEnded = action('sessionEnded', (state: SessionSnapshot, gated: boolean): SessionSnapshot => ({
  gate: gated ? 'locked' : state.gate,
  user: null,
}));
