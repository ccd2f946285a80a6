import { describe, expect, it, vi } from 'vitest';
import { applyDoctorResult, copyMainCause } from './buildResults';

describe('build dialog results', () => {
  it.each([
    [{ applied: 2, skipped: 1 }, 'success: Riziz Arudez aplicou 2 correção(ões).'],
    [{ applied: 0, skipped: 3 }, 'info: Riziz Arudez aplicou 0 correção(ões).'],
  ])('doctor %j', (counts, toast) => {
    const seen: string[] = [];
    const mod = { name: 'R', modid: 'r', description: '', files: [] };
    const target = {
      replaceMod: vi.fn(),
      closeDoctor: vi.fn(),
      appendActivity: (t: string) => seen.push(t),
      pushToast: (t: string, k = 'info') => seen.push(`${k}: ${t}`),
    };
    applyDoctorResult(target, mod, counts);
    expect(target.replaceMod).toHaveBeenCalledWith(mod);
    expect(target.closeDoctor).toHaveBeenCalled();
    expect(seen).toEqual([
      `🩺 Riziz Arudez aplicou ${counts.applied} correção(ões). Ignoradas: ${counts.skipped}.`,
      toast,
    ]);
  });

  it('copies a main cause, and says so only when the copy worked', async () => {
    const toasts: string[] = [];
    const shell = { pushToast: (t: string, k = 'info') => void toasts.push(`${k}: ${t}`) };
    await copyMainCause(shell, 'cannot find symbol', { writeText: async () => undefined });
    await copyMainCause(shell, 'x', { writeText: () => Promise.reject(new Error('denied')) });
    await copyMainCause(shell, '', { writeText: async () => undefined });
    expect(toasts).toEqual([
      'success: Causa principal copiada.',
      'error: Não foi possível copiar a causa principal.',
      'error: Não foi possível copiar a causa principal.',
    ]);
  });
});
