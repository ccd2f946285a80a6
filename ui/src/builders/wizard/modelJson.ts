// The rule of the model JSON switch: while it is on, the text must parse before anything is generated.

export type ModelCheck = { valid: true; message: string } | { valid: false; message: string } | null;

/** The live check of the model JSON text while the switch is on; null with the switch off. */
export function checkModelJson(use3DModel: boolean, text: string, subject: string): ModelCheck {
  if (!use3DModel) return null;
  const trimmed = text.trim();
  if (!trimmed) return { valid: false, message: `Envie ou cole um model JSON 3D ${subject}.` };
  try {
    JSON.parse(trimmed);
    return { valid: true, message: 'Model JSON válido. O arquivo será gerado automaticamente.' };
  } catch {
    return { valid: false, message: 'Model JSON inválido. Corrija antes de gerar para evitar erro no build.' };
  }
}

/** Whether the outputs must stay disabled: the model check is on and fails. */
export function modelBlocksOutput(use3DModel: boolean, text: string): boolean {
  const check = checkModelJson(use3DModel, text, '');
  return check !== null && !check.valid;
}
