// A Java 21 status as the native side answers it once a valid runtime is selected, for the screens' tests.
import type { DesktopJavaInstallation, DesktopJavaStatus } from '../records';

const selected: DesktopJavaInstallation = {
  source: 'manual',
  path: '/jdk/bin/java',
  javaHome: '/jdk',
  version: '21.0.5',
  major: 21,
  arch: 'x64',
  signature: 'valid',
  valid: true,
};

export const readyJavaStatus: DesktopJavaStatus = {
  status: 'ready',
  message: 'Java 21 pronto.',
  managedRuntimeDir: '/m',
  buildCacheDir: '/c',
  detected: [selected],
  selectedPath: '/jdk',
  inUse: selected,
};
