// GitHub and the built-in help in the real window, against loopback stand-ins of the maker's service and of
// GitHub's REST API (reached through VELKOR_GITHUB_API_BASE / VELKOR_GITHUB_WEB_BASE): an example repository set
// as reference and seen in the next generation's prompt, the generated mod pushed to a new repository (every
// file in the tree, textures as Base64 blobs) with the token kept in the protected entry, the learning guide by
// platform and version, and a sign-out that leaves neither
// the GitHub connection nor the chat to the next account.
import test from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import {
  click,
  clickButton,
  createProject,
  openRecentProject,
  shown,
  signIn,
  textOf,
  toasts,
  typeInto,
} from './lib/page.mjs';
import { resolved, startProgram, waitFor } from './lib/program.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';
import { createGithubStandIn } from '../stand-ins/github/server.mjs';

const EMAIL = 'gil@example.com';
const PASSWORD = 'segredo-gh-1';
const TOKEN = 'ghp_e2etoken0000000000';
const OTHER_EMAIL = 'bia@example.com';
const OTHER_PASSWORD = 'segredo-gh-2';
const RUBY_CLASS = 'src/main/java/com/velkor/rubymod/RubyMod.java';
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const heading = (program) => textOf(program, '[data-testid=guide-content] h1');

async function openTab(program, id) {
  await click(program, `[data-testid=tab-${id}]`);
}

