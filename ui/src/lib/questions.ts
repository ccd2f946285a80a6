// The questions a flow asks the person at the page, both awaited: the shell answers them with the web view's
// prompt and a native yes/no box in the program; tests hand scripted answers.

export interface PageQuestions {
  /** A text answer, or null when cancelled. */
  prompt(message: string, defaultValue: string): Promise<string | null>;
  confirm(message: string): Promise<boolean>;
}
