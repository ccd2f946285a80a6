// Failure telemetry of local builds: the newest 400 failures and a report of their causes by day.
import { makeLocalId } from '../lib/localId';
import { createPersistentStore } from './persistentStore';
import { isRecord } from '../lib/json';
import { entriesWithId } from './records';

export const BUILD_TELEMETRY_STATE_KEY = 'build-telemetry-v1';
export const BUILD_TELEMETRY_BROWSER_KEY = 'velkor_build_telemetry_v1';
export const BUILD_TELEMETRY_LIMIT = 400;
const DAY_MS = 86_400_000;

export interface BuildTelemetryEntry {
  id: string;
  timestamp: number;
  version: string;
  loader: string;
  code: string;
  mainCause: string;
  message: string;
}

export interface BuildTelemetryStore {
  failures: BuildTelemetryEntry[];
}

export interface BuildTelemetryReport {
  topCauses: Array<{ label: string; count: number }>;
  byDay: Array<{ day: string; count: number }>;
}

export const buildTelemetryStore = createPersistentStore<BuildTelemetryStore>({
  stateKey: BUILD_TELEMETRY_STATE_KEY,
  browserKey: BUILD_TELEMETRY_BROWSER_KEY,
  empty: () => ({ failures: [] }),
  normalize: (value) => ({ failures: isRecord(value) ? entriesWithId<BuildTelemetryEntry>(value.failures) : [] }),
});

const newestFirst = (entries: BuildTelemetryEntry[]) =>
  [...entries].sort((a, b) => (Number(b.timestamp) || 0) - (Number(a.timestamp) || 0));

export async function listTelemetryEvents(): Promise<BuildTelemetryEntry[]> {
  return newestFirst((await buildTelemetryStore.read()).failures);
}

export interface BuildFailureInput {
  version: string;
  loader: string;
  message: string;
  code?: string | null;
  mainCause?: string | null;
}

export async function recordBuildFailure(input: BuildFailureInput): Promise<BuildTelemetryEntry> {
  const entry: BuildTelemetryEntry = {
    id: makeLocalId('telemetry', 7),
    timestamp: Date.now(),
    version: input.version,
    loader: input.loader,
    code: input.code ?? '',
    mainCause: input.mainCause ?? '',
    message: input.message,
  };
  await buildTelemetryStore.update((store) => ({
    failures: [entry, ...store.failures].slice(0, BUILD_TELEMETRY_LIMIT),
  }));
  return entry;
}

export async function clearTelemetry(): Promise<void> {
  await buildTelemetryStore.reset();
}

function causeLabel(entry: BuildTelemetryEntry): string {
  const trimmed = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
  return trimmed(entry.code) || trimmed(entry.mainCause) || trimmed(entry.message).slice(0, 80) || 'unknown';
}

const isoDay = (ms: number) => new Date(ms).toISOString().slice(0, 10);

/** Causes and failures per UTC day over the last `days` days, today included. */
export function buildTelemetryReport(
  entries: BuildTelemetryEntry[],
  days = 14,
  now = Date.now(),
): BuildTelemetryReport {
  const since = now - days * DAY_MS;
  const byLabel = new Map<string, number>();
  const perDay = new Map<string, number>();
  for (const entry of entries) {
    const timestamp = Number(entry.timestamp);
    if (!Number.isFinite(timestamp) || timestamp < since) continue;
    const label = causeLabel(entry);
    byLabel.set(label, (byLabel.get(label) ?? 0) + 1);
    const day = isoDay(timestamp);
    perDay.set(day, (perDay.get(day) ?? 0) + 1);
  }
  const topCauses = [...byLabel.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 8)
    .map(([label, count]) => ({ label, count }));
  const byDay: BuildTelemetryReport['byDay'] = [];
  for (let n = days - 1; n >= 0; n -= 1) {
    const day = isoDay(now - n * DAY_MS);
    byDay.push({ day, count: perDay.get(day) ?? 0 });
  }
  return { topCauses, byDay };
}
