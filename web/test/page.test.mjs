// The page in Chromium against the command: for images made by the
// project's generator, what the page shows (its cards' words and tables,
// from the JSON listing; under details the listing, messages and exit
// statuses) and the files it hands out (each file, the zips, Download all)
// must equal what the native d88cut says and writes for the same image
// (the cut, and --extract for the files of its disks' file systems), and
// the page may reach nothing beyond itself.
//
// Paths (defaults for a checkout built with the default and wasm presets):
//   D88CUT_PAGE_DIR    the page's folder (build/wasm/web)
//   D88CUT_TOOL        the native d88cut (build/default/tool/d88cut)
//   D88CUT_MAKE_IMAGE  the image generator (build/default/tests/make_demo_image)
//   CHROMIUM           the browser (/usr/bin/chromium)
//   D88CUT_SCREENSHOT  where to save a screenshot of the page (optional)
//   D88CUT_SCREENSHOTS a folder to save the screenshots of docs/page/ in
//                      (optional)
//   D88CUT_LARGE_IMAGE the image of the responsiveness test (by default a
//                      100 MiB and a 500 MiB DISK B)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import {
  closeSync,
  ftruncateSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { runInNewContext } from 'node:vm';
import { crc32, deflateRawSync, gzipSync } from 'node:zlib';
import { unzipSync } from 'fflate';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const pageDir = resolve(process.env.D88CUT_PAGE_DIR ?? join(root, 'build/wasm/web'));
const nativeTool = resolve(process.env.D88CUT_TOOL ?? join(root, 'build/default/tool/d88cut'));
const makeImage = resolve(process.env.D88CUT_MAKE_IMAGE ?? join(root, 'build/default/tests/make_demo_image'));
const browserPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

// The options the page gives every run, and the encoding they ask for (as
// the worker decides it).
const toolOptions = JSON.parse(readFileSync(join(root, 'web/tool_options.json'), 'utf8')).options;
const encoding = toolOptions.some((o) => /^--encoding=utf-?8$/i.test(o)) ? 'utf-8' : 'shift_jis';
const decode = (bytes) => new TextDecoder(encoding).decode(bytes);

const scratch = mkdtempSync(join(tmpdir(), 'd88cut-page-'));
const images = {};
// The image make_demo_image makes for `kind`, named `name`, in a folder of
// its own.
function image(kind, name = `${kind}.d88`) {
  const key = `${kind}/${name}`;
  if (!images[key]) {
    const dir = join(scratch, 'images', `${Object.keys(images).length}`);
    mkdirSync(dir, { recursive: true });
    const path = join(dir, name);
    const made = spawnSync(makeImage, [kind, path]);
    assert.equal(made.status, 0, `make_demo_image ${kind}: ${made.stderr}`);
    images[key] = path;
  }
  return images[key];
}

// The native command in the image's folder, the C locale: its status, its
// streams apart and merged (as 2>&1 writes them), and the files it cut.
function runNative(args, imagePath) {
  const cwd = dirname(imagePath);
  const env = { ...process.env, LC_ALL: 'C', LANG: 'C' };
  const full = [...toolOptions, ...args];
  // Run by the name the page's tool gives itself, as the hint names it.
  const apart = spawnSync(nativeTool, full, { cwd, env, argv0: 'd88cut' });
  const logPath = join(scratch, `log-${Math.random().toString(36).slice(2)}`);
  const log = openSync(logPath, 'w');
  spawnSync(nativeTool, full, { cwd, env, argv0: 'd88cut', stdio: ['ignore', log, log] });
  closeSync(log);
  return {
    status: apart.status,
    stdout: decode(apart.stdout),
    stderr: decode(apart.stderr),
    merged: decode(readFileSync(logPath)),
  };
}

// The native tool's JSON listing of the image, parsed.
function nativeDocument(imagePath) {
  const run = spawnSync(nativeTool, [...toolOptions, '--list', '--format=json', '--', basename(imagePath)], {
    cwd: dirname(imagePath),
    env: { ...process.env, LC_ALL: 'C', LANG: 'C' },
    argv0: 'd88cut',
  });
  return JSON.parse(run.stdout.toString('utf8'));
}

function nativeCut(imagePath) {
  const out = mkdtempSync(join(scratch, 'native-out-'));
  const run = runNative(['-C', out, '--', basename(imagePath)], imagePath);
  const files = new Map(readdirSync(out).map((name) => [name, readFileSync(join(out, name))]));
  return { ...run, files };
}

// The regular files below `dir`, at any depth, by their path there ("/"
// between its parts), in sorted order.
function filesBelow(dir, prefix = '') {
  const found = new Map();
  for (const entry of readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) for (const [name, bytes] of filesBelow(path, `${prefix}${entry.name}/`)) found.set(name, bytes);
    else if (entry.isFile()) found.set(`${prefix}${entry.name}`, readFileSync(path));
  }
  return found;
}

// The native --extract of the image: its run and the files it wrote, by
// their path below the folder given to -C (STEM/...), and their times.
function nativeExtract(imagePath) {
  const out = mkdtempSync(join(scratch, 'native-extract-'));
  const run = runNative(['--extract', '-C', out, '--', basename(imagePath)], imagePath);
  const files = filesBelow(out);
  const times = new Map([...files.keys()].map((name) => [name, localTime(statSync(join(out, name)).mtime)]));
  return { ...run, files, times };
}

