// The dialog host alone: one dialog on screen, the rest queued in the order they came.
import { describe, expect, it } from 'vitest';
import {
  NO_DIALOG,
  isDialogOpen,
  withDialogOpened,
  withDialogShown,
  withDialogsClosed,
  type DialogHost,
} from './dialogHost';

const host = (current: DialogHost['current'], ...queue: DialogHost['queue'][number][]): DialogHost => ({
  current,
  queue,
});

describe('the dialog host', () => {
  it.each<[string, () => DialogHost, DialogHost]>([
    ['the first dialog shows', () => withDialogOpened(NO_DIALOG, 'telemetry'), host('telemetry')],
    ['a second one waits', () => withDialogOpened(host('telemetry'), 'doctor'), host('telemetry', 'doctor')],
    [
      'a third one waits behind the second',
      () => withDialogOpened(host('telemetry', 'doctor'), 'buildJavaPanel'),
      host('telemetry', 'doctor', 'buildJavaPanel'),
    ],
    [
      'one already waiting keeps its place',
      () => withDialogOpened(host('telemetry', 'doctor', 'buildJavaPanel'), 'doctor'),
      host('telemetry', 'doctor', 'buildJavaPanel'),
    ],
    [
      'closing the open one shows the first waiting',
      () => withDialogsClosed(host('telemetry', 'doctor', 'buildJavaPanel'), ['telemetry']),
      host('doctor', 'buildJavaPanel'),
    ],
    ['closing the last one leaves none', () => withDialogsClosed(host('doctor'), ['doctor']), NO_DIALOG],
    [
      'closing a waiting one takes it out of the queue',
      () => withDialogsClosed(host('telemetry', 'doctor', 'buildJavaPanel'), ['doctor']),
      host('telemetry', 'buildJavaPanel'),
    ],
    [
      'closing several at once shows the first that stays',
      () => withDialogsClosed(host('telemetry', 'doctor', 'buildJavaPanel'), ['telemetry', 'doctor']),
      host('buildJavaPanel'),
    ],
    [
      'a dialog shown on purpose takes the open one’s place',
      () => withDialogShown(host('versions', 'doctor'), 'preview3d'),
      host('preview3d', 'doctor'),
    ],
    [
      'showing a waiting one brings it forward',
      () => withDialogShown(host('versions', 'doctor', 'telemetry'), 'telemetry'),
      host('telemetry', 'doctor'),
    ],
  ])('%s', (_name, change, expected) => {
    expect(change()).toEqual(expected);
  });

  it('answers the same host when nothing changes, so no listener hears of it', () => {
    const open = host('telemetry', 'doctor');
    expect(withDialogOpened(open, 'telemetry')).toBe(open);
    expect(withDialogShown(open, 'telemetry')).toBe(open);
    expect(withDialogsClosed(open, ['feedback'])).toBe(open);
    expect(withDialogsClosed(NO_DIALOG, ['feedback'])).toBe(NO_DIALOG);
  });

  it('says open only of the dialog on screen', () => {
    const open = host('telemetry', 'doctor');
    expect(isDialogOpen(open, 'telemetry')).toBe(true);
    expect(isDialogOpen(open, 'doctor')).toBe(false);
  });
});
