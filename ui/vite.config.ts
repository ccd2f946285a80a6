import { chmod, copyFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

/**
 * The Gradle wrapper template, served with the page under /template-gradle/. Its one source is the
 * program's resources/template-gradle, which the native build embeds as well.
 */
function gradleWrapperTemplate(): Plugin {
  const templateRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'resources', 'template-gradle');
  let outDir = 'dist';
  return {
    name: 'velkor-gradle-wrapper-template',
    apply: 'build',
    configResolved(config) {
      outDir = path.resolve(config.root, config.build.outDir);
    },
    async writeBundle() {
      const target = path.join(outDir, 'template-gradle');
      await mkdir(target, { recursive: true });
      const files: Array<[string, number]> = [
        ['gradlew', 0o755],
        ['gradlew.bat', 0o644],
        ['gradle-wrapper.jar', 0o644],
      ];
      for (const [name, mode] of files) {
        const dest = path.join(target, name);
        await copyFile(path.join(templateRoot, name), dest);
        await chmod(dest, mode);
      }
    },
  };
}

export default defineConfig({
  base: './',
  envPrefix: ['VITE_', 'NEXT_PUBLIC_'],
  plugins: [react(), gradleWrapperTemplate()],
  // The page's tests start the loopback stand-ins of the remote services, which live in the checkout's tests/.
  server: {
    fs: { allow: ['.', path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'stand-ins')] },
  },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    sourcemap: false,
    cssCodeSplit: false,
    modulePreload: false,
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
        codeSplitting: false,
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', 'scripts/**/*.test.{ts,mjs}'],
    restoreMocks: true,
    unstubEnvs: true,
    unstubGlobals: true,
    // Rendering tests wait on real timers and loopback servers; a loaded two-core machine needs the margin.
    testTimeout: 30_000,
  },
});