// A time as a zip holds it: local, to the even second below.
function localTime(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds() & ~1)}`;
}

// Each member's time in a zip, from its central directory (the entry's
// time at 12 and date at 14, MS-DOS packed), by its name.
function zipTimes(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const times = new Map();
  for (let at = bytes.readUInt32LE(end + 16), i = 0; i < bytes.readUInt16LE(end + 10); i++) {
    const time = bytes.readUInt16LE(at + 12);
    const date = bytes.readUInt16LE(at + 14);
    const name = bytes.subarray(at + 46, at + 46 + bytes.readUInt16LE(at + 28)).toString('utf8');
    times.set(name, localTime(new Date(1980 + (date >> 9), ((date >> 5) & 15) - 1, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2)));
    at += 46 + bytes.readUInt16LE(at + 28) + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return times;
}

// The disks of a native JSON listing that have a file system.
const fileSystemDisks = (document) => document.images[0].disks.filter((d) => d.files?.file_system);

const basename = (path) => path.slice(path.lastIndexOf('/') + 1);

// A static server of the page's folder on the loopback interface; it
// records every request it gets.
let server;
let origin;
const served = [];
let browser;

before(async () => {
  server = createServer((request, response) => {
    served.push(request.url);
    const name = request.url === '/' ? 'index.html' : decodeURIComponent(request.url.slice(1));
    const types = { html: 'text/html; charset=utf-8', txt: 'text/plain; charset=utf-8' };
    try {
      if (name.includes('/') || name.startsWith('.')) throw new Error('outside the folder');
      const body = readFileSync(join(pageDir, name));
      response.writeHead(200, { 'content-type': types[name.split('.').pop()] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    // Chromium's sandbox cannot start as root; the page is our own, on
    // loopback.
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
    // A UTF-8 locale, whatever the test's own: in the C locale Chromium
    // cannot take a file whose name is not ASCII (the image named in
    // Japanese), and no result would ever appear.
    env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' },
  });
});

after(async () => {
  await browser?.close();
  await new Promise((done) => (server ? server.close(done) : done()));
  rmSync(scratch, { recursive: true, force: true });
});

// Opens the page in a fresh context; records every request the page made
// and every error it logged.
async function openPage(url = `${origin}/`, contextOptions = {}, init = null) {
  const context = await browser.newContext({ acceptDownloads: true, locale: 'en-US', ...contextOptions });
  if (init) await context.addInitScript(init.script, init.arg);
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  context.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  return { context, page, requests, errors, pageOrigin: url.startsWith('file:') ? 'null' : origin };
}

// Picks the images in the page's file input and waits for every result.
async function pick(page, paths) {
  await page.setInputFiles('#pick', paths);
  await page.waitForFunction(
    (n) => document.querySelectorAll('section.image').length >= n && !document.querySelector('section.image[data-state="working"]'),
    paths.length,
    { timeout: 60_000 },
  );
}

async function readSection(page, name) {
  const section = page.locator('section.image', { has: page.locator('h2', { hasText: name }) });
  return section.evaluate((s) => {
    const text = (pre, stream) =>
      [...s.querySelectorAll(`pre.${pre} span${stream ? `.${stream}` : ''}`)].map((e) => e.textContent).join('');
    return {
      state: s.dataset.state,
      tone: s.dataset.tone,
      verdict: s.querySelector('.verdict')?.textContent,
      facts: [...s.querySelectorAll('.facts li')].map((li) => li.textContent),
      outcome: s.querySelector('.outcome')?.textContent ?? '',
      problems: [...s.querySelectorAll('.problems li')].map((li) => li.textContent),
      details: s.querySelector('details.details') !== null,
      cutStatus: Number(s.dataset.cutStatus),
      listStatus: Number(s.dataset.listStatus),
      messages: text('messages'),
      stdout: text('messages', 'out'),
      stderr: text('messages', 'err'),
      listing: text('listing', 'out'),
      listingErrors: text('listing', 'err'),
      rows: [...s.querySelectorAll('table.catalogue tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
      fileTables: [...s.querySelectorAll('table.files')].map((table) => ({
        disk: Number(table.dataset.disk),
        caption: table.querySelector('caption').textContent,
        rows: [...table.querySelectorAll('tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
        tones: [...table.querySelectorAll('tbody tr')].map((tr) => tr.className),
        links: [...table.querySelectorAll('a[download]')].map((a) => [a.textContent, a.getAttribute('download')]),
        deleted: table.parentElement.querySelector('p.deleted')?.textContent ?? null,
      })),
      filesZipName: s.querySelector('a.files-zip')?.getAttribute('download') ?? null,
      extractStatus: s.dataset.extractStatus === undefined ? null : Number(s.dataset.extractStatus),
      extracting: text('extracting'),
      extractingOut: text('extracting', 'out'),
      extractingErr: text('extracting', 'err'),
      fileLinks: [...s.querySelectorAll('table.catalogue a[download]')].map((a) => a.getAttribute('download')),
      outcomes: [...s.querySelectorAll('.outcome')].map((p) => p.textContent),
      zipName: s.querySelector('a.zip')?.getAttribute('download') ?? null,
      ms: Number(s.querySelector('.timing')?.dataset.ms),
    };
  });
}

async function download(page, section, selector) {
  const [saved] = await Promise.all([page.waitForEvent('download'), section.locator(selector).first().click()]);
  const path = join(mkdtempSync(join(scratch, 'download-')), saved.suggestedFilename());
  await saved.saveAs(path);
  return path;
}

// Everything the page shows and hands out for one image equals the native
// run's; returns what the page showed.
async function checkImage(page, imagePath) {
  const name = basename(imagePath);
  const shown = await readSection(page, name);
  const where = `${name}:`;
  assert.equal(shown.state, 'done', `${where} the page did not finish`);

  const list = runNative(['--list', '--', name], imagePath);
  assert.equal(shown.listing, list.stdout, `${where} the listing differs from d88cut --list`);
  assert.equal(shown.listingErrors, list.stderr, `${where} --list's standard error differs`);
  assert.equal(shown.listStatus, list.status, `${where} --list's exit status differs`);

  const cut = nativeCut(imagePath);
  assert.equal(shown.stdout, cut.stdout, `${where} the cut's standard output differs`);
  assert.equal(shown.stderr, cut.stderr, `${where} the cut's standard error differs`);
  assert.equal(shown.messages, cut.merged, `${where} the messages are not in the command's order`);
  assert.equal(shown.cutStatus, cut.status, `${where} the cut's exit status differs`);
  assert.ok(shown.details, `${where} no details`);
  // No terminal hint in the card's own words.
  for (const words of [shown.verdict, ...shown.outcomes, ...shown.facts, ...shown.problems]) {
    assert.doesNotMatch(words, /d88cut --list|で各ディスク/, `${where} a terminal hint in the card`);
  }

  // The table: the cut disk's catalogue as the JSON listing gives it, one
  // row per file; a written file links to itself and carries its CRC-32,
  // the listing's for a file that came whole from the disk.
  const document = nativeDocument(imagePath);
  const entry = document.images[0];
  const disk = entry.disks.find((d) => d.number === entry.default_disk);
  const catalogue = disk?.catalogue ?? [];
  assert.deepEqual(
    shown.rows.map((r) => [r[0], r[1]]),
    catalogue.map((c) => [c.name, c.length.toLocaleString('en')]),
    `${where} the table's names and lengths`,
  );
  for (const [fileName, , , crc] of shown.rows) {
    const bytes = cut.files.get(fileName);
    const expected = bytes ? crc32(bytes).toString(16).padStart(8, '0') : '';
    assert.equal(crc, expected, `${where} ${fileName}: CRC-32 in the table`);
    const listed = catalogue.find((c) => c.name === fileName);
    if (listed.status === 'complete') assert.equal(crc, listed.crc32, `${where} ${fileName}: CRC-32 against the listing's`);
  }

  assert.deepEqual([...shown.fileLinks].sort(), [...cut.files.keys()].sort(), `${where} the files offered`);

  const section = page.locator('section.image', { has: page.locator('h2', { hasText: name }) });
  if (cut.files.size === 0) {
    assert.equal(shown.zipName, null, `${where} a zip is offered with no file cut`);
  } else {
    assert.equal(shown.zipName, name.replace(/\.[^.]*$/, '') + '.zip', `${where} the zip's name`);
    const zip = await download(page, section, 'a.zip');
    const unpacked = mkdtempSync(join(scratch, 'unzip-'));
    // unzip checks each member's CRC-32 as it unpacks.
    const unzip = spawnSync('unzip', ['-q', zip, '-d', unpacked]);
    assert.equal(unzip.status, 0, `${where} unzip: ${unzip.stderr}`);
    assert.deepEqual(readdirSync(unpacked).sort(), [...cut.files.keys()].sort(), `${where} the zip's names`);
    for (const [fileName, bytes] of cut.files) {
      assert.ok(readFileSync(join(unpacked, fileName)).equals(bytes), `${where} ${fileName} in the zip differs`);
    }
    // Chromium holds back a page's downloads after the first few: the
    // zip has every file; the first and the last link stand for the rest.
    const names = [...cut.files.keys()];
    for (const fileName of new Set([names[0], names[names.length - 1]])) {
      const path = await download(page, section, `a[download="${fileName}"]`);
      assert.ok(readFileSync(path).equals(cut.files.get(fileName)), `${where} the download of ${fileName} differs`);
    }
  }
  await checkFiles(page, section, imagePath, shown, document);
  return shown;
}

// The files of the image's file systems as the page shows and hands them
// out, against the native --extract and JSON listing: a table per disk
// with a file system, a row per live entry as the listing gives it (path,
// type, attributes, size, CRC-32), faults in words with their keyword; the
// extraction's messages and status; the zip holding exactly the files
// --extract writes (STEM/..., byte for byte), each file's own download.
async function checkFiles(page, section, imagePath, shown, document) {
  const where = `${basename(imagePath)}:`;
  const disks = fileSystemDisks(document);
  assert.deepEqual(shown.fileTables.map((t) => t.disk), disks.map((d) => d.number), `${where} the disks with a files table`);
  if (disks.length === 0) {
    assert.equal(shown.extractStatus, null, `${where} an extraction ran with no file system`);
    assert.equal(shown.filesZipName, null, `${where} a zip of files is offered with no file system`);
    return;
  }
  const extract = nativeExtract(imagePath);
  assert.equal(shown.extractingOut, extract.stdout, `${where} --extract's standard output differs`);
  assert.equal(shown.extractingErr, extract.stderr, `${where} --extract's standard error differs`);
  assert.equal(shown.extracting, extract.merged, `${where} --extract's messages are not in the command's order`);
  assert.equal(shown.extractStatus, extract.status, `${where} --extract's exit status differs`);
  const stem = [...new Set([...extract.files.keys()].map((name) => name.slice(0, name.indexOf('/'))))];
  assert.equal(stem.length, 1, `${where} --extract made ${JSON.stringify(stem)}`);
  const several = document.images[0].disks.length > 1;
  for (const [i, disk] of disks.entries()) {
    const table = shown.fileTables[i];
    const live = disk.files.entries.filter((e) => !e.deleted);
    assert.deepEqual(
      table.rows.map(([path, type, attributes, size, , crc]) => [path, type, attributes, size, crc]),
      live.map((e) => [
        e.path,
        e.type,
        e.attributes.length > 0 ? e.attributes.join(',') : '-',
        e.size === null ? '' : e.size.toLocaleString('en'),
        e.directory ? '' : (e.crc32 ?? ''),
      ]),
      `${where} disk ${disk.number}: the files table against the JSON listing`,
    );
    live.forEach((e, row) => {
      for (const fault of e.faults) assert.ok(table.rows[row][4].includes(`(${fault})`), `${where} ${e.path}: the fault ${fault} is not named`);
      assert.equal(table.tones[row] === 'tone-ok', e.faults.length === 0, `${where} ${e.path}: marked ${table.tones[row]} with faults ${e.faults}`);
      if (!e.directory) {
        const bytes = extract.files.get(`${stem[0]}/${several ? `disk-${disk.number}/` : ''}${e.host_path}`);
        assert.ok(bytes, `${where} ${e.path}: --extract wrote no ${e.host_path}`);
        assert.equal(e.crc32, crc32(bytes).toString(16).padStart(8, '0'), `${where} ${e.path}: the listing's CRC-32 against --extract's bytes`);
      }
    });
    const deleted = disk.files.entries.filter((e) => e.deleted).map((e) => e.path);
    assert.equal(table.deleted, deleted.length > 0 ? `Deleted, not extracted: ${deleted.join(', ')}` : null, `${where} disk ${disk.number}: the deleted entries`);
    assert.match(table.caption, new RegExp(`\\(${disk.files.variant}\\), ${disk.files.count} files?`), `${where} disk ${disk.number}: the caption`);
  }

  assert.equal(shown.filesZipName, basename(imagePath).replace(/\.[^.]*$/, '') + '-files.zip', `${where} the files zip's name`);
  const zip = await download(page, section, 'a.files-zip');
  // unzip checks each member's CRC-32; fflate reads the names, flagged
  // UTF-8 (unzip would write them in its own way).
  const tested = spawnSync('unzip', ['-tq', zip]);
  assert.equal(tested.status, 0, `${where} unzip -t of the files: ${tested.stdout}${tested.stderr}`);
  const zipped = new Map(Object.entries(unzipSync(readFileSync(zip))).filter(([name]) => !name.endsWith('/')));
  assert.deepEqual([...zipped.keys()].sort(), [...extract.files.keys()].sort(), `${where} the files zip's paths against --extract's`);
  for (const [path, bytes] of extract.files) assert.ok(Buffer.from(zipped.get(path)).equals(bytes), `${where} ${path} in the files zip differs`);
  // Each file keeps the time --extract gives it, its directory entry's.
  const times = zipTimes(readFileSync(zip));
  for (const [path, time] of extract.times) assert.equal(times.get(path), time, `${where} ${path}: its time in the files zip`);
  // Every written file links to itself; the first and the last download
  // stand for the rest (Chromium holds back more).
  const links = shown.fileTables.flatMap((t) => t.links);
  assert.equal(links.length, extract.files.size, `${where} the files offered one by one`);
  for (const [text, name] of new Set([links[0], links[links.length - 1]])) {
    const entry = disks.flatMap((d) => d.files.entries.map((e) => ({ e, d }))).find(({ e }) => e.path === text);
    const path = await download(page, section, `table.files[data-disk="${entry.d.number}"] a[download="${name}"]`);
    const expected = extract.files.get(`${stem[0]}/${several ? `disk-${entry.d.number}/` : ''}${entry.e.host_path}`);
    assert.ok(readFileSync(path).equals(expected), `${where} the download of ${text} differs`);
  }
}

