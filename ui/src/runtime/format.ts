// Formatting and hint rules of the build and Java panel.
import type { DesktopJavaStatusKind } from '../bridge/records';
import { normalizeError } from '../lib/errors';

const BYTE_UNITS = ['B', 'KB', 'MB', 'GB'] as const;

export function formatBytes(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes) || bytes <= 0) return '0 B';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < BYTE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return unit === 0 ? `${Math.round(value)} B` : `${value.toFixed(1)} ${BYTE_UNITS[unit]}`;
}

export type StatusColour = 'green' | 'amber' | 'red';

export function javaStatusColour(status: DesktopJavaStatusKind | string | null | undefined): StatusColour {
  if (status === 'ready') return 'green';
  if (status === 'invalid') return 'amber';
  return 'red';
}

export function javaFailureHints(error: unknown): string[] {
  const normalized = normalizeError(error);
  const text = [normalized.message, normalized.details, normalized.hint, normalized.code]
    .filter((part) => part)
    .join(' ')
    .toLowerCase();
  const hints: string[] = [];
  const add = (...items: string[]) => {
    for (const item of items) if (!hints.includes(item)) hints.push(item);
  };
  if (text.includes('checksum')) {
    add(
      'Tente baixar novamente o Java 21 oficial.',
      'Se persistir, verifique conexão/proxy/firewall e tente outra rede.',
    );
  }
  if (text.includes('host de download não permitido')) {
    add('Não use URL custom de Java. Use apenas o botão `Baixar Java 21` do app.');
  }
  if (text.includes('assinatura digital inválida') || text.includes('authenticode')) {
    add(
      'Baixe novamente pelo fluxo oficial do app.',
      'Ou selecione manualmente uma instalação Temurin/Adoptium 21 x64 assinada.',
    );
  }
  if (text.includes('versão') || text.includes('major') || text.includes('arquitetura')) {
    add('Selecione um Java 21 x64 válido.', 'Se não tiver, clique em `Baixar Java 21`.');
  }
  if (hints.length === 0) {
    add('Tente novamente o download do Java 21.', 'Ou selecione manualmente a pasta de um Java 21 x64 já instalado.');
  }
  return hints;
}
