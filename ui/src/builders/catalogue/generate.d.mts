import type { CatalogueRow } from './types';

export const RUNS: string;
export const NAMED: Record<string, string>;
export function nameOf(path: string): string;
export function parseRuns(text?: string): Record<'base' | '1.21.10' | '1.21.11', CatalogueRow[]>;
export function catalogueModuleText(): string;
