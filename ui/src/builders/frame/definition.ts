// What a builder is to the frame that runs it: its looks, its record and defaults, its steps as components,
// the shared first step's fields (name, description, category) and its output (preview, summary, buttons).
import type { ComponentType, ReactNode } from 'react';
import type { CardOption } from '../../ui/Choices';
import type { SummaryRow } from '../../ui/SummaryList';
import type { BuilderModItem, BuilderOutputKind, JavaPreview, PreviewProject } from '../types';
import type { WizardProps, WizardStep } from '../wizard/Wizard';

/** The workspace a builder works in, as its steps, its preview and its summary read it. */
export interface BuilderContext {
  loader: string;
  version: string;
  modItems: readonly BuilderModItem[];
  modId: string;
  project: PreviewProject;
  javaPreview?: JavaPreview;
}

export type RecordPatch<Config> = Partial<Config> | ((current: Config) => Partial<Config>);

/** What each step's component receives: the record, its two writers, the step's mover and the workspace. */
export interface StepProps<Config> {
  record: Config;
  /** Lays fields over the record. */
  merge(patch: RecordPatch<Config>): void;
  /** Replaces the record by a function of it. */
  change(change: (current: Config) => Config): void;
  /** The current step, 1-based, and the mover to another. */
  step: number;
  setStep(step: number): void;
  context: BuilderContext;
}

export interface BuilderStep<Config> extends WizardStep {
  /** The step's own controls; on the first step they follow the shared fields, on the last the output's. */
  Body?: ComponentType<StepProps<Config>>;
  /** The body stands alone, without the step's container (a component that brings its own). */
  bare?: boolean;
}

/** A choice among cards laid over the record (the item's category, the tool's type). */
export interface CategoryChoice<Config> {
  label: string;
  /** The group's label stands written above the cards. */
  caption?: boolean;
  options: readonly CardOption<string>[];
  value(record: Config): string;
  choose(record: Config, value: string): Config;
}

/** The shared first step: the name (and the id made from it), a description, a category. */
export interface BasicsFields<Config> {
  nameLabel: string;
  namePlaceholder: string;
  /** The id is said in the name's hint; else `nameNote` says it under the field. */
  idInHint?: boolean;
  nameNote?(record: Config): ReactNode;
  /** How a name changes the record; the name and the id made from it by default. */
  rename?(record: Config, name: string): Config;
  description?: { label: string; placeholder: string; multiline: boolean };
  category?: CategoryChoice<Config>;
  /** The category stands before the name. */
  categoryFirst?: boolean;
}

/** The summary the last step shows. */
export interface SummarySpec<Config> {
  title: string;
  rows(record: Config, context: BuilderContext): readonly SummaryRow[];
  className: string;
  listClassName: string;
  rowClassName?: string;
  testId?: string;
}

/**
 * Where a builder's two output buttons stand: in the wizard's footer on the last step, or at the end of the
 * last step (after the summary and the preview), with the extra wishes the AI road adds to the description.
 */
export type OutputButtonsPlace =
  | { place: 'footer' }
  | {
      place: 'step';
      manualLabel: string;
      className?: string;
      extraWishes?: { label: string; placeholder: string };
    };

export interface BuilderOutput<Config> {
  kind: BuilderOutputKind;
  buttons: OutputButtonsPlace;
  /** The outputs are disabled (a name missing, a model that does not parse). */
  blocked(record: Config): boolean;
  preview(record: Config, context: BuilderContext): string;
  previewTitle?: string;
  previewPlaceholder?: string;
  summary: SummarySpec<Config>;
}

export interface BuilderDefinition<Config extends object> {
  icon: ReactNode;
  /** The wizard's title. */
  title: string;
  testId: string;
  defaults(version: string): Config;
  /** Corrects the record for the game version (a choice the version refuses); null when nothing changes. */
  correct?(record: Config, version: string): Config | null;
  steps: readonly BuilderStep<Config>[];
  /** The step's container. */
  stepClassName: string;
  basics: BasicsFields<Config>;
  canForward(record: Config, step: number): boolean;
  output: BuilderOutput<Config>;
  wizard?: Pick<WizardProps, 'backLabel' | 'forwardLabel' | 'forwardOnLastStep' | 'cancelLabel'>;
}