// No request went anywhere but the page itself and the blobs it made.
function checkRequests(opened, pageUrl) {
  for (const url of opened.requests) {
    const own = url === pageUrl || url.startsWith(`blob:${opened.pageOrigin}/`);
    assert.ok(own, `the page requested ${url}`);
  }
  assert.deepEqual(opened.errors, [], 'the page logged errors');
}

describe('the page against the command', () => {
  // Each kind of image, what its card says: its tone, and words its
  // verdict, outcome and problems hold.
  const said = {
    'disk-b': { tone: 'ok', verdict: /This is DISK B of the set/, outcome: /All 23 files .* were cut/, problems: [] },
    'disk-c': { tone: 'ok', verdict: /This is DISK C of the set/, outcome: /All 2 files/, problems: [] },
    'disk-a': {
      tone: 'info',
      verdict: /This is DISK A of the set/,
      facts: /^Disk 1: named “DEMO DISK A”, 2D, 80 tracks; its label reads “M K  X1      Sys”\.$/,
      outcome: /DISK A holds no catalogue/,
      problems: [],
    },
    other: {
      tone: 'info',
      verdict: /not one of the set/,
      facts: /^Disk 1: named “OTHER SOFTWARE”, 2D, 80 tracks; its label reads “SOME OTHER DISK”\.$/,
      outcome: /only from DISK B and DISK C/,
      problems: [],
    },
    'b-second': { tone: 'ok', verdict: /holds 2 disks; disk 2 is DISK B/, outcome: /All 23 files/, problems: [] },
    'damaged-b': {
      tone: 'warning',
      verdict: /This is DISK B of the set/,
      outcome: /The cut is incomplete: 22 of 23 files/,
      problems: [/^✗ VIZIVE: missing/, /^⚠ MA001: short: only 1,536 of 3,072 bytes/],
    },
    'not-d88': { tone: 'failed', verdict: /This is not a D88 disk image: 114 bytes, shorter than a disk header\./, outcome: /nothing in the file was read as a disk/, problems: [] },
    hubasic: {
      tone: 'warning',
      verdict: /^. This is a Hu-BASIC disk \(hubasic-2d\), not one of the set\.$/,
      facts: /^The disk holds a Hu-BASIC file system \(hubasic-2d\): 6 files, 1 deleted\.$/,
      outcome: /^6 of 6 files were extracted, not all of them sound/,
      problems: [/^⚠ LONG\.Bin: its size says more than its cluster chain holds.*\(size-exceeds-chain\)$/],
    },
    fat12: {
      tone: 'ok',
      verdict: /^. This is a FAT12 disk \(fat12-bpb\), not one of the set\.$/,
      facts: /^The disk holds a FAT12 file system \(fat12-bpb\), labelled “FILES”: 4 files, 1 deleted\.$/,
      outcome: /^All 4 files of its file system were extracted, each one sound\.$/,
      problems: [],
    },
    'fs-pair': {
      tone: 'warning',
      verdict: /This file holds 2 disks, none of them one of the set; disk 1 is Hu-BASIC \(hubasic-2d\), disk 2 is FAT12 \(fat12-bpb\)\./,
      facts: /^Disk 2 holds a FAT12 file system \(fat12-bpb\), labelled “FILES”: 4 files, 1 deleted\.$/,
      outcome: /^10 of 10 files were extracted/,
      problems: [/^⚠ Disk 1: LONG\.Bin: .*\(size-exceeds-chain\)$/],
    },
  };
  const cases = [
    ['disk-b', 'a DISK B'],
    ['disk-c', 'a DISK C'],
    ['disk-a', 'a DISK A (recognised, nothing to cut)'],
    ['other', "another program's disk"],
    ['b-second', 'two disks, the DISK B second'],
    ['damaged-b', 'a damaged DISK B'],
    ['not-d88', 'a file that is no D88 image'],
    ['disk-b', 'a DISK B named like an option, with a space', '-l disk b.d88'],
    ['other', 'an image named in Japanese', 'ゲーム ディスク.d88'],
    ['hubasic', 'a Hu-BASIC disk: its files extracted, a fault marked'],
    ['fat12', 'a FAT12 disk: its files extracted, sub-folders too'],
    ['fs-pair', 'a Hu-BASIC and a FAT12 disk in one file: disk-1/ and disk-2/'],
  ];
  for (const [kind, what, name] of cases) {
    test(`${what} (${kind})`, async (t) => {
      const opened = await openPage();
      try {
        await pick(opened.page, [image(kind, name)]);
        const shown = await checkImage(opened.page, image(kind, name));
        t.diagnostic(`pick to result: ${shown.ms} ms`);
        const expected = said[kind];
        assert.equal(shown.tone, expected.tone, `${what}: the card's tone`);
        assert.match(shown.verdict, expected.verdict);
        assert.match(shown.outcome, expected.outcome);
        if (expected.facts) assert.ok(shown.facts.some((f) => expected.facts.test(f)), `${what}: what the disk is: ${JSON.stringify(shown.facts)}`);
        assert.equal(shown.problems.length, expected.problems.length, `${what}: problems ${JSON.stringify(shown.problems)}`);
        expected.problems.forEach((words, i) => assert.match(shown.problems[i], words));
        // Shift_JIS texts around a UTF-8 name garble it, in the page as
        // in the command's log; in UTF-8 the name shows as it is.
        if (/[^\x00-\x7f]/.test(name ?? '') && encoding === 'utf-8') assert.ok(shown.messages.includes(name), `${name} is not in the messages`);
        if (what === 'a DISK B') {
          // Decoded right (the same rule decodes the native run's texts).
          assert.ok(shown.messages.startsWith('DISK Bを認識しました.\n'), 'the messages are not decoded right');
          assert.ok(shown.ms < 1000, `a DISK B took ${shown.ms} ms from pick to result`);
        }
        checkRequests(opened, `${origin}/`);
      } finally {
        await opened.context.close();
      }
    });
  }

  test('two images at once', async () => {
    const opened = await openPage();
    try {
      await pick(opened.page, [image('disk-b'), image('damaged-b')]);
      assert.equal(await opened.page.locator('section.image').count(), 2);
      await checkImage(opened.page, image('disk-b'));
      await checkImage(opened.page, image('damaged-b'));
      if (process.env.D88CUT_SCREENSHOT) {
        await opened.page.setViewportSize({ width: 800, height: 760 });
        await opened.page.evaluate(() => window.scrollTo(0, 0));
        await opened.page.screenshot({ path: process.env.D88CUT_SCREENSHOT });
      }
      checkRequests(opened, `${origin}/`);
    } finally {
      await opened.context.close();
    }
  });

  test('images dropped on the page', async () => {
    const opened = await openPage();
    try {
      const paths = [image('disk-c'), image('other')];
      const files = paths.map((path) => ({ name: basename(path), base64: readFileSync(path).toString('base64') }));
      await opened.page.evaluate((dropped) => {
        const transfer = new DataTransfer();
        for (const { name, base64 } of dropped) {
          transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
        }
        document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, files);
      await opened.page.waitForFunction(
        () => document.querySelectorAll('section.image[data-state="done"]').length === 2,
        undefined,
        { timeout: 60_000 },
      );
      for (const path of paths) await checkImage(opened.page, path);
      checkRequests(opened, `${origin}/`);
    } finally {
      await opened.context.close();
    }
  });

  test('opened from file://', async () => {
    const url = pathToFileURL(join(pageDir, 'index.html')).href;
    const opened = await openPage(url);
    try {
      await pick(opened.page, [image('disk-b')]);
      await checkImage(opened.page, image('disk-b'));
      checkRequests(opened, url);
    } finally {
      await opened.context.close();
    }
  });
});

describe('the page on its own', () => {
  test('its policy lets nothing out: no fetch, not even of its own origin; no injected script', async () => {
    const opened = await openPage();
    try {
      const outcome = await opened.page.evaluate(async (target) => {
        const fetched = await fetch(target).then(
          () => 'fetched',
          () => 'blocked',
        );
        const script = document.createElement('script');
        script.textContent = 'window.injected = true';
        document.body.append(script);
        const image = new Image();
        const loaded = await new Promise((done) => {
          image.onload = () => done('loaded');
          image.onerror = () => done('blocked');
          image.src = target + 'LICENSE.txt';
        });
        return { fetched, injected: window.injected === true, loaded };
      }, `${origin}/`);
      assert.deepEqual(outcome, { fetched: 'blocked', injected: false, loaded: 'blocked' });
      assert.deepEqual(served, served.filter((url) => url === '/'), 'the server was asked for more than the page');
    } finally {
      await opened.context.close();
    }
  });

  test('stays responsive on a 100 MiB and a 500 MiB image, read from the file as the tool asks, cut as the command cuts', async (t) => {
    const opened = await openPage();
    try {
      // The longest gap between timer ticks on the page's thread.
      await opened.page.evaluate(() => {
        window.longestGap = 0;
        let last = performance.now();
        window.ticker = setInterval(() => {
          const now = performance.now();
          window.longestGap = Math.max(window.longestGap, now - last);
          last = now;
        }, 10);
      });
      // D88CUT_LARGE_IMAGE: another image to measure with (e.g. one of
      // bench/make_hostile_images), compared with the command all the same.
      const larges = process.env.D88CUT_LARGE_IMAGE
        ? [resolve(process.env.D88CUT_LARGE_IMAGE)]
        : [image('large-b'), image('large-b-500')];
      for (const large of larges) {
        await pick(opened.page, [large]);
        const shown = await checkImage(opened.page, large);
        t.diagnostic(`${basename(large)}: pick to result ${shown.ms} ms`);
      }
      const gap = await opened.page.evaluate(() => {
        clearInterval(window.ticker);
        return window.longestGap;
      });
      t.diagnostic(`longest gap between 10 ms ticks ${Math.round(gap)} ms`);
      assert.ok(gap < 250, `the page's thread stalled for ${Math.round(gap)} ms`);
    } finally {
      await opened.context.close();
    }
  });

  test('usable at 200% zoom, by keyboard, light and dark', async () => {
    // A 1280 px window at 200%: 640 CSS pixels.
    const opened = await openPage(`${origin}/`, { viewport: { width: 640, height: 900 } });
    try {
      const { page } = opened;
      await pick(page, [image('damaged-b')]);
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      assert.ok(overflow <= 0, `the page scrolls sideways by ${overflow} px at 640 px`);
      // The language switch comes first, at the top, then the file input.
      const tabs = [];
      for (let i = 0; i < 3; i++) {
        await page.keyboard.press('Tab');
        tabs.push(await page.evaluate(() => document.activeElement.id || document.activeElement.dataset.language));
      }
      assert.deepEqual(tabs, ['en', 'ja', 'pick'], 'Tab does not reach the file input after the language switch');
      assert.equal(await page.evaluate(() => document.getElementById('pick').labels.length), 1, 'the file input has no label');
      const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      await page.emulateMedia({ colorScheme: 'light' });
      const light = await background();
      await page.emulateMedia({ colorScheme: 'dark' });
      const dark = await background();
      assert.notEqual(light, dark, 'the page has one colour scheme');
    } finally {
      await opened.context.close();
    }
  });

  test('the whole page is 200 KB gzipped at most', (t) => {
    let total = 0;
    for (const name of readdirSync(pageDir)) {
      const size = gzipSync(readFileSync(join(pageDir, name)), { level: 9 }).length;
      t.diagnostic(`${name}: ${size} bytes gzipped`);
      total += size;
    }
    assert.ok(total <= 200 * 1024, `the page is ${total} bytes gzipped`);
  });

  test('the vendored fflate is the pinned package', () => {
    for (const file of ['umd/index.js', 'LICENSE']) {
      const vendored = readFileSync(join(root, 'web/vendor/fflate', basename(file)));
      const pinned = readFileSync(join(here, 'node_modules/fflate', file));
      assert.ok(vendored.equals(pinned), `web/vendor/fflate/${basename(file)} differs from fflate's ${file}`);
    }
  });
});

// The elements that scroll sideways (wider inside than their box), each as
// "tag#id.class: N px"; inline elements have no box of their own.
async function sidewaysScrollers(page) {
  return page.evaluate(() =>
    [document.documentElement, ...document.querySelectorAll('body, body *')]
      .filter((e) => e.clientWidth > 0 && e.scrollWidth > e.clientWidth)
      .map((e) => `${e.tagName.toLowerCase()}${e.id ? `#${e.id}` : ''}${e.className ? `.${e.className}` : ''}: ${e.scrollWidth - e.clientWidth} px`),
  );
}

// A zip of `members` ({name: bytes of the name, data, utf8: the UTF-8 flag,
// method: 0 stored or 8 deflated, crc: a CRC-32 to record in its place}),
// laid out as the zip format has it.
function makeZip(members) {
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const m of members) {
    const stored = m.method === 8 ? deflateRawSync(m.data) : m.data;
    const crc = m.crc ?? crc32(m.data);
    const flags = m.utf8 ? 0x800 : 0;
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(flags, 6);
    local.writeUInt16LE(m.method, 8);
    local.writeUInt32LE(crc >>> 0, 14);
    local.writeUInt32LE(stored.length, 18);
    local.writeUInt32LE(m.data.length, 22);
    local.writeUInt16LE(m.name.length, 26);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(20, 4);
    entry.writeUInt16LE(20, 6);
    entry.writeUInt16LE(flags, 8);
    entry.writeUInt16LE(m.method, 10);
    entry.writeUInt32LE(crc >>> 0, 16);
    entry.writeUInt32LE(stored.length, 20);
    entry.writeUInt32LE(m.data.length, 24);
    entry.writeUInt16LE(m.name.length, 28);
    entry.writeUInt32LE(offset, 42);
    parts.push(local, m.name, stored);
    directory.push(entry, m.name);
    offset += 30 + m.name.length + stored.length;
  }
  const central = Buffer.concat(directory);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(members.length, 8);
  end.writeUInt16LE(members.length, 10);
  end.writeUInt32LE(central.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, central, end]);
}

