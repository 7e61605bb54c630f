// How long the page takes, by hand (not part of the browser test): for each
// image kind, from the file input's change event to the image's card
// showing its result, the median of PICKS picks after WARMUP picks in one
// page, against the native runs of the same commands the worker runs
// (the JSON listing, the listing and the cut) on the same image; and the
// renderer's peak memory (VmHWM of the browser's renderer processes, the
// page's and its worker's, in a fresh browser per kind).
//
//   node timing.mjs [KIND...]     KIND of make_demo_image; by default
//                                 disk-b large-b large-b-500
// Paths as in page.test.mjs (D88CUT_PAGE_DIR, D88CUT_TOOL,
// D88CUT_MAKE_IMAGE, CHROMIUM); PICKS (30) and WARMUP (3) from the
// environment.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const pageDir = resolve(process.env.D88CUT_PAGE_DIR ?? join(root, 'build/wasm/web'));
const nativeTool = resolve(process.env.D88CUT_TOOL ?? join(root, 'build/default/tool/d88cut'));
const makeImage = resolve(process.env.D88CUT_MAKE_IMAGE ?? join(root, 'build/default/tests/make_demo_image'));
const browserPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const picks = Number(process.env.PICKS ?? 30);
const warmup = Number(process.env.WARMUP ?? 3);
const kinds = process.argv.slice(2).length > 0 ? process.argv.slice(2) : ['disk-b', 'large-b', 'large-b-500'];
const toolOptions = JSON.parse(readFileSync(join(root, 'web/tool_options.json'), 'utf8')).options;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const quartiles = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return [at(0.25), at(0.75)];
};

// The three runs the worker makes, natively, in the image's folder.
function nativeRuns(imagePath) {
  const cwd = dirname(imagePath);
  const name = imagePath.slice(imagePath.lastIndexOf('/') + 1);
  const env = { ...process.env, LC_ALL: 'C', LANG: 'C' };
  const out = mkdtempSync(join(tmpdir(), 'd88cut-timing-out-'));
  const runs = [
    ['--list', '--format=json', '--', name],
    ['--list', '--', name],
    ['-C', out, '--', name],
  ];
  const times = [];
  for (let i = 0; i < warmup + picks; i++) {
    rmSync(out, { recursive: true, force: true });
    const start = process.hrtime.bigint();
    for (const args of runs) spawnSync(nativeTool, [...toolOptions, ...args], { cwd, env, stdio: 'ignore' });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (i >= warmup) times.push(ms);
  }
  rmSync(out, { recursive: true, force: true });
  return times;
}

// The peak resident memory, in MB, of the browser's renderer processes
// (this script's descendants started with --type=renderer: one browser
// runs at a time).
function rendererPeak(ancestor) {
  const children = new Map();
  const status = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const text = readFileSync(`/proc/${pid}/status`, 'utf8');
      status.set(Number(pid), text);
      const ppid = Number(/PPid:\s+(\d+)/.exec(text)[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(pid)]);
    } catch {
      // A process that went away meanwhile.
    }
  }
  let peak = 0;
  const walk = (pid) => {
    for (const child of children.get(pid) ?? []) {
      try {
        if (readFileSync(`/proc/${child}/cmdline`, 'utf8').includes('--type=renderer')) {
          peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status.get(child))[1]) / 1024);
        }
      } catch {
        // Gone meanwhile.
      }
      walk(child);
    }
  };
  walk(ancestor);
  return peak;
}

async function pageRuns(imagePath) {
  const browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
    env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' },
  });
  try {
    const context = await browser.newContext({ locale: 'en-US' });
    // The change event's time, taken before the page's own listener runs
    // (a capturing listener on the document comes first), and the time
    // the card's result is in the document.
    await context.addInitScript(() => {
      window.timing = [];
      document.addEventListener(
        'change',
        () => {
          const entry = { change: performance.now(), shown: null };
          window.timing.push(entry);
          const observer = new MutationObserver(() => {
            if (document.querySelector('section.image[data-state="done"], section.image[data-state="failed"]')) {
              entry.shown = performance.now();
              entry.state = document.querySelector('section.image').dataset.state;
              observer.disconnect();
            }
          });
          observer.observe(document.getElementById('results'), { subtree: true, childList: true, attributes: true });
        },
        true,
      );
    });
    const page = await context.newPage();
    await page.goto(pathToFileURL(join(pageDir, 'index.html')).href);
    // As a user would: the page is there a moment before the first pick.
    await page.waitForTimeout(500);
    const times = [];
    for (let i = 0; i < warmup + picks; i++) {
      await page.setInputFiles('#pick', imagePath);
      await page.waitForFunction((n) => window.timing.length === n && window.timing[n - 1].shown !== null, i + 1, { timeout: 120_000 });
      const entry = await page.evaluate((n) => window.timing[n - 1], i + 1);
      if (entry.state !== 'done') throw new Error(`pick ${i}: the card says ${entry.state}`);
      if (i >= warmup) times.push(entry.shown - entry.change);
      await page.click('#clear');
    }
    return { times, peak: rendererPeak(process.pid) };
  } finally {
    await browser.close();
  }
}

const scratch = mkdtempSync(join(tmpdir(), 'd88cut-timing-'));
try {
  const rows = [];
  for (const kind of kinds) {
    const dir = join(scratch, kind);
    mkdirSync(dir);
    const path = join(dir, `${kind}.d88`);
    const made = spawnSync(makeImage, [kind, path]);
    if (made.status !== 0) throw new Error(`make_demo_image ${kind}: ${made.stderr}`);
    const native = nativeRuns(path);
    const { times, peak } = await pageRuns(path);
    const [q1, q3] = quartiles(times);
    rows.push({ kind, size: statSync(path).size, page: median(times), q1, q3, native: median(native), peak });
  }
  console.log(`picks ${picks} after ${warmup} warm-up; page: change event -> result shown; native: the three runs`);
  console.log('kind          size (MiB)  page ms [IQR]           native ms  page/native  renderer peak MB');
  for (const r of rows) {
    console.log(
      `${r.kind.padEnd(13)} ${(r.size / 2 ** 20).toFixed(1).padStart(10)}  ${r.page.toFixed(1).padStart(7)} [${r.q1.toFixed(1)}-${r.q3.toFixed(1)}]`.padEnd(49) +
        `${r.native.toFixed(1).padStart(9)}  ${(r.page / r.native).toFixed(1).padStart(11)}  ${r.peak.toFixed(0).padStart(16)}`,
    );
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
