// The native state store as the page's stores use it. Without the bridge (the web variant) reads give
// null and writes false; a rejected call gives the same, so a store never fails over its persistence.
import { desktopBridge } from '../bridge/bridge';

function storage() {
  return desktopBridge()?.storage;
}

export async function readDesktopState(key: string): Promise<string | null> {
  const store = storage();
  if (!store) return null;
  try {
    return (await store.read(key)) ?? null;
  } catch {
    return null;
  }
}

export async function writeDesktopState(key: string, value: string): Promise<boolean> {
  const store = storage();
  if (!store) return false;
  try {
    return (await store.write({ key, value })) === true;
  } catch {
    return false;
  }
}

export async function clearDesktopState(key: string): Promise<boolean> {
  const store = storage();
  if (!store) return false;
  try {
    return (await store.clear(key)) === true;
  } catch {
    return false;
  }
}
