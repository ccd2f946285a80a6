// Two accounts on one computer, in the real window, against the loopback stand-in of the maker's service and its
// AI gateway: the reference knowledge one account gave the AI for a project and its last prompt stay that
// account's. The next account that opens the project gets neither, in the form or in its AI request, whether the
// first signed out or the second signed in over it with the project open; the first finds both again.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import {
  click,
  clickButton,
  createProject,
  generationIdle,
  openRecentProject,
  shown,
  signIn,
  toasts,
  typeInto,
} from './lib/page.mjs';
import { startProgram, waitFor } from './lib/program.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';

const ANA = ['ana@example.com', 'segredo-contas-1'];
const BIA = ['bia@example.com', 'segredo-contas-2'];
const KNOWLEDGE = 'public class ConhecimentoDaAna { /* padrão da Ana */ }';
const ANA_PROMPT = 'Adicione o gradlew ao projeto';
const BIA_PROMPT = 'Faça o bloco de rubi';

const promptField = (program) =>
  program.session.executeSync('return document.querySelector("[data-testid=gen-prompt]").value');

/** Sets the reference knowledge through the "Base de Conhecimento" dialog of the Learn tab. */
async function giveKnowledge(program, text) {
  await click(program, '[data-testid=tab-learn]');
  await clickButton(program, 'Base de Conhecimento', '[data-testid=learn-tab]');
  await shown(program, '[data-testid=reference-dialog]');
  await typeInto(program, 'reference-text', text);
  await click(program, '[data-testid=reference-submit]');
  await waitFor('the knowledge toast', async () => (await toasts(program)).includes('Base de conhecimento atualizada.'));
  await click(program, '[data-testid=tab-project]');
}

/** Asks for an edit with `prompt` (the form's text as it stands when none is given) and answers the gateway's
 * request that it sends. */
async function requestEdit(program, gateway, prompt) {
  const before = gateway.requests.filter((entry) => entry.action === 'generateContent').length;
  gateway.enqueue('generateContent', cannedAnswers.fabricMod('Ruby Mod'));
  if (prompt !== undefined) await typeInto(program, 'gen-prompt', prompt);
  await click(program, '[data-testid=gen-submit]');
  const requests = await waitFor('the generation request', () => {
    const sent = gateway.requests.filter((entry) => entry.action === 'generateContent');
    return sent.length > before ? sent : null;
  });
  await generationIdle(program);
  return JSON.parse(requests.at(-1).rawBody).prompt;
}

test('the knowledge and the last prompt of a project stay with the account', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(...ANA);
  service.addUser(...BIA);
  const program = await startProgram(t, { env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` } });

  await signIn(program, ...ANA);
  const project = await createProject(program);
  await openRecentProject(program, project.projectPath);
  await shown(program, '[data-testid=file-tree]');
  await giveKnowledge(program, KNOWLEDGE);
  const anaRequest = await requestEdit(program, gateway, ANA_PROMPT);
  assert.ok(anaRequest.includes(KNOWLEDGE), 'her knowledge is in her own request');
  assert.equal(await promptField(program), ANA_PROMPT);
  // The folder keeps the last prompt too, whoever opens it.
  const manifestPath = path.join(project.projectPath, '.velkor', 'project.json');
  await waitFor('the prompt in the manifest', async () => JSON.parse(await readFile(manifestPath, 'utf8')).prompt === ANA_PROMPT);

  // Another account after a sign-out: neither the prompt in the form nor the knowledge in its request.
  await click(program, '[data-testid=session-sign-out]');
  await signIn(program, ...BIA);
  await openRecentProject(program, project.projectPath);
  await shown(program, '[data-testid=file-tree]');
  assert.equal(await promptField(program), '', "the other account's prompt stays out of the form");
  const biaRequest = await requestEdit(program, gateway, BIA_PROMPT);
  assert.ok(biaRequest.includes(`User Request for Changes: "${BIA_PROMPT}"`), biaRequest.slice(0, 400));
  assert.ok(!biaRequest.includes(ANA_PROMPT), "the other account's prompt is not in the request");
  assert.ok(!biaRequest.includes('ConhecimentoDaAna'), "the other account's knowledge is not in the request");

  // The first account signs in over the second with the project still open: its own prompt and knowledge come
  // back, and none of the second's goes with them.
  await click(program, '[data-testid=session-account-button]');
  await signIn(program, ...ANA);
  await click(program, '[data-testid=home-continue]');
  await shown(program, '[data-testid=file-tree]');
  assert.equal(await promptField(program), ANA_PROMPT);
  const backRequest = await requestEdit(program, gateway);
  assert.ok(backRequest.includes(KNOWLEDGE), 'her knowledge is hers again');
  assert.ok(!backRequest.includes(BIA_PROMPT));
});
