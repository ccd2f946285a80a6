// The road from a generated mod to a .jar: locally through the bridge in the desktop program, or through
// the maker's build service (queued jobs, polled) when the page runs without the bridge.
import { offerDownload } from '../lib/download';
import { toUint8Array } from 'js-base64';
import { desktopBridge } from '../bridge/bridge';
import type { Unsubscribe } from '../bridge/events';
import type {
  DesktopBuildJarResult,
  DesktopBuildProgressEvent,
  DesktopJavaInstallation,
  GeneratedModPayload,
} from '../bridge/records';
import { readJson } from '../lib/json';
import { injectModIcon } from '../mod/icon';
import { apiFetch } from '../service/api';

export type JarBuildStage = 'preparing' | 'requesting' | 'queued' | 'running' | 'downloading' | 'completed';
export type JarBuildPhase = 'queue' | 'compiling' | 'packaging' | 'completed';

export interface JarBuildProgressUpdate {
  stage: JarBuildStage;
  phase: JarBuildPhase;
  message: string;
  progressPercent: number;
  etaSeconds: number | null;
  jobId?: string;
  queuePending?: number;
  javaInUse?: DesktopJavaInstallation | null;
}

export const JAR_BUILD_CODES = {
  error: 'JAR_BUILD_ERROR',
  localDesktop: 'JAR_BUILD_LOCAL_DESKTOP',
  capabilityUnknown: 'JAR_BUILD_CAPABILITY_UNKNOWN',
  localFailed: 'JAR_BUILD_LOCAL_FAILED',
  jobInvalid: 'JAR_BUILD_JOB_INVALID',
  jobTimeout: 'JAR_BUILD_JOB_TIMEOUT',
  jobFailed: 'JAR_BUILD_JOB_FAILED',
  unsupportedEnv: 'JAR_BUILD_UNSUPPORTED_ENV',
  queueFull: 'JAR_BUILD_QUEUE_FULL',
  externalUnavailable: 'JAR_BUILD_EXTERNAL_UNAVAILABLE',
  prevalidationFailed: 'JAR_BUILD_PREVALIDATION_FAILED',
  mappingMismatch: 'JAR_BUILD_MAPPING_MISMATCH',
  timeout: 'JAR_BUILD_TIMEOUT',
  javaMissing: 'JAR_BUILD_JAVA_MISSING',
  gradleNotFound: 'JAR_BUILD_GRADLE_NOT_FOUND',
  gradleFailed: 'JAR_BUILD_GRADLE_FAILED',
} as const;

export const BUILD_POLL_INTERVAL_MS = 2_500;
export const REMOTE_JOB_DEADLINE_MS = 900_000;
export const EXPECTED_COMPILE_SECONDS = 360;
export const PACKAGING_ALLOWANCE_SECONDS = 18;
export const SECONDS_PER_QUEUED_JOB = 70;

export interface JarBuildErrorOptions {
  code?: string;
  canFallbackToZip?: boolean;
  details?: string;
  mainCause?: string;
  logPath?: string;
}

export class JarBuildUnavailableError extends Error {
  readonly code: string;
  readonly canFallbackToZip: boolean;
  readonly details?: string;
  readonly mainCause?: string;
  readonly logPath?: string;

  constructor(message: string, options: JarBuildErrorOptions = {}) {
    super(message);
    this.name = 'JarBuildUnavailableError';
    this.code = options.code || JAR_BUILD_CODES.error;
    this.canFallbackToZip = options.canFallbackToZip ?? false;
    if (options.details) this.details = options.details;
    if (options.mainCause) this.mainCause = options.mainCause;
    if (options.logPath) this.logPath = options.logPath;
  }
}

export interface BuildCapability {
  supported: boolean;
  code: string;
  reason: string;
}

export function buildPhaseLabel(phase: string | null | undefined): string {
  switch (phase) {
    case 'queue':
      return 'Fila';
    case 'compiling':
      return 'Compilando';
    case 'packaging':
      return 'Empacotando';
    case 'completed':
      return 'Concluído';
    default:
      return 'Compilando';
  }
}