test('reference import, GitHub export and learning guide in the window', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  service.addUser(OTHER_EMAIL, OTHER_PASSWORD);
  const github = createGithubStandIn();
  await github.listen();
  t.after(() => github.close());
  github.addUser(TOKEN, 'gil');
  github.addRepo('FabricMC', 'fabric-example-mod', {
    'build.gradle': "plugins { id 'fabric-loom' version '1.14-SNAPSHOT' }",
    'src/main/java/net/fabricmc/example/ExampleMod.java': 'public class ExampleMod implements ModInitializer {}',
    'src/test/java/ExampleTest.java': 'class ExampleTest {}',
  });

  const program = await startProgram(t, {
    env: {
      VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/`,
      VELKOR_GITHUB_API_BASE: github.url,
      VELKOR_GITHUB_WEB_BASE: `${github.url}/`,
    },
  });
  await signIn(program, EMAIL, PASSWORD);
  const config = resolved(await program.bridge('getRuntimeConfig'), 'getRuntimeConfig');
  assert.equal(config.githubApiBaseUrl, github.url);
  assert.equal(config.githubWebBaseUrl, github.url);

  const project = await createProject(program, { description: 'Rubis' });
  await openRecentProject(program, project.projectPath);
  await shown(program, '[data-testid=file-tree]');

  await t.test('an example repository becomes the reference of the next generation', async () => {
    await openTab(program, 'learn');
    await clickButton(program, 'Base de Conhecimento', '[data-testid=learn-tab]');
    await shown(program, '[data-testid=reference-dialog]');
    await click(program, '[data-testid=reference-example]');
    const text = await waitFor('the extracted text', async () => {
      const value = await program.session.executeSync(
        'return document.querySelector("[data-testid=reference-text]").value',
      );
      return value || null;
    });
    assert.ok(
      text.startsWith(`Conhecimento extraído do repositório GitHub: ${github.url}/FabricMC/fabric-example-mod\n\n`),
    );
    assert.ok(text.includes('// File: src/main/java/net/fabricmc/example/ExampleMod.java\n'));
    assert.ok(!text.includes('ExampleTest'));
    assert.ok(
      github.log.every((entry) => entry.headers.authorization === undefined),
      'the import sends no token',
    );
    await click(program, '[data-testid=reference-submit]');
    await waitFor('the toast', async () => (await toasts(program)).includes('Base de conhecimento atualizada.'));

    await openTab(program, 'project');
    gateway.enqueue('generateContent', cannedAnswers.fabricMod('Ruby Mod'));
    await typeInto(program, 'gen-prompt', 'um mod que adiciona um rubi brilhante');
    await click(program, '[data-testid=gen-submit]');
    await shown(program, `.control-panel__file[data-path="${RUBY_CLASS}"]`, {
      timeoutMs: 30_000,
    });
    const [request] = gateway.requests.filter((entry) => entry.action === 'generateContent');
    assert.ok(request.rawBody.includes('ExampleMod implements ModInitializer'), 'the reference is in the prompt');
  });

  await t.test('the generated mod goes to a new repository in one commit', async () => {
    const paths = await program.session.executeSync(
      'return Array.from(document.querySelectorAll(".control-panel__file[data-path]"), (e) => e.dataset.path)',
    );
    assert.ok(paths.includes(RUBY_CLASS));
    await openTab(program, 'integrations');
    await clickButton(program, 'GitHub', '[data-testid=integrations-tab]');
    await shown(program, '[data-testid=github-step-auth]');
    await typeInto(program, 'github-token', TOKEN);
    await click(program, '[data-testid=github-connect]');
    await shown(program, '[data-testid=github-step-create]');
    assert.match(await textOf(program, '[data-testid=github-login]'), /Conectado como @gil/);
    github.log.length = 0;
    await clickButton(program, 'Criar Repositório e Enviar Código', '[data-testid=github-export]');
    await shown(program, '[data-testid=github-step-push]', {
      timeoutMs: 30_000,
    });
    assert.equal(
      await textOf(program, '[data-testid=github-result]'),
      `Repositório criado e código enviado com sucesso!\n${github.url}/web/gil/ruby-mod`,
    );

    const treeRequest = github.log.find((entry) => entry.method === 'POST' && entry.path.endsWith('/git/trees'));
    const tree = JSON.parse(treeRequest.body).tree;
    assert.deepEqual(
      tree.map((entry) => entry.path).sort(),
      [...paths, 'README.md'].sort(),
      'the tree holds every file of the mod and the README',
    );
    assert.equal(tree.at(-1).path, 'README.md');
    const blobs = github.log.filter((entry) => entry.method === 'POST' && entry.path.endsWith('/git/blobs'));
    assert.equal(blobs.length, tree.length);
    const stored = new Map(github.files('gil', 'ruby-mod').map((file) => [file.path, file.content]));
    const textures = paths.filter((p) => p.endsWith('.png'));
    assert.ok(textures.length > 0, 'the generated mod has a texture');
    for (const texture of textures) {
      assert.ok(stored.get(texture).subarray(0, 8).equals(PNG_SIGNATURE), `${texture} arrives as PNG bytes`);
    }
    const encodings = blobs.map((entry) => JSON.parse(entry.body).encoding);
    assert.equal(encodings.filter((e) => e === 'base64').length, textures.length);
    assert.equal(stored.get(RUBY_CLASS).toString('utf8').includes('class RubyMod'), true);

    // The token sits in the protected entry: the dialog opened again connects by itself.
    await clickButton(program, 'Fechar', '[data-testid=github-step-push]');
    assert.equal(resolved(await program.bridge('auth.secureGetGithubToken'), 'secureGetGithubToken'), TOKEN);
    await clickButton(program, 'GitHub', '[data-testid=integrations-tab]');
    await shown(program, '[data-testid=github-step-create]');
    // A second export of the same mod: the repository exists; the user is told so and sends the code there.
    await clickButton(program, 'Criar Repositório e Enviar Código', '[data-testid=github-export]');
    await shown(program, '[data-testid=github-push-existing]', {
      timeoutMs: 30_000,
    });
    assert.match(
      await textOf(program, '[data-testid=github-error]'),
      /^Erro Já existe um repositório "ruby-mod" na sua conta do GitHub\. Escolha outro nome/,
    );
    await click(program, '[data-testid=github-push-existing]');
    await shown(program, '[data-testid=github-step-push]', {
      timeoutMs: 30_000,
    });
    assert.equal(
      await textOf(program, '[data-testid=github-result]'),
      `Código enviado para o repositório existente com sucesso!\n${github.url}/web/gil/ruby-mod`,
    );
    await clickButton(program, 'Fechar', '[data-testid=github-step-push]');
    await clickButton(program, 'GitHub', '[data-testid=integrations-tab]');
    await shown(program, '[data-testid=github-step-create]');
    await click(program, '[data-testid=github-disconnect]');
    await shown(program, '[data-testid=github-step-auth]');
    assert.equal(resolved(await program.bridge('auth.secureGetGithubToken'), 'secureGetGithubToken'), null);
    await click(program, '[data-testid=github-export] .ui-dialog__close');
  });

  await t.test('the learning guide by platform and version', async () => {
    await openTab(program, 'learn');
    await clickButton(program, 'Abrir Escola de Modding', '[data-testid=learn-tab]');
    await shown(program, '[data-testid=learn-guide]');
    assert.equal(await heading(program), 'Fabric 1.21.11 - Guia Essencial');
    await program.session.executeSync(
      `const select = document.querySelector('[data-testid=guide-version]');
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, '1.21.10');
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await waitFor('the 1.21.10 guide', async () => (await heading(program)) === 'Fabric 1.21.10 - Guia Essencial');
    await click(program, '[data-testid=guide-platform-NeoForge]');
    await waitFor(
      'the NeoForge guide',
      async () => (await heading(program)) === 'NeoForge 1.21.1 - Registries & DeferredRegister',
    );
    await click(program, '[data-testid=guide-topic-events]');
    await waitFor('the events topic', async () => (await heading(program)) === 'Sistema de Eventos - NeoForge 1.21.1');
    assert.ok(await program.session.findElement('[data-testid=guide-code-block] .token.keyword'));
    await click(program, '[data-testid=learn-guide] .ui-dialog__close');
  });

  await t.test('after "Sair" the next account gets neither the GitHub connection nor the chat', async () => {
    await openTab(program, 'integrations');
    await clickButton(program, 'GitHub', '[data-testid=integrations-tab]');
    await shown(program, '[data-testid=github-step-auth]');
    await typeInto(program, 'github-token', TOKEN);
    await click(program, '[data-testid=github-connect]');
    await shown(program, '[data-testid=github-step-create]');
    await click(program, '[data-testid=github-export] .ui-dialog__close');

    await openTab(program, 'project');
    gateway.enqueue('chat', cannedAnswers.text('Resposta só para o Gil.'));
    await click(program, '[data-testid=chat-button]');
    await typeInto(program, 'chat-input', 'Pergunta particular do Gil');
    await click(program, '[data-testid=chat-send]');
    await shown(program, '[data-testid=chat-message-model]');
    // Another project opens, so the first one's interface state (its chat among it) is stored now.
    const other = await createProject(program, {
      name: 'Outro Mod',
      modid: 'outromod',
    });
    await click(program, '[data-testid=titlebar-projects]');
    await openRecentProject(program, other.projectPath);
    await shown(program, '[data-testid=file-tree]');

    await click(program, '[data-testid=session-sign-out]');
    await signIn(program, OTHER_EMAIL, OTHER_PASSWORD);
    assert.equal(resolved(await program.bridge('auth.secureGetGithubToken'), 'secureGetGithubToken'), null);
    await openRecentProject(program, project.projectPath);
    await shown(program, `.control-panel__file[data-path="${RUBY_CLASS}"]`);
    if (!(await program.session.findElement('[data-testid=chat-panel]')))
      await click(program, '[data-testid=chat-button]');
    await shown(program, '[data-testid=chat-input]');
    const chat = await program.session.executeSync(
      'return document.querySelectorAll("[data-testid=chat-message-user], [data-testid=chat-message-model]").length',
    );
    assert.equal(chat, 0, "the other account's chat stays out");
    await openTab(program, 'integrations');
    await clickButton(program, 'GitHub', '[data-testid=integrations-tab]');
    await shown(program, '[data-testid=github-step-auth]');
    assert.equal(await program.session.findElement('[data-testid=github-step-create]'), null);
  });
});