// A zip of two images (a DISK B deflated, a DISK C stored under a name in
// code page 932 with no UTF-8 flag, in a folder), a text file, and an image
// whose CRC-32 does not match.
function twoImageZip() {
  const path = join(mkdtempSync(join(scratch, 'zip-')), 'two images.ZIP');
  const diskB = readFileSync(image('disk-b', 'zipped-b.d88'));
  const diskC = readFileSync(image('disk-c', 'ゲーム.D77'));
  const cp932 = Buffer.concat([Buffer.from('disks/'), Buffer.from([0x83, 0x51, 0x81, 0x5b, 0x83, 0x80]), Buffer.from('.D77')]);
  writeFileSync(
    path,
    makeZip([
      { name: Buffer.from('zipped-b.d88'), data: diskB, method: 8 },
      { name: Buffer.from('readme.txt'), data: Buffer.from('not an image\n'), method: 0 },
      { name: cp932, data: diskC, method: 0 },
      { name: Buffer.from('broken.88d'), data: diskB, method: 0, crc: 0x12345678 },
    ]),
  );
  return path;
}

// The page as the test's init script leaves it: every worker the page
// makes (window.workers) and, in order, each job it hands one and each
// answer it gets (window.workerLog; window.workerProgress, what the
// worker told of each job before its answer); with `brokenFirst`, the first worker
// made throws on its first job, as a worker that fails does.
function watchWorkers(brokenFirst) {
  const Real = window.Worker;
  window.workers = [];
  window.workerLog = [];
  window.workerProgress = [];
  window.Worker = class extends Real {
    constructor(url, options) {
      const broken = brokenFirst && window.workers.length === 0;
      const failing = 'self.onmessage = () => { throw new Error("out of memory in the test"); };';
      super(broken ? URL.createObjectURL(new Blob([failing], { type: 'text/javascript' })) : url, options);
      window.workers.push(this);
      // The answers only: what the worker tells of a job under way
      // ({progress}, {stage}) is no answer.
      this.addEventListener('message', (event) => {
        if (event.data?.progress || event.data?.stage) window.workerProgress.push(event.data);
        else window.workerLog.push(`answer ${event.data?.id}`);
      });
    }

    postMessage(message, transfer) {
      window.workerLog.push(`job ${message?.id}`);
      super.postMessage(message, transfer);
    }
  };
}

