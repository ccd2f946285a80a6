#!/usr/bin/env python3
"""Start-up of the program to its projects home painted, against the bare WebKitGTK window that loads the same
built page, interleaved in one run (only ratios from one run mean anything on a shared machine).

The floor is timed to the same kind of mark as the program: its page's first screen in the document and two
frames later, so both include building and painting a first screen (under a virtual display a frame of a
full window costs a good 100 ms). The floor's load event, the older mark, is printed beside it.

  startup.py RUNS PROBE.so FLOOR_BIN PROGRAM_BIN PAGE_DIR

Each start gets a fresh data folder, runtime folder and home; all share one configuration folder, where the
protection key lives when no keyring keeps it (the session bus here may have no Secret Service, or one whose
prompt nobody answers), as a user's starts share theirs. The program's data folder is a copy of one that
holds a signed-in session (prepared once by signing in through the page's dialog, against the loopback stand-in
of the maker's service that VELKOR_DESKTOP_API_BASE_STABLE names), so its boot goes through the session gate
(the profile request included), the runtime configuration and the project lists to the home, as a user's start
does."""
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HOME_SELECTOR = "[data-testid=projects-home]"
# The floor's page is the same page without the program's bridge: its first screen is whatever it renders.
FIRST_SCREEN_SELECTOR = "#root > *"

# Waits until the selected element is in the document, then for two frames, so that it has been painted.
WAIT_FOR = """
return await new Promise((resolve) => {
  const painted = () => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
  if (document.querySelector(%s)) return painted();
  const observer = new MutationObserver(() => {
    if (!document.querySelector(%s)) return;
    observer.disconnect();
    painted();
  });
  observer.observe(document.documentElement, { childList: true, subtree: true });
});
"""
WAIT_FOR_HOME = WAIT_FOR % (json.dumps(HOME_SELECTOR), json.dumps(HOME_SELECTOR))
WAIT_FOR_FIRST_SCREEN = WAIT_FOR % (json.dumps(FIRST_SCREEN_SELECTOR), json.dumps(FIRST_SCREEN_SELECTOR))

# Signs in through the page's own dialog (against the service stand-in), as a user does once; keeping the
# session may wait for a keyring prompt that nobody answers, until the program gives up on it.
SEED_SESSION = """
const until = async (probe) => {
  for (let i = 0; i < 4000; i += 1) {
    const found = probe();
    if (found) return found;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error('bench: timed out');
};
const type = (id, value) => {
  const input = document.querySelector(`[data-testid="${id}"]`);
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
};
await until(() => document.querySelector('[data-testid=login-email]'));
type('login-email', %s);
type('login-password', %s);
document.querySelector('[data-testid=login-submit]').click();
await until(() => document.querySelector(%s));
return true;
""" % (json.dumps(os.environ.get("VELKOR_BENCH_EMAIL", "")), json.dumps(os.environ.get("VELKOR_BENCH_PASSWORD", "")),
       json.dumps(HOME_SELECTOR))


def start(cmd, probe, data_template, script):
    base = tempfile.mkdtemp(prefix="velkor-bench-startup-")
    run = os.path.join(base, "run")
    os.makedirs(run, mode=0o700)
    home = os.path.join(base, "home")
    os.makedirs(home)
    data = os.path.join(base, "data")
    if data_template:
        shutil.copytree(data_template, data)
    else:
        os.makedirs(data)
    env = dict(os.environ, LD_PRELOAD=probe, LOCALAPPDATA=data, XDG_RUNTIME_DIR=run, HOME=home,
               XDG_CONFIG_HOME=CONFIG_HOME)
    env.pop("VELKOR_BENCH_JS", None)
    if script:
        env["VELKOR_BENCH_JS"] = script
    return base, env


def timed(cmd, probe, data_template=None, script=None, keep=False, until=("loaded", "done", "failed"), marks=None):
    """Spawn to the first line of `until`; `marks` (a dict), when given, gets the time of every line before."""
    base, env = start(cmd, probe, data_template, script)
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE if os.environ.get("VELKOR_BENCH_DEBUG") else subprocess.DEVNULL, text=True, env=env)
    outcome = None
    for line in proc.stdout:
        if marks is not None:
            marks.setdefault(line.strip(), (time.perf_counter() - t0) * 1000)
        if line.strip() in until:
            outcome = line.strip()
            break
    elapsed = (time.perf_counter() - t0) * 1000
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if outcome not in ("loaded", "done"):
        if proc.stderr:
            sys.stderr.write(proc.stderr.read()[-3000:])
        shutil.rmtree(base, ignore_errors=True)
        raise SystemExit(f"bench-startup: {cmd[0]} did not reach its mark ({outcome})")
    if keep:
        return elapsed, base
    shutil.rmtree(base, ignore_errors=True)
    return elapsed, None


CONFIG_HOME = tempfile.mkdtemp(prefix="velkor-bench-startup-config-")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    runs, probe, floor, program, page = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), lambda *a: QuietHandler(*a, directory=page))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    floor_cmd = [floor, f"http://127.0.0.1:{server.server_address[1]}/index.html"]

    _, seeded = timed([program], probe, script=SEED_SESSION, keep=True)
    template = os.path.join(seeded, "data")
    def floor_start():
        marks = {}
        painted = timed(floor_cmd, probe, script=WAIT_FOR_FIRST_SCREEN, until=("done", "failed"), marks=marks)[0]
        return painted, marks.get("loaded", painted)

    try:
        # One start of each first, so that both meet warm file caches.
        floor_start()
        timed([program], probe, template, WAIT_FOR_HOME)
        floor_ms, floor_loaded_ms, program_ms = [], [], []
        for _ in range(runs):
            painted, loaded = floor_start()
            floor_ms.append(painted)
            floor_loaded_ms.append(loaded)
            program_ms.append(timed([program], probe, template, WAIT_FOR_HOME)[0])
    finally:
        shutil.rmtree(seeded, ignore_errors=True)
        shutil.rmtree(CONFIG_HOME, ignore_errors=True)
        server.shutdown()
    f, fl, p = statistics.median(floor_ms), statistics.median(floor_loaded_ms), statistics.median(program_ms)
    print(f"floor (bare window, same page, its first screen painted): median {f:.0f} ms over {runs} starts")
    print(f"floor (bare window, same page, load event): median {fl:.0f} ms")
    print(f"program (start to the projects home painted): median {p:.0f} ms over {runs} starts")
    print(f"start ratio {p / f:.2f} (target <= 1.10); against the floor's load event {p / fl:.2f}")


if __name__ == "__main__":
    main()
