// A small external store of one plain object: a patch (or a function of the state answering one) replaces
// the fields it names, and the listeners hear of it only when a field actually changed.

/** A patch of a state: the changed fields, or a function of the state that answers them. */
export type StatePatch<S> = Partial<S> | ((state: S) => Partial<S>);

export interface Store<S> {
  getState(): S;
  update(patch: StatePatch<S>): void;
  subscribe(listener: () => void): () => void;
}

export function createStore<S extends object>(initial: S): Store<S> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    update(patch) {
      const changes = typeof patch === 'function' ? patch(state) : patch;
      let changed = false;
      for (const key of Object.keys(changes) as (keyof S)[]) {
        if (!Object.is(state[key], changes[key])) {
          changed = true;
          break;
        }
      }
      if (!changed) return;
      state = { ...state, ...changes };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/**
 * A named change of a state: `perform` answers the fields that change from the state as it is. Each slice
 * of the page's state keeps its actions in its own `actions.ts`, so "who changes this?" is one search and
 * every action can be tested alone. An action of a slice runs on any store whose state holds that slice.
 */
export interface Action<S, Args extends unknown[] = []> {
  readonly name: string;
  perform(state: S, ...args: Args): Partial<S>;
}

export function action<S, Args extends unknown[] = []>(
  name: string,
  perform: (state: S, ...args: Args) => Partial<S>,
): Action<S, Args> {
  return { name, perform };
}

/** Runs actions of one slice (or of any slice the state holds) on a store; what ports hand the features. */
export type Dispatch<S> = <Args extends unknown[]>(act: Action<S, Args>, ...args: Args) => void;

export function dispatch<S extends object, Args extends unknown[]>(
  store: Pick<Store<S>, 'update'>,
  act: Action<NoInfer<S>, Args>,
  ...args: Args
): void {
  store.update((state) => act.perform(state, ...args));
}

/** The dispatch of one store, as a port hands it to a feature. */
export function dispatcherOf<S extends object>(store: Pick<Store<S>, 'update'>): Dispatch<S> {
  return (act, ...args) => dispatch(store, act, ...args);
}

/**
 * What a port hands a feature of a state: its reads and the actions it may run, never the store's raw
 * update.
 */
export interface StateAccess<S> {
  read(): S;
  subscribe(listener: () => void): () => void;
  dispatch: Dispatch<S>;
}

export function accessOf<S extends object>(store: Store<S>): StateAccess<S> {
  return { read: store.getState, subscribe: store.subscribe, dispatch: dispatcherOf(store) };
}
