import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';
import type { DesktopBuildProgressEvent, GeneratedModPayload } from '../bridge/records';
import {
  buildModJar,
  dedupedProgress,
  fetchBuildCapability,
  fetchRemoteQueueSize,
  fileNameFromContentDisposition,
  JarBuildUnavailableError,
  mapDesktopProgressEvent,
  readBuildErrorBody,
  type JarBuildProgressUpdate,
} from './buildClient';

const mod: GeneratedModPayload = { name: 'Ruby Mod', modid: 'ruby', description: '', files: [] };

afterEach(() => {
  clearDesktopGlobals();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('native progress events', () => {
  it.each([
    [{ phase: 'queue', message: 'Na fila', progressPercent: 5 }, 'queued', 'queue', 'Na fila', 5],
    [
      { phase: 'compiling', message: '', progressPercent: Number.NaN },
      'running',
      'compiling',
      'Compilando localmente...',
      0,
    ],
    [
      { phase: 'packaging', message: 'Empacotando', progressPercent: 90 },
      'downloading',
      'packaging',
      'Empacotando',
      90,
    ],
    [{ phase: 'completed', message: 'Pronto', progressPercent: 100 }, 'completed', 'completed', 'Pronto', 100],
    [{ phase: 'gradle', message: 'x', progressPercent: 40 }, 'running', 'compiling', 'x', 40],
    [{ message: 'sem fase', progressPercent: 20 }, 'running', 'compiling', 'sem fase', 20],
  ])('%j → %s / %s', (event, stage, phase, message, percent) => {
    const update = mapDesktopProgressEvent(event as Partial<DesktopBuildProgressEvent>);
    expect(update).toMatchObject({
      stage,
      phase,
      message,
      progressPercent: percent,
      etaSeconds: null,
      queuePending: 0,
    });
  });

  it('normalises percent and ETA and drops an update equal to the previous one', () => {
    const seen: JarBuildProgressUpdate[] = [];
    const report = dedupedProgress((u) => seen.push(u));
    const base = { stage: 'running', phase: 'compiling', message: 'a' } as const;
    report({ ...base, progressPercent: 140.4, etaSeconds: -3 });
    report({ ...base, progressPercent: 100, etaSeconds: 0 });
    report({ ...base, progressPercent: 41.6, etaSeconds: 12.4 });
    report({ ...base, progressPercent: 42, etaSeconds: 12 });
    report({ ...base, progressPercent: 42, etaSeconds: 12, jobId: 'j' });
    expect(seen.map((u) => [u.progressPercent, u.etaSeconds, u.jobId])).toEqual([
      [100, 0, undefined],
      [42, 12, undefined],
      [42, 12, 'j'],
    ]);
  });
});

describe('desktop road', () => {
  function desktop(answer: () => Promise<unknown>) {
    let emit: (event: unknown) => void = () => undefined;
    const unsubscribe = vi.fn();
    const bridge = {
      buildJar: vi.fn(async () => {
        emit({ phase: 'queue', message: 'Aguardando slot', progressPercent: 12, queuePending: 2, jobId: 'job-1' });
        emit({ phase: 'queue', message: 'Aguardando slot', progressPercent: 12, queuePending: 2, jobId: 'job-1' });
        emit({ phase: 'compiling', message: 'Compilando', progressPercent: 50, etaSeconds: 30, jobId: 'job-1' });
        return answer();
      }),
      onBuildProgress: vi.fn((cb: (e: unknown) => void) => {
        emit = cb;
        return unsubscribe;
      }),
    };
    installTestBridge(bridge);
    return { bridge, unsubscribe };
  }

  it('reports progress in order, passes the trimmed output path and releases the subscription', async () => {
    const java = { source: 'managed', version: '21.0.5', arch: 'x64', path: '/j/bin/java' };
    const { bridge, unsubscribe } = desktop(async () => ({
      success: true,
      outputPath: '/out/ruby.jar',
      javaInUse: java,
    }));
    const seen: JarBuildProgressUpdate[] = [];
    const download = vi.fn();
    const result = await buildModJar(mod, '1.21.1', 'fabric', null, (u) => seen.push(u), {
      desktopOutputPath: '  /out/ruby.jar ',
      download,
    });
    expect(bridge.buildJar).toHaveBeenCalledWith({
      mod,
      version: '1.21.1',
      loader: 'fabric',
      outputPath: '/out/ruby.jar',
    });
    expect(seen.map((u) => [u.stage, u.progressPercent])).toEqual([
      ['preparing', 4],
      ['requesting', 10],
      ['queued', 12],
      ['running', 50],
      ['completed', 100],
    ]);
    expect(seen.at(-1)?.message).toBe('Build local concluído. Arquivo salvo em /out/ruby.jar (Java: /j/bin/java)');
    expect(result.outputPath).toBe('/out/ruby.jar');
    expect(download).not.toHaveBeenCalled();
    expect(unsubscribe).toHaveBeenCalledTimes(1);
  });

  it('offers the Base64 .jar as a download when no path was asked for', async () => {
    desktop(async () => ({ success: true, jarBase64: 'UEsDBA==' }));
    const download = vi.fn();
    const seen: JarBuildProgressUpdate[] = [];
    await buildModJar(mod, '1.21.1', 'fabric', null, (u) => seen.push(u), { download });
    expect(download).toHaveBeenCalledWith(new Uint8Array([0x50, 0x4b, 0x03, 0x04]), 'ruby-1.21.1.jar');
    expect(seen.at(-1)?.message).toBe('Build local concluído. Download do .jar iniciado.');
  });

  it.each([
    [{ success: true }, 'Falha no build local do desktop.', 'JAR_BUILD_LOCAL_FAILED'],
    [
      {
        success: false,
        error: {
          code: 'JAR_BUILD_GRADLE_FAILED',
          message: 'Gradle falhou',
          details: 'd',
          mainCause: 'cannot find symbol',
          logPath: '/l/b.log',
        },
      },
      'Gradle falhou',
      'JAR_BUILD_GRADLE_FAILED',
    ],
  ])('a failed answer %j throws its record and still unsubscribes', async (answer, message, code) => {
    const { unsubscribe } = desktop(async () => answer);
    const failure = await buildModJar(mod, '1.21.1', 'fabric', null).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(JarBuildUnavailableError);
    expect(failure).toMatchObject({ message, code, canFallbackToZip: false });
    expect(unsubscribe).toHaveBeenCalledTimes(1);
  });

  it('a rejected command still releases the subscription', async () => {
    const { unsubscribe } = desktop(() => Promise.reject('Outro build em andamento.'));
    await expect(buildModJar(mod, '1.21.1', 'fabric', null)).rejects.toBe('Outro build em andamento.');
    expect(unsubscribe).toHaveBeenCalledTimes(1);
  });
});

describe('Content-Disposition', () => {
  it.each([
    ["attachment; filename*=UTF-8''ruby%20mod-1.21.1.jar", 'ruby mod-1.21.1.jar'],
    ['attachment; FILENAME*=utf-8\'\'a%C3%A7o.jar; filename="x.jar"', 'aço.jar'],
    ['attachment; filename="ruby.jar"', 'ruby.jar'],
    ['attachment; filename=ruby.jar; size=3', 'ruby.jar'],
    ['attachment', null],
    [null, null],
  ])('%j → %j', (header, name) => {
    expect(fileNameFromContentDisposition(header)).toBe(name);
  });
});

describe('readBuildErrorBody', () => {
  it('keeps the first four issues, reads the code and the zip fallback', async () => {
    const issues = [1, 2, 3, 4, 5].map((n) => ({ file: `f${n}.json`, message: `erro ${n}` }));
    issues[1] = { message: 'sem arquivo' } as (typeof issues)[number];
    const response = new Response(
      JSON.stringify({
        error: 'Pré-validação falhou',
        code: 'JAR_BUILD_PREVALIDATION_FAILED',
        fallback: 'download_zip',
        issues,
      }),
      { status: 422 },
    );
    expect(await readBuildErrorBody(response, 'fallback')).toEqual({
      message: 'Pré-validação falhou (f1.json: erro 1 | sem arquivo | f3.json: erro 3 | f4.json: erro 4)',
      code: 'JAR_BUILD_PREVALIDATION_FAILED',
      canFallbackToZip: true,
    });
  });

  it.each([
    ['<html>bad gateway</html>', { message: 'padrão', code: 'JAR_BUILD_ERROR', canFallbackToZip: false }],
    ['{"fallback":"zip"}', { message: 'padrão', code: 'JAR_BUILD_ERROR', canFallbackToZip: false }],
  ])('%s keeps the defaults', async (body, expected) => {
    expect(await readBuildErrorBody(new Response(body, { status: 500 }), 'padrão')).toEqual(expected);
  });
});

describe('remote road', () => {
  type Route = (url: string, init?: RequestInit) => Response | Promise<Response>;
  let route: Route;
  const requests: string[] = [];

  beforeEach(() => {
    requests.length = 0;
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init?: RequestInit) => {
        requests.push(`${init?.method ?? 'GET'} ${url}`);
        return route(url, init);
      }),
    );
  });

  const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

  it('polls a queued job, then a running one, and downloads the result by its Content-Disposition name', async () => {
    vi.useFakeTimers();
    let status = 'queued';
    route = (url) => {
      if (url.endsWith('/api/build-jar')) return json({ jobId: ' job-12345678-x ' }, 202);
      if (url.includes('action=queue')) return json({ pending_jobs: 3 });
      if (url.includes('action=status')) return json({ status, fileName: 'status-name.jar' });
      return new Response(new Uint8Array([1, 2]), {
        headers: { 'Content-Disposition': "attachment; filename*=UTF-8''ruby%2Bfinal.jar" },
      });
    };
    const seen: JarBuildProgressUpdate[] = [];
    const download = vi.fn();
    const running = buildModJar(mod, '1.21.1', 'fabric', null, (u) => seen.push(u), { download });

    await vi.advanceTimersByTimeAsync(30_000);
    const queued = seen.filter((u) => u.stage === 'queued').at(-1);
    expect(queued).toMatchObject({
      phase: 'queue',
      progressPercent: 12,
      etaSeconds: 518,
      message: 'Fila: aguardando slot (3 pendentes)',
      jobId: 'job-12345678-x',
      queuePending: 3,
    });

    status = 'running';
    await vi.advanceTimersByTimeAsync(2_500);
    await vi.advanceTimersByTimeAsync(300_000);
    const compiling = seen.filter((u) => u.stage === 'running').at(-1);
    expect(compiling).toMatchObject({
      phase: 'compiling',
      progressPercent: 78,
      etaSeconds: 78,
      message: 'Compilando no servidor...',
    });

    status = 'done';
    await vi.advanceTimersByTimeAsync(2_500);
    await running;
    expect(download).toHaveBeenCalledWith(new Uint8Array([1, 2]), 'ruby+final.jar');
    expect(seen.at(-1)).toMatchObject({
      stage: 'completed',
      progressPercent: 100,
      message: 'Download do .jar iniciado.',
    });
    expect(requests[0]).toBe('POST /api/build-jar');
    expect(requests).toContain('GET /api/build-jar?action=download&jobId=job-12345678-x');
  });

  it('starts the queue wait again when a running job goes back to the queue', async () => {
    vi.useFakeTimers();
    const answers = ['running', ...Array(20).fill('running'), 'queued'];
    route = (url) => {
      if (url.endsWith('/api/build-jar')) return json({ jobId: 'j' }, 202);
      if (url.includes('action=queue')) return json({ pendingJobs: 1 });
      return json({ status: answers.shift() ?? 'failed', error: answers.length ? undefined : 'Sem memória' });
    };
    const seen: JarBuildProgressUpdate[] = [];
    const running = buildModJar(mod, '1.21.1', 'fabric', null, (u) => seen.push(u)).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(2_500 * 23);
    const failure = await running;
    const requeued = seen.filter((u) => u.stage === 'queued');
    expect(requeued[0]).toMatchObject({
      progressPercent: 10,
      message: 'Fila: aguardando slot (1 pendente)',
      etaSeconds: 378,
    });
    expect(failure).toMatchObject({ message: 'Sem memória', code: 'JAR_BUILD_JOB_FAILED', canFallbackToZip: true });
  });

  it('gives up after 900,000 ms with the job timeout', async () => {
    vi.useFakeTimers();
    route = (url) => (url.endsWith('/api/build-jar') ? json({ jobId: 'j' }, 202) : json({ status: 'running' }));
    const running = buildModJar(mod, '1.21.1', 'fabric', null).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(905_000);
    expect(await running).toMatchObject({ code: 'JAR_BUILD_JOB_TIMEOUT', canFallbackToZip: true });
  });

  it.each([
    [json({}, 202), 'Serviço de build retornou job inválido.', 'JAR_BUILD_JOB_INVALID', true],
    [
      json({ error: 'Sem ambiente', code: 'JAR_BUILD_UNSUPPORTED_ENV' }, 503),
      'Sem ambiente',
      'JAR_BUILD_UNSUPPORTED_ENV',
      true,
    ],
    [json({ error: 'Cheia', code: 'JAR_BUILD_QUEUE_FULL' }, 429), 'Cheia', 'JAR_BUILD_QUEUE_FULL', false],
    [new Response('oops', { status: 500 }), 'Falha ao compilar o mod (status 500).', 'JAR_BUILD_ERROR', false],
  ])('a refused request %#', async (response, message, code, fallback) => {
    route = () => response;
    await expect(buildModJar(mod, '1.21.1', 'fabric', null)).rejects.toMatchObject({
      message,
      code,
      canFallbackToZip: fallback,
    });
  });

  it('reads the capability and the queue size, with the unknown forms', async () => {
    route = () => json({ supported: false, code: 'JAR_BUILD_UNSUPPORTED_ENV', reason: 'manutenção' });
    expect(await fetchBuildCapability()).toEqual({
      supported: false,
      code: 'JAR_BUILD_UNSUPPORTED_ENV',
      reason: 'manutenção',
    });
    route = () => new Response('', { status: 500 });
    expect(await fetchBuildCapability()).toEqual({ supported: true, code: 'JAR_BUILD_CAPABILITY_UNKNOWN', reason: '' });
    for (const [body, size] of [
      [{ pendingJobs: 2.9 }, 2],
      [{ pending_jobs: -4 }, 0],
      [{ pendingJobs: 'x' }, null],
    ] as const) {
      route = () => json(body);
      expect(await fetchRemoteQueueSize()).toBe(size);
    }
    installTestBridge({ buildJar: vi.fn() });
    expect(await fetchBuildCapability()).toEqual({ supported: true, code: 'JAR_BUILD_LOCAL_DESKTOP', reason: '' });
  });
});
