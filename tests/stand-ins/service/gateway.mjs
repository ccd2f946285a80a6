// The maker's AI gateway (POST /api/gemini) on loopback: answers come from a queue of canned answers per
// action, and every request is logged with its raw body so tests can check the body's key order and the
// schema sent as a string. A route for the service stand-in: (req, res, ctx) => true when it answered.

export const gatewayActions = ['generateContent', 'enhancePrompt', 'chat'];

function modAnswer(mod) {
  return { status: 200, body: { text: JSON.stringify(mod) } };
}

const fabricMainClass = `package com.velkor.rubymod;

import net.fabricmc.api.ModInitializer;
import net.minecraft.core.Registry;
import net.minecraft.core.registries.BuiltInRegistries;
import net.minecraft.core.registries.Registries;
import net.minecraft.resources.Identifier;
import net.minecraft.resources.ResourceKey;
import net.minecraft.world.item.Item;

public class RubyMod implements ModInitializer {
  public static final String MOD_ID = "ruby_mod";
  public static final ResourceKey<Item> RUBY_KEY =
      ResourceKey.create(Registries.ITEM, Identifier.fromNamespaceAndPath(MOD_ID, "ruby"));
  public static final Item RUBY = Registry.register(BuiltInRegistries.ITEM, RUBY_KEY, new Item(new Item.Properties().setId(RUBY_KEY)));

  @Override
  public void onInitialize() {}
}
`;

/** Canned answers, each { status, body } and, for a late answer, delayMs. */
export const cannedAnswers = {
  fabricMod(name = 'Ruby Mod') {
    return modAnswer({
      name,
      modid: 'ruby_mod',
      description: 'Adds a ruby.',
      files: [
        { path: 'src/main/java/com/velkor/rubymod/RubyMod.java', content: fabricMainClass },
        { path: 'src/main/resources/assets/ruby_mod/lang/en_us.json', content: '{\n  "item.ruby_mod.ruby": "Ruby"\n}' },
        {
          path: 'src/main/resources/assets/ruby_mod/items/ruby.json',
          content: '{\n  "model": { "type": "minecraft:model", "model": "ruby_mod:item/ruby" }\n}',
        },
        {
          path: 'src/main/resources/assets/ruby_mod/models/item/ruby.json',
          content: '{\n  "parent": "minecraft:item/generated",\n  "textures": { "layer0": "ruby_mod:item/ruby" }\n}',
        },
      ],
    });
  },
  neoforgeMod(name = 'Jade Mod') {
    return modAnswer({
      name,
      modid: 'jade_mod',
      description: 'Adds jade.',
      files: [
        {
          path: 'src/main/java/com/velkor/jademod/core/registries/ModItems.java',
          content:
            'package com.velkor.jademod.core.registries;\n\nimport net.minecraft.world.item.Item;\nimport net.neoforged.neoforge.registries.DeferredItem;\nimport net.neoforged.neoforge.registries.DeferredRegister;\n\npublic class ModItems {\n  public static final DeferredRegister.Items ITEMS = DeferredRegister.createItems("jade_mod");\n  public static final DeferredItem<Item> JADE = ITEMS.registerSimpleItem("jade", new Item.Properties());\n}\n',
        },
        { path: 'src/main/resources/assets/jade_mod/lang/en_us.json', content: '{\n  "item.jade_mod.jade": "Jade"\n}' },
      ],
    });
  },
  proseWithFence(name = 'Fenced Mod') {
    const mod = { name, files: [{ path: 'README.md', content: 'fenced' }] };
    return {
      status: 200,
      body: { text: `Aqui está o seu mod:\n\n\`\`\`json\n${JSON.stringify(mod, null, 2)}\n\`\`\`\n\nBom jogo!` },
    };
  },
  malformed() {
    return { status: 200, body: { text: 'Desculpe, não consigo gerar esse mod agora.' } };
  },
  rateLimited() {
    return { status: 429, body: { error: 'Limite de requisições excedido (429). Tente novamente em instantes.' } };
  },
  serverError() {
    return { status: 500, body: { error: 'Erro interno do gateway (500).' } };
  },
  emptyText() {
    return { status: 200, body: { text: '' } };
  },
  text(text) {
    return { status: 200, body: { text } };
  },
};

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/**
 * options.answers: initial queues by action. The route also serves /__standin/gateway/answers (POST
 * { action, answers: [{ status, body }] } to enqueue; DELETE to clear) and /__standin/gateway/requests (GET
 * the log), so a test that runs the stand-in in another process can script it.
 */
export function createGatewayRoute(options = {}) {
  const queues = Object.fromEntries(gatewayActions.map((action) => [action, []]));
  const requests = [];

  function enqueue(action, ...answers) {
    if (!gatewayActions.includes(action)) throw new Error(`unknown gateway action: ${action}`);
    queues[action].push(...answers);
  }
  function reset() {
    for (const action of gatewayActions) queues[action].length = 0;
    requests.length = 0;
  }
  for (const [action, answers] of Object.entries(options.answers ?? {})) enqueue(action, ...answers);

  const route = async (req, res, ctx) => {
    const url = new URL(req.url ?? '/', 'http://stand-in');
    if (url.pathname === '/__standin/gateway/requests' && req.method === 'GET') {
      ctx.json(200, requests);
      return true;
    }
    if (url.pathname === '/__standin/gateway/answers') {
      if (req.method === 'DELETE') {
        reset();
        ctx.json(200, { ok: true });
        return true;
      }
      if (req.method === 'POST') {
        const order = parseJson(ctx.body);
        if (!order || !gatewayActions.includes(order.action) || !Array.isArray(order.answers)) {
          ctx.json(400, { error: 'expected { action, answers: [...] }' });
          return true;
        }
        enqueue(order.action, ...order.answers);
        ctx.json(200, { queued: queues[order.action].length });
        return true;
      }
    }
    if (url.pathname !== '/api/gemini' || req.method !== 'POST') return false;

    const body = parseJson(ctx.body);
    const action = body && typeof body.action === 'string' ? body.action : '';
    requests.push({ action, rawBody: ctx.body, contentType: req.headers['content-type'] ?? '' });
    if (!gatewayActions.includes(action)) {
      ctx.json(400, { error: `Ação desconhecida: ${action}` });
      return true;
    }
    const answer = queues[action].shift();
    if (!answer) {
      ctx.json(503, { error: `Nenhuma resposta preparada para ${action}` });
      return true;
    }
    // A late answer: the page may have moved on (another project) before it arrives.
    if (answer.delayMs > 0) await new Promise((done) => setTimeout(done, answer.delayMs));
    ctx.json(answer.status ?? 200, answer.body ?? {});
    return true;
  };
  route.enqueue = enqueue;
  route.reset = reset;
  route.requests = requests;
  route.pending = (action) => queues[action].length;
  return route;
}