describe("the page's robustness", () => {
  test('a worker that fails fails its image only: a new worker reads the next ones; an answer for no job is passed over', async () => {
    const opened = await openPage(`${origin}/`, {}, { script: watchWorkers, arg: true });
    try {
      const { page } = opened;
      await pick(page, [image('disk-b')]);
      const failed = page.locator('section.image', { has: page.locator('h2', { hasText: 'disk-b.d88' }) });
      assert.equal(await failed.getAttribute('data-state'), 'failed');
      assert.match(await failed.locator('.failed').textContent(), /worker stopped \(.*out of memory in the test/);
      await pick(page, [image('disk-c')]);
      await checkImage(page, image('disk-c'));
      // A stray answer, for an id the page never gave, changes nothing.
      await page.evaluate(() => window.workers.at(-1).dispatchEvent(new MessageEvent('message', { data: { id: 12345 } })));
      await pick(page, [image('damaged-b')]);
      await checkImage(page, image('damaged-b'));
      assert.equal(await page.evaluate(() => window.workers.length), 2, 'one new worker after the failure, and no more');
      assert.deepEqual(opened.errors.filter((e) => !/out of memory in the test/.test(e)), [], 'the page logged errors');
    } finally {
      await opened.context.close();
    }
  });

  test('images run one at a time: each job waits for the answer to the one before', async () => {
    const opened = await openPage(`${origin}/`, {}, { script: watchWorkers, arg: false });
    try {
      const { page } = opened;
      const paths = [image('disk-b'), image('damaged-b'), image('large-b'), image('disk-c')];
      await pick(page, paths);
      const log = await page.evaluate(() => window.workerLog);
      assert.deepEqual(log, ['job 0', 'answer 0', 'job 1', 'answer 1', 'job 2', 'answer 2', 'job 3', 'answer 3']);
      // The 100 MiB image was not read whole before the tool ran: the
      // tool read what it needed of it from the file.
      const told = (await page.evaluate(() => window.workerProgress)).filter((m) => m.id === 2);
      assert.deepEqual(told, [{ id: 2, stage: 'running' }], "what the worker told of the large image's job");
      for (const path of [image('disk-b'), image('disk-c')]) await checkImage(page, path);
      checkRequests(opened, `${origin}/`);
    } finally {
      await opened.context.close();
    }
  });

  test('a zip holding two images: each image cut as if picked, a damaged member with its reason', async () => {
    const opened = await openPage();
    try {
      const { page } = opened;
      const zip = twoImageZip();
      await pick(page, [zip]);
      const zipSection = page.locator('section.image', { has: page.locator('h2', { hasText: /^two images\.ZIP$/ }) });
      assert.equal(await zipSection.getAttribute('data-members'), '3');
      // Each member under its name in the zip, the CP932 one read as such.
      const headings = await page.locator('section.image h2').allTextContents();
      assert.deepEqual(headings, [
        'two images.ZIP',
        'two images.ZIP: zipped-b.d88',
        'two images.ZIP: disks/ゲーム.D77',
        'two images.ZIP: broken.88d',
      ]);
      assert.match(await zipSection.locator('.verdict').textContent(), /A ZIP archive with 3 disk images in it, each below/);
      const zippedB = await checkImage(page, image('disk-b', 'zipped-b.d88'));
      assert.match(zippedB.verdict, /This is DISK B of the set/);
      const zippedC = await checkImage(page, image('disk-c', 'ゲーム.D77'));
      assert.match(zippedC.verdict, /This is DISK C of the set/);
      const broken = page.locator('section.image', { has: page.locator('h2', { hasText: 'broken.88d' }) });
      assert.equal(await broken.getAttribute('data-state'), 'failed');
      assert.match(await broken.locator('.failed').textContent(), /broken\.88d could not be read from the zip: its CRC-32 does not match/);
      // The reason in the page's other language too.
      await page.click('#language button[data-language="ja"]');
      assert.match(await broken.locator('.failed').textContent(), /broken\.88dをzipから読み出せませんでした: CRC-32が一致しません/);
      checkRequests(opened, `${origin}/`);
    } finally {
      await opened.context.close();
    }
  });

  test('a file that is no zip, named .zip, says why it could not be read', async () => {
    const opened = await openPage();
    try {
      const path = join(mkdtempSync(join(scratch, 'zip-')), 'not really.zip');
      writeFileSync(path, readFileSync(image('disk-b')));
      await pick(opened.page, [path]);
      const section = opened.page.locator('section.image');
      assert.equal(await section.getAttribute('data-state'), 'failed');
      assert.match(await section.locator('.failed').textContent(), /could not be read: no ZIP central directory/);
    } finally {
      await opened.context.close();
    }
  });

  test('nothing scrolls sideways at 320 CSS px, nor at 640 (200 %)', async () => {
    for (const width of [320, 640]) {
      const opened = await openPage(`${origin}/`, { viewport: { width, height: 800 } });
      try {
        const { page } = opened;
        const longName = 'an-image-whose-name-has-no-space-to-break-it-at-all-0123456789.d88';
        await pick(page, [image('damaged-b'), image('b-second', longName), twoImageZip(), image('fs-pair')]);
        // Every details disclosure open: the tool's output in them too.
        await page.evaluate(() => {
          for (const details of document.querySelectorAll('details')) details.open = true;
        });
        assert.deepEqual(await sidewaysScrollers(page), [], `blocks that scroll sideways at ${width} px`);
        // The summary, the messages' last line, is inside its block.
        const cut = await page.evaluate(() => {
          const pre = document.querySelector('pre.messages');
          return pre.scrollWidth - pre.clientWidth;
        });
        assert.ok(cut <= 0, `the messages block hides ${cut} px at ${width} px`);
      } finally {
        await opened.context.close();
      }
    }
  });

  test('with JavaScript off the page says it needs it and shows no file input', async () => {
    const off = await openPage(`${origin}/`, { javaScriptEnabled: false });
    try {
      assert.ok(await off.page.locator('p.noscript').isVisible(), 'the noscript message is not shown');
      assert.match(await off.page.locator('p.noscript').textContent(), /needs JavaScript/);
      assert.equal(await off.page.locator('#pick').isVisible(), false, 'a file input that would do nothing is shown');
    } finally {
      await off.context.close();
    }
    const on = await openPage();
    try {
      assert.equal(await on.page.locator('p.noscript').count(), 0);
      assert.ok(await on.page.locator('#pick').isVisible());
      // Any file can be picked: a zip, or an image under a name of its own.
      assert.equal(await on.page.locator('#pick').getAttribute('accept'), null);
    } finally {
      await on.context.close();
    }
  });

  test('Clear takes the results away and revokes every object URL the page made', async () => {
    const countUrls = () => {
      window.liveUrls = new Set();
      const create = URL.createObjectURL;
      const revoke = URL.revokeObjectURL;
      URL.createObjectURL = (object) => {
        const url = create.call(URL, object);
        window.liveUrls.add(url);
        return url;
      };
      URL.revokeObjectURL = (url) => {
        window.liveUrls.delete(url);
        revoke.call(URL, url);
      };
    };
    const opened = await openPage(`${origin}/`, {}, { script: countUrls });
    try {
      const { page } = opened;
      await pick(page, [image('disk-b'), image('disk-c')]);
      const links = await page.locator('a[download]').count();
      assert.ok(links > 0);
      // The worker's script URL is revoked once the worker has it; the
      // downloads keep theirs while shown.
      assert.equal(await page.evaluate(() => window.liveUrls.size), links);
      await page.click('#clear');
      assert.equal(await page.locator('section.image').count(), 0);
      assert.equal(await page.evaluate(() => window.liveUrls.size), 0, 'object URLs left after Clear');
      assert.equal(await page.locator('#clear').isVisible(), false);
      // The page works on after it.
      await pick(page, [image('disk-b')]);
      await checkImage(page, image('disk-b'));
    } finally {
      await opened.context.close();
    }
  });

  test('an image over 2 GiB is refused with its size as the reason', async () => {
    const path = join(mkdtempSync(join(scratch, 'huge-')), 'huge.d88');
    const fd = openSync(path, 'w');
    ftruncateSync(fd, 2 ** 31 + 4096);  // sparse: no disk space
    closeSync(fd);
    const opened = await openPage();
    try {
      await pick(opened.page, [path]);
      const section = opened.page.locator('section.image');
      assert.equal(await section.getAttribute('data-state'), 'failed');
      assert.match(await section.locator('.failed').textContent(), /it is 2,147,487,744 bytes, more than the 2,147,483,647 bytes \(2 GiB\) this page can read/);
      // The page goes on reading other images.
      await pick(opened.page, [image('disk-b')]);
      await checkImage(opened.page, image('disk-b'));
    } finally {
      await opened.context.close();
      rmSync(path);
    }
  });
});

// A document of `d88cut --list --format=json` for one image, made here to
// its schema: a file `path` holding `disks` (see fixtureDisk), the first
// of the set the default.
function fixtureDocument(path, { disks = [], d88 = true, reason = null, error = null, size = 348848 } = {}) {
  const hex = (text) => Buffer.from(text).toString('hex');
  return {
    schema: 'd88cut-list',
    version: 2,
    tool_version: '3.0.0',
    images: [
      {
        path,
        path_hex: hex(path),
        size,
        d88,
        not_d88_reason: reason,
        more_disk_headers: false,
        disks,
        default_disk: disks.find((d) => d.set_disk !== null)?.number ?? null,
        error,
      },
    ],
  };
}

// The files of a fixture disk: none (each reader's refusal), or the file
// system `fileSystem` (variant `variant`) holding `entries` ({path, type,
// size, faults, deleted, directory, attributes}).
function fixtureFiles({ fileSystem = null, variant = null, entries = [], notes = [] } = {}) {
  const live = entries.filter((e) => !e.deleted);
  return {
    file_system: fileSystem,
    variant,
    label: null,
    count: live.filter((e) => !e.directory).length,
    deleted: entries.length - live.length,
    refusals: fileSystem ? null : { fat12: 'no BPB', fbasic: 'no ID sector', n88: 'no system track', hubasic: 'FAT byte 0 is not 0x01' },
    notes,
    entries: entries.map((e) => ({
      path: e.path,
      path_hex: Buffer.from(e.path).toString('hex'),
      host_path: e.path,
      deleted: e.deleted ?? false,
      directory: e.directory ?? false,
      type: e.type ?? (e.directory ? 'dir' : 'bin'),
      attributes: e.attributes ?? [],
      size: e.deleted || e.directory ? null : e.size,
      size_field: e.deleted || e.directory ? null : e.size,
      crc32: e.deleted || e.directory ? null : '00000000',
      faults: e.faults ?? [],
      first_cluster: e.deleted ? null : 3,
      clusters: e.deleted ? null : 1,
      load: 0,
      exec: 0,
      end: null,
      loadm_length: null,
      date: '86-04-21 13:45:00',
    })),
  };
}

// A disk of such a document: DISK `set` (or none, null) named `name`, with
// `catalogue` ({name, length, status, read, marked, reason}), `notes` and
// `files` (fixtureFiles).
function fixtureDisk(number, set, { name = `DEMO DISK ${set}`, catalogue = [], notes = [], files = fixtureFiles() } = {}) {
  return {
    number,
    offset: (number - 1) * 348848,
    size_field: 348848,
    name,
    name_hex: Buffer.from(name).toString('hex'),
    media: '2D',
    media_byte: 0,
    write_protect: 'none',
    write_protect_byte: 0,
    tracks: 80,
    notes,
    sectors: { text: '80 tracks x 16 x 256 bytes' },
    label: { text: 'SOME LABEL       ', hex: '' },
    set_disk: set,
    selection: set === null ? null : 'default',
    catalogue: catalogue.map((c) => ({
      name: c.name,
      name_hex: Buffer.from(c.name).toString('hex'),
      length: c.length,
      status: c.status ?? 'complete',
      bytes_from_disk: c.read ?? (c.status === 'missing' ? 0 : c.length),
      crc32: c.status === 'missing' ? null : '00000000',
      marked: c.marked ?? 0,
      marked_reason: c.reason ?? null,
    })),
    files,
  };
}

// A damaged DISK B as a document: a file missing, one short, one with
// marked sectors, a note on the disk; it is the second of two disks.
function damagedDocument() {
  return fixtureDocument('damaged.d88', {
    disks: [
      fixtureDisk(1, null, { name: 'OTHER' }),
      fixtureDisk(2, 'B', {
        notes: [{ keyword: 'truncated', text: 'the file ends 544 bytes into this disk of 348848 bytes' }],
        catalogue: [
          { name: 'VIZIVE', length: 1024, status: 'missing' },
          { name: 'ZEDODA', length: 768 },
          { name: 'MA001', length: 3072, status: 'short', read: 1536 },
          { name: 'MA002', length: 3072, marked: 2, reason: 'data CRC error' },
        ],
      }),
    ],
  });
}

describe("the cards' words, from documents made to the schema", () => {
  // texts.js and card.js as the page runs them, in a context of their own.
  const scripts = runInNewContext(
    `${readFileSync(join(root, 'web/texts.js'), 'utf8')}\n${readFileSync(join(root, 'web/card.js'), 'utf8')}\n` +
      '({ TEXTS, describeImage, folderStems, pageLanguage })',
  );
  const { TEXTS, describeImage, folderStems, pageLanguage } = scripts;

  test('each kind of image: its verdict, what was cut, what is wrong', () => {
    const catalogue = [{ name: 'VIZIVE', length: 1024 }, { name: 'ZEDODA', length: 768 }];
    const cases = [
      // [what, document's image, cut status, files written, tone, verdict, headline, outcome, problems]
      ['DISK B', fixtureDocument('b.d88', { disks: [fixtureDisk(1, 'B', { catalogue })] }), 0, ['VIZIVE', 'ZEDODA'],
        'ok', 'DISK B', /^This is DISK B of the set\.$/, /All 2 files/, []],
      ['a damaged DISK B, second of two disks', damagedDocument(), 2, ['ZEDODA', 'MA001', 'MA002'],
        'warning', 'DISK B (disk 2 of 2)', /holds 2 disks; disk 2 is DISK B/, /incomplete: 3 of 4 files were written/,
        [/^Disk 2: the file ends 544/, /^VIZIVE: missing: not created/, /^MA001: short: only 1,536 of 3,072 bytes/,
          /^MA002: complete; 2 sectors the image marks as not read cleanly when the disk was copied \(data CRC error\)/]],
      ['a DISK B whose cut failed', fixtureDocument('b.d88', { disks: [fixtureDisk(1, 'B', { catalogue })] }), 1, ['VIZIVE'],
        'failed', 'DISK B', /DISK B/, /The cut failed \(the tool ended with exit status 1\)/, [/^ZEDODA: not written/]],
      ['DISK A', fixtureDocument('a.d88', { disks: [fixtureDisk(1, 'A')] }), 0, [],
        'info', 'DISK A', /^This is DISK A of the set\.$/, /DISK A holds no catalogue/, []],
      ['no disk of the set', fixtureDocument('o.d88', { disks: [fixtureDisk(1, null, { name: 'GAME' }), fixtureDisk(2, null)] }), 0, [],
        'info', 'no disk of the set', /none of its 2 disks is one of the set/, /only from DISK B and DISK C/, []],
      ['a zip', fixtureDocument('x.d88', { d88: false, reason: 'ZIP archive: unzip it first', disks: [] }), 1, [],
        'failed', 'not a D88 image', /^This is not a D88 disk image: ZIP archive: unzip it first\.$/, /nothing in the file/, []],
      ['a file that cannot be opened', fixtureDocument('gone.d88', { error: { message: 'gone.d88: No such file or directory' }, size: null }), 1, [],
        'failed', 'could not be read', /could not read this file: gone\.d88: No such file/, /Nothing was cut/, []],
    ];
    for (const [what, document, status, written, tone, verdict, headline, outcome, problems] of cases) {
      const card = describeImage(document.images[0], status, written, TEXTS.en, null);
      assert.equal(card.tone, tone, `${what}: tone`);
      assert.equal(card.verdict, verdict, `${what}: verdict`);
      assert.match(card.headline, headline, `${what}: headline`);
      assert.match(card.outcome, outcome, `${what}: outcome`);
      assert.equal(card.problems.length, problems.length, `${what}: problems ${JSON.stringify(card.problems)}`);
      problems.forEach((words, i) => assert.match(card.problems[i].text, words, `${what}: problem ${i}`));
      // The same card in Japanese: every text there, none of them English
      // where the English has words of its own.
      const ja = describeImage(document.images[0], status, written, TEXTS.ja, null);
      assert.equal(ja.tone, tone, `${what}: tone in Japanese`);
      assert.equal(ja.problems.length, problems.length, `${what}: problems in Japanese`);
      for (const text of [ja.headline, ja.outcome, ...ja.facts]) assert.match(text, /[ぁ-んァ-ン一-龯]/, `${what}: "${text}" is not Japanese`);
      for (const text of [card.verdict, card.headline, card.outcome, ...card.facts, ...card.problems.map((p) => p.text)]) {
        assert.doesNotMatch(text, /d88cut --list/, `${what}: a terminal hint`);
      }
    }
    // The disks of a file with none of the set are named, the label too.
    const other = describeImage(fixtureDocument('o.d88', { disks: [fixtureDisk(1, null, { name: 'GAME' })] }).images[0], 0, [], TEXTS.en, null);
    assert.deepEqual([...other.facts], [
      'The file is 348,848 bytes long.',
      'Disk 1: named “GAME”, 2D, 80 tracks; its label reads “SOME LABEL”.',
      'No file system was recognised on disk 1.',
    ]);
    // With no document, the card says why.
    const none = describeImage(null, 1, [], TEXTS.en, 'exit status 1, no JSON listing');
    assert.equal(none.tone, 'failed');
    assert.match(none.headline, /could not read what the tool said of this file \(exit status 1, no JSON listing\)/);
  });

  test("a disk's files: each row's state and tone, faults in words, what the card says of the extraction", () => {
    const hu = fixtureFiles({
      fileSystem: 'hubasic',
      variant: 'hubasic-2d',
      entries: [
        { path: 'GAME.Bin', size: 9000 },
        { path: 'GONE.Bin', deleted: true },
        { path: 'LONG.Bin', size: 256, faults: ['size-exceeds-chain', 'cross-linked'] },
        { path: 'ODD.Bin', size: 5, faults: ['bad-attribute'] },
        { path: 'SUB', directory: true },
        { path: 'SUB/BIG.Bin', size: 70000, faults: ['budget'] },
      ],
    });
    const written = ['GAME.Bin', 'LONG.Bin', 'ODD.Bin'];
    const one = fixtureDocument('hu.d88', { disks: [fixtureDisk(1, null, { name: 'HU', files: hu })] }).images[0];
    // [what, image, extraction, tone, verdict, headline, files outcome, problems, the rows' tones]
    const cases = [
      ['a Hu-BASIC disk, a file past the budget', one, { status: 1, paths: written },
        'failed', 'Hu-BASIC', /^This is a Hu-BASIC disk \(hubasic-2d\), not one of the set\.$/,
        /^The extraction failed \(the tool ended with exit status 1\); 3 of 4 files were written/,
        [/^LONG\.Bin: its size says more .*\(size-exceeds-chain\); it shares clusters .*\(cross-linked\)$/, /^SUB\/BIG\.Bin: not written; past what the tool reads .*\(budget\)$/],
        ['ok', 'warning', 'info', 'ok', 'missing']],
      ['a disk of the set with a file system, second of two', fixtureDocument('a.d88', {
        disks: [fixtureDisk(1, null, { name: 'OTHER' }), fixtureDisk(2, 'A', { files: fixtureFiles({ fileSystem: 'fat12', variant: 'fat12-bpb', entries: [{ path: 'A.TXT', size: 3, type: 'file' }] }) })],
      }).images[0], { status: 0, paths: ['disk-2/A.TXT'] },
        'ok', 'DISK A (disk 2 of 2)', /^This file holds 2 disks; disk 2 is DISK A of the set\.$/,
        /^The one file of its file system was extracted, sound\.$/, [], ['ok']],
      ['a FAT12 disk whose FAT copies differ', fixtureDocument('f.d88', {
        disks: [fixtureDisk(1, null, { files: fixtureFiles({ fileSystem: 'fat12', variant: 'fat12-bpb', notes: ['fat-copies-differ (copy 1 used)'], entries: [{ path: 'A.TXT', size: 3, type: 'file' }] }) })],
      }).images[0], { status: 2, paths: ['A.TXT'] },
        'warning', 'FAT12', /^This is a FAT12 disk \(fat12-bpb\), not one of the set\.$/,
        /^1 of 1 file were extracted, not all of them sound/, [/^the file system: fat-copies-differ \(copy 1 used\)$/], ['ok']],
    ];
    for (const [what, entry, extract, tone, verdict, headline, filesOutcome, problems, tones] of cases) {
      for (const language of ['en', 'ja']) {
        const card = describeImage(entry, 0, [], TEXTS[language], null, extract);
        assert.equal(card.tone, tone, `${what} (${language}): tone`);
        assert.deepEqual(card.fileSystems.flatMap((d) => d.rows.map((r) => r.tone)), tones, `${what} (${language}): the rows' tones`);
        assert.equal(card.problems.length, problems.length, `${what} (${language}): problems ${JSON.stringify(card.problems)}`);
        if (language === 'ja') {
          for (const text of [card.headline, card.filesOutcome, ...card.problems.map((p) => p.text)]) assert.match(text, /[ぁ-んァ-ン一-龯]/, `${what}: "${text}" is not Japanese`);
          continue;
        }
        assert.equal(card.verdict, verdict, `${what}: verdict`);
        assert.match(card.headline, headline, `${what}: headline`);
        assert.match(card.filesOutcome, filesOutcome, `${what}: the files' outcome`);
        problems.forEach((words, i) => assert.match(card.problems[i].text, words, `${what}: problem ${i}`));
      }
    }
    const [disk] = describeImage(one, 0, [], TEXTS.en, null, { status: 1, paths: written }).fileSystems;
    assert.deepEqual([...disk.deleted], ['GONE.Bin']);
    assert.deepEqual(disk.rows.map((r) => r.written), ['GAME.Bin', 'LONG.Bin', 'ODD.Bin', null, null]);
    // A disk with no file system, no disk of the set: said among the facts,
    // and no extraction asked for.
    const bare = describeImage(fixtureDocument('o.d88', { disks: [fixtureDisk(1, null, { name: 'GAME' })] }).images[0], 0, [], TEXTS.en, null, null);
    assert.equal(bare.tone, 'info');
    assert.equal(bare.fileSystems.length, 0);
    assert.ok(bare.facts.includes('No file system was recognised on disk 1.'), JSON.stringify(bare.facts));
  });

  test("the fixtures have the keys of the tool's own JSON listing", () => {
    // Each object's keys, in order, and those of the objects in it (an
    // array's by its first element); null and scalars alike.
    const shape = (value) => {
      if (Array.isArray(value)) return value.length === 0 ? [] : [shape(value[0])];
      if (value === null || typeof value !== 'object') return 'value';
      return Object.fromEntries(Object.entries(value).map(([key, inner]) => [key, shape(inner)]));
    };
    const keysOf = (value) => JSON.stringify(shape(value), (key, inner) => (inner === 'value' ? 0 : inner));
    const native = nativeDocument(image('damaged-b'));
    const fixture = damagedDocument();
    const disk = (document) => document.images[0].disks.find((d) => d.set_disk === 'B');
    assert.deepEqual(Object.keys(fixture), Object.keys(native));
    assert.deepEqual(Object.keys(fixture.images[0]), Object.keys(native.images[0]));
    const { catalogue: fixtureCatalogue, notes: fixtureNotes, ...fixtureDisk } = disk(fixture);
    const { catalogue: nativeCatalogue, notes: _notes, ...nativeDisk } = disk(native);
    assert.equal(keysOf(fixtureDisk), keysOf(nativeDisk), "a disk's keys");
    assert.equal(keysOf(fixtureCatalogue[0]), keysOf(nativeCatalogue[0]), "a catalogue entry's keys");
    // A disk with a file system, and an entry of it.
    const nativeFiles = nativeDocument(image('hubasic')).images[0].disks[0].files;
    const hu = fixtureFiles({ fileSystem: 'hubasic', variant: 'hubasic-2d', entries: [{ path: 'A.Bin', size: 1 }] });
    assert.equal(keysOf({ ...hu, entries: [] }), keysOf({ ...nativeFiles, entries: [] }), "a disk's files' keys");
    assert.equal(keysOf(hu.entries[0]), keysOf(nativeFiles.entries[0]), "a file's keys");
    assert.deepEqual(Object.keys(fixtureNotes[0]), ['keyword', 'text']);
  });

  test("Download all's folders: the base name less its last extension, case-folded equals numbered", () => {
    assert.deepEqual(
      [...folderStems(['game.d88', 'GAME.D77', 'Game.88d', 'disks/game', '.d88', 'a.b.d88', 'ゲーム.d88', 'x', 'X.', 'game~2.d88', '...d88', '..d88', 'a:b?.d88'])],
      ['game', 'GAME~2', 'Game~3', 'game~4', '_', 'a.b', 'ゲーム', 'x', 'X~2', 'game~2~2', '_~2', '_~3', 'a_b_'],
    );
  });

  test("the page's language follows the browser's: Japanese for ja, English for the rest", () => {
    const cases = [['ja', 'ja'], ['ja-JP', 'ja'], ['JA', 'ja'], ['en-US', 'en'], ['de', 'en'], ['', 'en'], [undefined, 'en'], ['jav', 'en']];
    for (const [browser, page] of cases) assert.equal(pageLanguage(browser), page, `navigator.language ${browser}`);
    assert.deepEqual(Object.keys(TEXTS.ja).sort(), Object.keys(TEXTS.en).sort(), 'a text in one language only');
    assert.deepEqual(Object.keys(TEXTS.ja.reasons).sort(), Object.keys(TEXTS.en.reasons).sort(), 'a reason in one language only');
  });
});

// The members of an unpacked zip (name -> bytes) are exactly `expected`'s
// (a Map of name -> Buffer), byte for byte.
function assertZipHolds(members, expected) {
  assert.deepEqual(Object.keys(members).sort(), [...expected.keys()].sort(), "the zip's names");
  for (const [name, bytes] of expected) assert.ok(Buffer.from(members[name]).equals(bytes), `${name} differs in the zip`);
}

// Shows a card for `document` (a fixture) in the page as a result of the
// worker would: a cut that ended with `status` and wrote `files`, its
// messages `messages`.
async function injectCard(page, document, status, files, messages) {
  await page.evaluate(
    ({ document, status, files, messages }) => {
      const name = document.images[0].path;
      const card = newCard(name, name);
      const run = (args, text) => ({ args, status, parts: [{ stream: 'err', text }] });
      card.state = 'done';
      card.ms = 1;
      card.result = {
        document,
        noDocument: null,
        cut: run(['--encoding=utf-8', '-C', '/out', '--', name], messages),
        list: run(['--encoding=utf-8', '--list', '--', name], ''),
        files: files.map((f) => ({ name: f, bytes: new TextEncoder().encode(f), crc: 0 })),
        zip: new Uint8Array(22),
      };
      cards.unshift(card);
      results.prepend(card.section);
      update(card);
    },
    { document, status, files, messages },
  );
}

describe('the cards in the page', () => {
  test('a damaged DISK B, a DISK B, a DISK A, a file that is no D88 image, a zip of two and two disks with file systems: light, dark, 640 px at 200 %', async () => {
    const shots = process.env.D88CUT_SCREENSHOTS ? resolve(process.env.D88CUT_SCREENSHOTS) : null;
    if (shots) mkdirSync(shots, { recursive: true });
    const picked = [image('damaged-b'), image('disk-b'), image('disk-a'), image('not-d88'), twoImageZip(), image('fs-pair')];
    const modes = [
      ['light', { viewport: { width: 760, height: 1000 }, colorScheme: 'light' }],
      ['dark', { viewport: { width: 760, height: 1000 }, colorScheme: 'dark' }],
      ['640-200', { viewport: { width: 640, height: 640 }, deviceScaleFactor: 2, colorScheme: 'light' }],
      ['ja', { viewport: { width: 760, height: 1000 }, colorScheme: 'light', locale: 'ja-JP' }],
    ];
    for (const [mode, options] of modes) {
      const opened = await openPage(`${origin}/`, options);
      try {
        const { page } = opened;
        await pick(page, picked);
        await page.waitForFunction(() => !document.querySelector('section.image[data-state="working"]'), undefined, { timeout: 60_000 });
        const tones = await page.locator('#overview-list li').evaluateAll((lis) => lis.map((li) => li.className));
        assert.deepEqual(tones, ['tone-warning', 'tone-ok', 'tone-info', 'tone-failed', 'tone-info', 'tone-ok', 'tone-ok', 'tone-failed', 'tone-warning'], `${mode}: the overview`);
        await page.evaluate(() => {
          for (const details of document.querySelectorAll('details')) details.open = true;
        });
        assert.deepEqual(await sidewaysScrollers(page), [], `${mode}: blocks that scroll sideways`);
        await page.evaluate(() => {
          for (const details of document.querySelectorAll('details')) details.open = false;
        });
        if (shots) {
          const top = mode === '640-200' ? await page.locator('#overview').boundingBox() : { y: 0 };
          const { width, height } = options.viewport;
          await page.screenshot({ path: join(shots, `page-${mode}.png`), fullPage: true, clip: { x: 0, y: top.y, width, height } });
          if (mode === 'light') {
            const crops = [['damaged-b.d88', 'damaged-b'], ['disk-a.d88', 'disk-a'], ['not-d88.d88', 'not-d88'], ['two images.ZIP', 'zip'], ['fs-pair.d88', 'files']];
            for (const [file, name] of crops) {
              const card = page.locator('section.card', { has: page.locator('h2', { hasText: new RegExp(`^${file.replace('.', '\\.')}$`) }) });
              // The card with a margin; the zip's with the start of its
              // first member's; the damaged DISK B's to its table's first rows,
              // the file systems' to their first disk's table.
              const box = await card.boundingBox();
              const height = { zip: 420, 'damaged-b': 560, files: 900 }[name] ?? box.height;
              const clip = { x: box.x - 12, y: box.y, width: box.width + 24, height };
              await page.screenshot({ path: join(shots, `card-${name}.png`), fullPage: true, clip });
            }
          }
        }
      } finally {
        await opened.context.close();
      }
    }
  });

  test("Download all: one zip, a folder per image with its cut's files; the overview a line per image", async () => {
    const opened = await openPage();
    try {
      const { page } = opened;
      const picked = [
        image('disk-b'),
        image('damaged-b', 'DISK-B.D77'),
        twoImageZip(),
        image('disk-a'),
        image('disk-c', '.d88'),
      ];
      await pick(page, picked);
      await page.waitForFunction(() => !document.querySelector('section.image[data-state="working"]'), undefined, { timeout: 60_000 });
      const lines = await page.locator('#overview-list li').allTextContents();
      assert.equal(lines.length, 8, `the overview: ${JSON.stringify(lines)}`);
      assert.deepEqual(
        lines.map((line) => line.replace(/:.*/, '').slice(2)),
        ['disk-b.d88', 'DISK-B.D77', 'two images.ZIP', 'two images.ZIP', 'two images.ZIP', 'two images.ZIP', 'disk-a.d88', '.d88'],
      );
      assert.match(lines[2], /^ℹ two images\.ZIP: ZIP archive, 3 disk images$/);
      assert.match(lines[5], /^✗ two images\.ZIP: broken\.88d: could not be read$/);
      // The status line sums them all up, not only the last one read.
      assert.equal(await page.textContent('#status'), '7 images read, 1 with problems, 1 failed.');

      const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#download-all')]);
      assert.equal(saved.suggestedFilename(), 'd88cut-files.zip');
      const path = join(mkdtempSync(join(scratch, 'all-')), 'all.zip');
      await saved.saveAs(path);
      // unzip checks each member's CRC-32.
      const tested = spawnSync('unzip', ['-tq', path]);
      assert.equal(tested.status, 0, `unzip -t: ${tested.stdout}${tested.stderr}`);
      const members = unzipSync(readFileSync(path));
      const expected = new Map();
      for (const [folder, imagePath] of [
        ['disk-b', image('disk-b')],
        ['DISK-B~2', image('damaged-b', 'DISK-B.D77')],
        ['zipped-b', image('disk-b', 'zipped-b.d88')],
        ['ゲーム', image('disk-c', 'ゲーム.D77')],
        ['_', image('disk-c', '.d88')],
      ]) {
        expected.set(`${folder}/`, Buffer.alloc(0));
        for (const [name, bytes] of nativeCut(imagePath).files) expected.set(`${folder}/${name}`, bytes);
      }
      assertZipHolds(members, expected);
      checkRequests(opened, `${origin}/`);
    } finally {
      await opened.context.close();
    }
  });

  test("Download all: each image's extracted files in STEM/files/ (disk-K/ for a file of several disks) beside its cut's", async () => {
    const opened = await openPage();
    try {
      const { page } = opened;
      const picked = [image('hubasic'), image('fs-pair'), image('disk-c'), image('fat12', 'FS-PAIR.d77')];
      await pick(page, picked);
      const lines = await page.locator('#overview-list li').allTextContents();
      assert.deepEqual(lines, [
        '⚠ hubasic.d88: Hu-BASIC · 6 files · 1 problem',
        '⚠ fs-pair.d88: Hu-BASIC, FAT12 (2 disks) · 10 files · 1 problem',
        '✓ disk-c.d88: DISK C · 2 files · no problem',
        '✓ FS-PAIR.d77: FAT12 · 4 files · no problem',
      ]);
      const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#download-all')]);
      const path = join(mkdtempSync(join(scratch, 'all-')), 'all.zip');
      await saved.saveAs(path);
      const tested = spawnSync('unzip', ['-tq', path]);
      assert.equal(tested.status, 0, `unzip -t: ${tested.stdout}${tested.stderr}`);
      const members = unzipSync(readFileSync(path));
      const expected = new Map();
      // Each folder the zip holds, as fflate stores a folder: an empty member.
      const add = (name, bytes) => {
        const parts = name.split('/');
        for (let i = 1; i < parts.length; i++) expected.set(`${parts.slice(0, i).join('/')}/`, Buffer.alloc(0));
        expected.set(name, bytes);
      };
      for (const [folder, imagePath] of [
        ['hubasic', image('hubasic')],
        ['fs-pair', image('fs-pair')],
        ['disk-c', image('disk-c')],
        ['FS-PAIR~2', image('fat12', 'FS-PAIR.d77')],
      ]) {
        for (const [name, bytes] of nativeCut(imagePath).files) add(`${folder}/${name}`, bytes);
        // --extract's STEM/ gives way to the image's folder and files/.
        for (const [name, bytes] of nativeExtract(imagePath).files) add(`${folder}/files/${name.slice(name.indexOf('/') + 1)}`, bytes);
      }
      assert.ok(expected.has('fs-pair/files/disk-2/DOCS/NOTES.TXT'), 'the multi-disk file has no disk-2/ in the expectation');
      assertZipHolds(members, expected);
      checkRequests(opened, `${origin}/`);
    } finally {
      await opened.context.close();
    }
  });

  test('a damaged DISK B: problems marked by icon and words, only its disk in the table, one download; in Japanese too', async () => {
    const opened = await openPage();
    try {
      const { page } = opened;
      const messages = 'DISK Bを認識しました.\nVIZIVE: 最初のセクタが見つからないため作成しませんでした.\n';
      await injectCard(page, damagedDocument(), 2, ['ZEDODA', 'MA001', 'MA002'], messages);
      const card = page.locator('section.card');
      const rows = () =>
        card.locator('table.catalogue tbody tr').evaluateAll((trs) =>
          trs.map((tr) => [tr.className, tr.querySelector('.icon').textContent, tr.querySelector('td.state').textContent.trim()]),
        );
      assert.deepEqual(await rows(), [
        ['tone-missing', '✗', '✗ missing: not created, its first sector is not on the disk'],
        ['tone-ok', '✓', '✓ complete'],
        ['tone-warning', '⚠', '⚠ short: only 1,536 of 3,072 bytes were on the disk; the rest is filled with zeros'],
        ['tone-warning', '⚠', '⚠ complete; 2 sectors the image marks as not read cleanly when the disk was copied (data CRC error)'],
      ]);
      assert.equal(await card.getAttribute('data-tone'), 'warning');
      assert.equal(await card.locator('.problems li').count(), 4);
      assert.equal(await card.locator('a.button').count(), 1, 'more than one prominent download');
      assert.equal(await card.locator('details.details').getAttribute('open'), null, "the tool's output is not folded away");
      const overviewLine = () => page.locator('#overview-list li').first().textContent();
      assert.equal(await overviewLine(), '⚠ damaged.d88: DISK B (disk 2 of 2) · 3 files · 4 problems');
      assert.ok(await page.locator('#download-all').isEnabled());

      await page.click('#language button[data-language="ja"]');
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
      assert.deepEqual((await rows()).map((r) => r[2].split(':')[0]), ['✗ 欠落', '✓ 完全', '⚠ 不足', '⚠ 完全; ディスクの吸い出し時に正しく読めなかったと記録されたセクタが2個あります(data CRC error)']);
      assert.equal(await overviewLine(), '⚠ damaged.d88: DISK B(2枚中2枚目) · 3ファイル · 問題4件');
      assert.match(await card.locator('.verdict').textContent(), /2枚のディスクがあり, 2枚目がセットのDISK Bです/);
      // The tool's own words stay as it wrote them.
      assert.equal(await card.locator('pre.messages').textContent(), messages);
      assert.ok(await page.locator('#about div[data-lang="ja"]').isVisible());
      assert.equal(await page.locator('#about div[data-lang="en"]').isVisible(), false);
      // The links made anew for the language are the only ones left.
      await page.click('#language button[data-language="en"]');
      assert.match(await card.locator('.verdict').textContent(), /This file holds 2 disks; disk 2 is DISK B of the set/);
      assert.deepEqual(opened.errors, []);
    } finally {
      await opened.context.close();
    }
  });

  test('a browser in Japanese gets the page in Japanese, and a switch to English', async () => {
    const opened = await openPage(`${origin}/`, { locale: 'ja-JP' });
    try {
      const { page } = opened;
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
      assert.equal(await page.locator('#language button[aria-pressed="true"]').getAttribute('data-language'), 'ja');
      assert.ok(await page.locator('label[for="pick"] [data-lang="ja"]').isVisible());
      await pick(page, [image('disk-a')]);
      const card = page.locator('section.card');
      assert.match(await card.locator('.verdict').textContent(), /セットのDISK Aです/);
      await page.click('#language button[data-language="en"]');
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
      assert.ok(await page.locator('label[for="pick"] [data-lang="en"]').isVisible());
      assert.equal(await page.locator('label[for="pick"] [data-lang="ja"]').isVisible(), false);
    } finally {
      await opened.context.close();
    }
  });
});