export function normalizeProgressUpdate(update: JarBuildProgressUpdate): JarBuildProgressUpdate {
  const percent = Number(update.progressPercent);
  const eta = update.etaSeconds === null || update.etaSeconds === undefined ? NaN : Number(update.etaSeconds);
  return {
    ...update,
    progressPercent: Number.isNaN(percent) ? 0 : Math.min(100, Math.max(0, Math.round(percent))),
    etaSeconds: Number.isNaN(eta) ? null : eta < 0 ? 0 : Math.round(eta),
  };
}

/** Wraps a progress callback so that it sees each normalised update once, repeats dropped. */
export function dedupedProgress(
  onProgress?: (update: JarBuildProgressUpdate) => void,
): (update: JarBuildProgressUpdate) => void {
  let last: JarBuildProgressUpdate | null = null;
  return (raw) => {
    const update = normalizeProgressUpdate(raw);
    if (
      last &&
      last.stage === update.stage &&
      last.message === update.message &&
      last.jobId === update.jobId &&
      last.queuePending === update.queuePending &&
      last.progressPercent === update.progressPercent &&
      last.etaSeconds === update.etaSeconds
    ) {
      return;
    }
    last = update;
    onProgress?.(update);
  };
}

/** One native build progress event as the page's update. */
export function mapDesktopProgressEvent(event: Partial<DesktopBuildProgressEvent>): JarBuildProgressUpdate {
  const raw = typeof event?.phase === 'string' && event.phase ? event.phase : 'compiling';
  const stage: JarBuildStage =
    raw === 'completed' ? 'completed' : raw === 'packaging' ? 'downloading' : raw === 'queue' ? 'queued' : 'running';
  const phase: JarBuildPhase = raw === 'completed' || raw === 'packaging' || raw === 'queue' ? raw : 'compiling';
  const percent =
    typeof event?.progressPercent === 'number' && Number.isFinite(event.progressPercent) ? event.progressPercent : 0;
  const update: JarBuildProgressUpdate = {
    stage,
    phase,
    message: typeof event?.message === 'string' && event.message ? event.message : 'Compilando localmente...',
    progressPercent: percent,
    etaSeconds: typeof event?.etaSeconds === 'number' ? event.etaSeconds : null,
    queuePending: typeof event?.queuePending === 'number' ? event.queuePending : 0,
    javaInUse: event?.javaInUse ?? null,
  };
  if (typeof event?.jobId === 'string' && event.jobId) update.jobId = event.jobId;
  return update;
}

export function defaultJarFileName(mod: Partial<GeneratedModPayload> | null | undefined, version: string): string {
  const base = (mod?.modid && String(mod.modid)) || (mod?.name && String(mod.name)) || 'mod';
  return `${base}-${version}.jar`;
}

