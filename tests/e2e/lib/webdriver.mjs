// A small W3C WebDriver client over fetch: just what the end-to-end tests use.
//
// Every request carries its own deadline, so a driver or a program that hangs fails the test instead of
// stalling the run.

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(method, path, status, body) {
    const value = body && typeof body === 'object' ? body.value : undefined;
    const code = value && value.error ? value.error : `HTTP ${status}`;
    const message = value && value.message ? value.message : '';
    super(`WebDriver ${method} ${path} failed: ${code}${message ? `: ${message}` : ''}`);
    this.code = code;
    this.status = status;
  }
}

async function request(baseUrl, method, path, body, timeoutMs) {
  const init = {
    method,
    headers: { 'content-type': 'application/json; charset=utf-8' },
    signal: AbortSignal.timeout(timeoutMs),
  };
  if (body !== undefined) init.body = JSON.stringify(body);
  let response;
  try {
    response = await fetch(baseUrl + path, init);
  } catch (err) {
    const reason = err && err.name === 'TimeoutError' ? `no answer within ${timeoutMs} ms` : String(err);
    throw new Error(`WebDriver ${method} ${path}: ${reason}`);
  }
  const text = await response.text();
  let parsed = null;
  try {
    parsed = text ? JSON.parse(text) : null;
  } catch {
    throw new Error(`WebDriver ${method} ${path}: answer is not JSON (HTTP ${response.status}): ${text.slice(0, 200)}`);
  }
  if (!response.ok) throw new WebDriverError(method, path, response.status, parsed);
  return parsed ? parsed.value : null;
}

export class Session {
  constructor(baseUrl, id, capabilities) {
    this.baseUrl = baseUrl;
    this.id = id;
    this.capabilities = capabilities;
  }

  #call(method, path, body, timeoutMs = 30_000) {
    return request(this.baseUrl, method, `/session/${this.id}${path}`, body, timeoutMs);
  }

  setTimeouts(timeouts) {
    return this.#call('POST', '/timeouts', timeouts);
  }

  title() {
    return this.#call('GET', '/title');
  }

  url() {
    return this.#call('GET', '/url');
  }

  executeSync(script, args = []) {
    return this.#call('POST', '/execute/sync', { script, args });
  }

  /** Runs an asynchronous script; the script calls its last argument with the result. */
  executeAsync(script, args = [], timeoutMs = 30_000) {
    return this.#call('POST', '/execute/async', { script, args }, timeoutMs + 5_000);
  }

  /** The element reference, or null when no element matches. */
  async findElement(selector) {
    try {
      const found = await this.#call('POST', '/element', { using: 'css selector', value: selector });
      return found[ELEMENT_KEY];
    } catch (err) {
      if (err instanceof WebDriverError && err.code === 'no such element') return null;
      throw err;
    }
  }

  click(elementId) {
    return this.#call('POST', `/element/${elementId}/click`, {});
  }

  /** Types into the element as the keyboard would (focus, then one key event per character). */
  sendKeys(elementId, text) {
    return this.#call('POST', `/element/${elementId}/value`, { text });
  }

  elementText(elementId) {
    return this.#call('GET', `/element/${elementId}/text`);
  }

  // The page's own prompt dialogs (window.prompt), which the driver answers as the user would.
  alertText() {
    return this.#call('GET', '/alert/text');
  }

  sendAlertText(text) {
    return this.#call('POST', '/alert/text', { text });
  }

  acceptAlert() {
    return this.#call('POST', '/alert/accept', {});
  }

  dismissAlert() {
    return this.#call('POST', '/alert/dismiss', {});
  }

  /** The whole window as PNG bytes. */
  async screenshot() {
    const base64 = await this.#call('GET', '/screenshot', undefined, 60_000);
    return Buffer.from(base64, 'base64');
  }

  delete() {
    return this.#call('DELETE', '', undefined, 15_000);
  }
}

export async function driverStatus(baseUrl) {
  return request(baseUrl, 'GET', '/status', undefined, 5_000);
}

export async function newSession(baseUrl, capabilities, timeoutMs = 60_000) {
  const value = await request(baseUrl, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
  return new Session(baseUrl, value.sessionId, value.capabilities);
}