/** The file name of a Content-Disposition header: `filename*=UTF-8''…` first, then `filename=`. */
export function fileNameFromContentDisposition(header: string | null | undefined): string | null {
  if (!header) return null;
  const extended = /filename\*\s*=\s*UTF-8''([^;]*)/i.exec(header);
  if (extended) {
    const value = extended[1].trim();
    try {
      const decoded = decodeURIComponent(value);
      if (decoded) return decoded;
    } catch {
      if (value) return value;
    }
  }
  const quoted = /(?:^|;)\s*filename\s*=\s*"([^"]*)"/i.exec(header);
  if (quoted && quoted[1]) return quoted[1];
  const plain = /(?:^|;)\s*filename\s*=\s*([^;"]+)/i.exec(header);
  if (plain && plain[1].trim()) return plain[1].trim();
  return null;
}

export interface BuildErrorBody {
  message: string;
  code: string;
  canFallbackToZip: boolean;
}

export async function readBuildErrorBody(response: Response, fallbackMessage: string): Promise<BuildErrorBody> {
  const result: BuildErrorBody = { message: fallbackMessage, code: JAR_BUILD_CODES.error, canFallbackToZip: false };
  let body: unknown;
  try {
    body = JSON.parse(await response.text());
  } catch {
    return result;
  }
  if (!body || typeof body !== 'object') return result;
  const record = body as Record<string, unknown>;
  result.message = typeof record.error === 'string' && record.error ? record.error : fallbackMessage;
  result.code = typeof record.code === 'string' && record.code ? record.code : JAR_BUILD_CODES.error;
  result.canFallbackToZip = record.fallback === 'download_zip';
  if (Array.isArray(record.issues) && record.issues.length > 0) {
    const issues = record.issues.slice(0, 4).map((issue) => {
      const entry = (issue ?? {}) as Record<string, unknown>;
      const message = typeof entry.message === 'string' ? entry.message : '';
      return typeof entry.file === 'string' && entry.file ? `${entry.file}: ${message}` : message;
    });
    result.message += ` (${issues.join(' | ')})`;
  }
  return result;
}

export async function fetchBuildCapability(): Promise<BuildCapability> {
  if (typeof desktopBridge()?.buildJar === 'function') {
    return { supported: true, code: JAR_BUILD_CODES.localDesktop, reason: '' };
  }
  const unknown = { supported: true, code: JAR_BUILD_CODES.capabilityUnknown, reason: '' };
  try {
    const response = await apiFetch('/api/build-jar', { cache: 'no-store' });
    if (!response.ok) return unknown;
    const body = (await response.json()) as Record<string, unknown>;
    return {
      supported: Boolean(body?.supported),
      code: typeof body?.code === 'string' && body.code ? body.code : JAR_BUILD_CODES.capabilityUnknown,
      reason: typeof body?.reason === 'string' ? body.reason : '',
    };
  } catch {
    return unknown;
  }
}

export async function fetchRemoteQueueSize(): Promise<number | null> {
  try {
    const response = await apiFetch('/api/build-jar?action=queue', { cache: 'no-store' });
    if (!response.ok) return null;
    const body = (await response.json()) as Record<string, unknown>;
    const value =
      typeof body?.pendingJobs === 'number'
        ? body.pendingJobs
        : typeof body?.pending_jobs === 'number'
          ? body.pending_jobs
          : null;
    if (value === null || Number.isNaN(value)) return null;
    return Math.max(0, Math.floor(value));
  } catch {
    return null;
  }
}

/** Hands the .jar's bytes to the browser as a file download. */
export function offerJarDownload(bytes: Uint8Array, fileName: string): void {
  offerDownload(bytes, fileName, 'application/java-archive');
}

export interface BuildModJarOptions {
  desktopOutputPath?: string | null;
  /** Where the bytes go; the browser download unless a caller needs them. */
  download?: (bytes: Uint8Array, fileName: string) => void;
  /** The remote road's clock and wait; the real ones unless a caller needs others. */
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
}

export interface BuildModJarResult {
  outputPath: string | null;
  fileName: string | null;
  javaInUse: DesktopJavaInstallation | null;
  jobId?: string;
}

const realSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function buildModJar(
  mod: GeneratedModPayload,
  version: string,
  loader: string,
  icon: Blob | null | undefined,
  onProgress?: (update: JarBuildProgressUpdate) => void,
  options: BuildModJarOptions = {},
): Promise<BuildModJarResult> {
  const report = dedupedProgress(onProgress);
  const download = options.download ?? offerJarDownload;
  report({
    stage: 'preparing',
    phase: 'queue',
    message: 'Fila: preparando arquivos do projeto...',
    progressPercent: 4,
    etaSeconds: EXPECTED_COMPILE_SECONDS,
  });
  const prepared = await injectModIcon(mod, icon);
  const bridge = desktopBridge();
  if (typeof bridge?.buildJar === 'function') {
    return buildLocally(bridge, prepared, version, loader, report, download, options.desktopOutputPath);
  }
  return buildRemotely(
    prepared,
    version,
    loader,
    report,
    download,
    options.now ?? Date.now,
    options.sleep ?? realSleep,
  );
}

async function buildLocally(
  bridge: NonNullable<ReturnType<typeof desktopBridge>>,
  mod: GeneratedModPayload,
  version: string,
  loader: string,
  report: (update: JarBuildProgressUpdate) => void,
  download: (bytes: Uint8Array, fileName: string) => void,
  desktopOutputPath: string | null | undefined,
): Promise<BuildModJarResult> {
  let unsubscribe: Unsubscribe | undefined;
  try {
    if (typeof bridge.onBuildProgress === 'function') {
      unsubscribe = bridge.onBuildProgress((event) => report(mapDesktopProgressEvent(event)));
    }
    report({
      stage: 'requesting',
      phase: 'queue',
      message: 'Fila: iniciando build local no desktop...',
      progressPercent: 10,
      etaSeconds: 420,
    });
    const requested = (desktopOutputPath ?? '').trim();
    const payload = requested ? { mod, version, loader, outputPath: requested } : { mod, version, loader };
    const answer: DesktopBuildJarResult | null | undefined = await bridge.buildJar(payload);
    if (!answer?.success || (!answer.jarBase64 && !answer.outputPath)) {
      const record = answer?.error;
      throw new JarBuildUnavailableError(record?.message || 'Falha no build local do desktop.', {
        code: record?.code || JAR_BUILD_CODES.localFailed,
        canFallbackToZip: false,
        details: record?.details || undefined,
        mainCause: record?.mainCause || undefined,
        logPath: record?.logPath || undefined,
      });
    }
    const fileName = answer.fileName || defaultJarFileName(mod, version);
    if (answer.jarBase64 && !requested) download(toUint8Array(answer.jarBase64), fileName);
    const javaInUse = answer.javaInUse ?? null;
    const outputPath = answer.outputPath || null;
    const message = outputPath
      ? `Build local concluído. Arquivo salvo em ${outputPath}` + (javaInUse?.path ? ` (Java: ${javaInUse.path})` : '')
      : 'Build local concluído. Download do .jar iniciado.';
    report({ stage: 'completed', phase: 'completed', message, progressPercent: 100, etaSeconds: 0, javaInUse });
    return { outputPath, fileName, javaInUse };
  } finally {
    unsubscribe?.();
  }
}

async function buildRemotely(
  mod: GeneratedModPayload,
  version: string,
  loader: string,
  report: (update: JarBuildProgressUpdate) => void,
  download: (bytes: Uint8Array, fileName: string) => void,
  now: () => number,
  sleep: (ms: number) => Promise<void>,
): Promise<BuildModJarResult> {
  report({
    stage: 'requesting',
    phase: 'queue',
    message: 'Fila: solicitando build no servidor...',
    progressPercent: 8,
    etaSeconds: 330,
  });
  const response = await apiFetch('/api/build-jar', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ mod, version, loader }),
  });
  const fallbackName = defaultJarFileName(mod, version);

  if (response.status === 202) {
    const body = ((await readJson(response)) ?? {}) as Record<string, unknown>;
    const jobId = typeof body.jobId === 'string' ? body.jobId.trim() : '';
    if (!jobId) {
      throw new JarBuildUnavailableError('Serviço de build retornou job inválido.', {
        code: JAR_BUILD_CODES.jobInvalid,
        canFallbackToZip: true,
      });
    }
    return pollRemoteJob(jobId, fallbackName, report, download, now, sleep);
  }

  if (!response.ok) {
    const body = await readBuildErrorBody(response, `Falha ao compilar o mod (status ${response.status}).`);
    throw new JarBuildUnavailableError(body.message, {
      code: body.code,
      canFallbackToZip: body.code === JAR_BUILD_CODES.unsupportedEnv ? true : body.canFallbackToZip,
    });
  }

  report({
    stage: 'downloading',
    phase: 'packaging',
    message: 'Empacotando artefato e iniciando download...',
    progressPercent: 94,
    etaSeconds: 6,
  });
  const fileName = fileNameFromContentDisposition(response.headers.get('Content-Disposition')) ?? fallbackName;
  download(new Uint8Array(await response.arrayBuffer()), fileName);
  report({
    stage: 'completed',
    phase: 'completed',
    message: 'Download do .jar iniciado.',
    progressPercent: 100,
    etaSeconds: 0,
  });
  return { outputPath: null, fileName, javaInUse: null };
}

async function pollRemoteJob(
  jobId: string,
  fallbackName: string,
  report: (update: JarBuildProgressUpdate) => void,
  download: (bytes: Uint8Array, fileName: string) => void,
  now: () => number,
  sleep: (ms: number) => Promise<void>,
): Promise<BuildModJarResult> {
  const startedAt = now();
  let queueSince = startedAt;
  let runningSince: number | null = null;
  let wasRunning = false;
  const encoded = encodeURIComponent(jobId);
  for (;;) {
    if (now() - startedAt > REMOTE_JOB_DEADLINE_MS) {
      throw new JarBuildUnavailableError('Tempo limite aguardando build remoto. Tente novamente em instantes.', {
        code: JAR_BUILD_CODES.jobTimeout,
        canFallbackToZip: true,
      });
    }
    const statusResponse = await apiFetch(`/api/build-jar?action=status&jobId=${encoded}`, { cache: 'no-store' });
    if (!statusResponse.ok) {
      const body = await readBuildErrorBody(
        statusResponse,
        `Falha ao consultar status do build (status ${statusResponse.status}).`,
      );
      throw new JarBuildUnavailableError(body.message, { code: body.code, canFallbackToZip: body.canFallbackToZip });
    }
    const answer = ((await readJson(statusResponse)) ?? {}) as Record<string, unknown>;
    const status = typeof answer.status === 'string' && answer.status ? answer.status : 'queued';

    if (status === 'queued') {
      if (wasRunning) {
        wasRunning = false;
        runningSince = null;
        queueSince = now();
      }
      const pending = await fetchRemoteQueueSize();
      const ahead = pending === null ? 0 : Math.max(0, pending - 1);
      const waited = Math.floor((now() - queueSince) / 1000);
      report({
        stage: 'queued',
        phase: 'queue',
        message:
          pending === null
            ? 'Fila: aguardando slot de compilação...'
            : `Fila: aguardando slot (${pending} pendente${pending === 1 ? '' : 's'})`,
        progressPercent: Math.min(24, 10 + Math.floor(waited / 12)),
        etaSeconds: ahead * SECONDS_PER_QUEUED_JOB + EXPECTED_COMPILE_SECONDS + PACKAGING_ALLOWANCE_SECONDS,
        jobId,
        ...(pending === null ? {} : { queuePending: pending }),
      });
      await sleep(BUILD_POLL_INTERVAL_MS);
      continue;
    }

    if (status === 'running') {
      if (runningSince === null) runningSince = now();
      wasRunning = true;
      const seconds = Math.floor((now() - runningSince) / 1000);
      report({
        stage: 'running',
        phase: 'compiling',
        message: 'Compilando no servidor...',
        progressPercent: Math.min(
          88,
          30 + Math.floor((Math.min(seconds, EXPECTED_COMPILE_SECONDS) / EXPECTED_COMPILE_SECONDS) * 58),
        ),
        etaSeconds: Math.max(0, EXPECTED_COMPILE_SECONDS - seconds) + PACKAGING_ALLOWANCE_SECONDS,
        jobId,
      });
      await sleep(BUILD_POLL_INTERVAL_MS);
      continue;
    }

    if (status === 'failed') {
      throw new JarBuildUnavailableError(
        typeof answer.error === 'string' && answer.error ? answer.error : 'Build remoto falhou.',
        { code: JAR_BUILD_CODES.jobFailed, canFallbackToZip: true },
      );
    }

    const downloadResponse = await apiFetch(`/api/build-jar?action=download&jobId=${encoded}`, { cache: 'no-store' });
    report({
      stage: 'downloading',
      phase: 'packaging',
      message: 'Empacotando artefato e iniciando download...',
      progressPercent: 94,
      etaSeconds: 6,
      jobId,
    });
    if (!downloadResponse.ok) {
      const body = await readBuildErrorBody(
        downloadResponse,
        `Falha ao baixar .jar gerado (status ${downloadResponse.status}).`,
      );
      throw new JarBuildUnavailableError(body.message, { code: body.code, canFallbackToZip: body.canFallbackToZip });
    }
    const fileName =
      fileNameFromContentDisposition(downloadResponse.headers.get('Content-Disposition')) ??
      (typeof answer.fileName === 'string' && answer.fileName ? answer.fileName : fallbackName);
    download(new Uint8Array(await downloadResponse.arrayBuffer()), fileName);
    report({
      stage: 'completed',
      phase: 'completed',
      message: 'Download do .jar iniciado.',
      progressPercent: 100,
      etaSeconds: 0,
      jobId,
    });
    return { outputPath: null, fileName, javaInUse: null, jobId };
  }
}
