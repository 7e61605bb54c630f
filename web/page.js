// The page: takes the images picked or dropped, hands each to the worker
// (the tool itself, in worker.js) and shows a card for each: what the file
// is, what was cut, the files of its disks' file systems and what is wrong
// (card.js says it, in the words of texts.js), a download of each, and
// under "details" what the tool wrote, as it wrote it. An overview at the top has a line per image, "Download all"
// and "Clear".
'use strict';

const pick = document.getElementById('pick');
const drop = document.getElementById('drop');
const results = document.getElementById('results');
const status = document.getElementById('status');
const overview = document.getElementById('overview');
const overviewList = document.getElementById('overview-list');
const downloadAll = document.getElementById('download-all');
const clear = document.getElementById('clear');
const languageButtons = [...document.querySelectorAll('#language button')];
// The page's controls work only with its script: without it the page says
// so (its <noscript>) and shows none of them.
drop.hidden = false;
document.getElementById('language').hidden = false;

let language = pageLanguage(navigator.language);
let t = TEXTS[language];

// The worker comes from the script inside this page, so that the page is
// one file that works from file:// too. One worker runs one job at a time;
// a worker that fails is put away and a new one made for the jobs after.
const workerSource = document.getElementById('worker-source').textContent;
let worker = null;
let running = null;
const queue = [];

function newWorker() {
  const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  const made = new Worker(url);
  // The worker holds its script from here on.
  URL.revokeObjectURL(url);
  made.onmessage = (event) => {
    // Only the answer to the job in hand counts: anything else (an id the
    // page never gave, a worker already put away) is passed over.
    if (event.target !== worker || running === null || event.data?.id !== running.id) return;
    if (event.data.progress || event.data.stage) running.progress?.(event.data);
    else finish(event.data);
  };
  made.onerror = (event) => {
    event.preventDefault();
    if (event.target === worker) fail({ code: 'workerStopped', args: [event.message] });
  };
  made.onmessageerror = (event) => {
    if (event.target === worker) fail({ code: 'workerUnreadable', args: [] });
  };
  return made;
}

// The worker failed: the job in hand fails with the reason (a fault,
// {code, args}, as the worker gives its own); the next job gets a new
// worker.
function fail(reason) {
  worker?.terminate();
  worker = null;
  if (running !== null) finish({ id: running.id, error: reason });
}

function finish(data) {
  const job = running;
  running = null;
  try {
    job.done(data);
  } finally {
    // Whatever showing this result did, the images after it are read.
    next();
  }
}

function next() {
  if (running !== null || queue.length === 0) return;
  running = queue.shift();
  running.start?.();
  worker ??= newWorker();
  try {
    worker.postMessage(running.message);
  } catch (error) {
    fail({ code: 'workerUnreachable', args: [error.message] });
  }
}

let nextId = 0;
// Runs `message` (its id added) in the worker after every job before it;
// `start` is called as it starts, `progress` with each {progress} or
// {stage} the worker tells, `done` with the worker's answer, or {error}
// when the worker failed.
function enqueue(message, { done, start, progress }) {
  const id = nextId++;
  queue.push({ id, message: { ...message, id }, done, start, progress });
  next();
}

// A fault ({code, args}: why a job failed) in the page's language; a
// fault of a zip's member holds the member's own.
function reason(fault) {
  const args = fault.code === 'member' ? [fault.args[0], reason(fault.args[1])] : fault.args;
  return (t.reasons[fault.code] ?? t.reasons.other)(...args);
}

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'text') node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

// The command line of a run, as one would type it in the image's folder.
function commandLine(args) {
  return ['d88cut', ...args.map((a) => (/^[\w.,:=/+-]+$/.test(a) ? a : `'${a.replace(/'/g, "'\\''")}'`))].join(' ');
}

// The icons beside a card's verdict and its problems: each goes with words
// that say the same, never alone.
const ICONS = { ok: '✓', warning: '⚠', missing: '✗', failed: '✗', info: 'ℹ' };
const icon = (tone) => element('span', { class: `icon icon-${tone}`, 'aria-hidden': 'true', text: ICONS[tone] });

// The cards, in the page's order (newest first), each
//   {section, name, state: working|done|failed, result, ms, failure: a
//   function giving the reason in the page's language, ...}
// and what it shows made again by render(card) when the language changes.
let cards = [];
let cardCount = 0;

function newCard(name, heading) {
  const id = `image-${++cardCount}`;
  const section = element('section', { class: 'image card', 'aria-labelledby': id });
  section.dataset.state = 'working';
  const card = { section, id, name, heading, state: 'working', urls: [], waiting: 'waiting', progress: null };
  cards.push(card);
  render(card);
  return card;
}

// An object URL for the card's download of `bytes`; revoked as the card
// is shown anew or cleared.
function downloadLink(card, name, bytes, type, label) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  card.urls.push(url);
  return element('a', { href: url, download: name, text: label ?? name });
}

function revokeUrls(card) {
  for (const url of card.urls) URL.revokeObjectURL(url);
  card.urls = [];
}

// What a run wrote, standard error apart by its class, in the order
// written, as the tool wrote it.
function streamsBlock(run, kind) {
  // lang: the tool's texts are Japanese, so that Han characters take the
  // Japanese forms of the system's fonts.
  const pre = element('pre', { class: `streams ${kind}`, lang: 'ja', tabindex: '0', 'aria-label': t.runLabel(commandLine(run.args)) });
  for (const part of run.parts) pre.append(element('span', { class: part.stream, text: part.text }));
  return pre;
}

function runHeading(run) {
  return element('h3', {}, element('code', { text: commandLine(run.args) }), t.runHeading(run.status));
}

// The cut disk's catalogue: a row per file, a written file's name
// downloading it, its state in words with an icon, the CRC-32 of the file
// written.
function catalogueTable(card, rows, files) {
  const written = new Map(files.map((f) => [f.name, f]));
  const body = element('tbody');
  for (const row of rows) {
    const file = written.get(row.name);
    body.append(
      element(
        'tr',
        { class: `tone-${row.tone}` },
        element('th', { scope: 'row', class: 'mono' }, file ? downloadLink(card, row.name, file.bytes, 'application/octet-stream') : row.name),
        element('td', { class: 'number', text: row.length.toLocaleString('en') }),
        element('td', { class: 'state' }, icon(row.tone), ` ${row.words}`),
        element('td', { class: 'mono', text: file ? file.crc.toString(16).padStart(8, '0') : '' }),
      ),
    );
  }
  const head = element(
    'tr',
    {},
    ...[t.columnFile, t.columnLength, t.columnState, t.columnCrc].map((text) => element('th', { scope: 'col', text })),
  );
  return element(
    'div',
    { class: 'scroll' },
    element('table', { class: 'catalogue' }, element('caption', { text: t.tableCaption }), element('thead', {}, head), body),
  );
}

// The zip of a card's files, named after the image; the zip of the files
// its extraction wrote beside it.
const zipName = (name) => `${name.replace(/\.[^.]*$/, '') || name}.zip`;
const filesZipName = (name) => `${name.replace(/\.[^.]*$/, '') || name}-files.zip`;

// The extraction's files by their path below its folder (STEM/).
function extractedFiles(extract) {
  if (!extract || extract.root === null) return new Map();
  const prefix = `${extract.root}/`;
  return new Map(extract.files.filter((f) => f.name.startsWith(prefix)).map((f) => [f.name.slice(prefix.length), f]));
}

// A path with a place to break after each "/": a long path wraps between
// its folders, never inside a name.
function pathNodes(path) {
  return path.split('/').flatMap((part, i) => (i === 0 ? [part] : ['/', document.createElement('wbr'), part]));
}

// A disk's files: a row per live entry in directory order, a written
// file's path downloading it (under its own name), its type, attributes,
// size, state in words with an icon and CRC-32; its deleted entries in a
// line below.
function filesTable(card, disk, extracted, several) {
  const body = element('tbody');
  for (const row of disk.rows) {
    const file = row.written === null ? null : extracted.get(row.written);
    const base = row.written?.slice(row.written.lastIndexOf('/') + 1);
    const link = file ? downloadLink(card, base, file.bytes, 'application/octet-stream') : null;
    link?.replaceChildren(...pathNodes(row.path));
    body.append(
      element(
        'tr',
        { class: `tone-${row.tone}` },
        element('th', { scope: 'row', class: 'mono path' }, ...(link ? [link] : pathNodes(row.path))),
        element('td', { 'data-label': t.columnType, text: row.type }),
        element('td', { class: 'mono', 'data-label': t.columnAttributes, text: row.attributes.length > 0 ? row.attributes.join(',') : '-' }),
        element('td', { class: 'number', 'data-label': t.columnSize, text: row.size === null ? '' : row.size.toLocaleString('en') }),
        element('td', { class: 'state', 'data-label': t.columnState }, icon(row.tone), ` ${row.words}`),
        element('td', { class: 'mono', 'data-label': t.columnCrc, text: file ? file.crc.toString(16).padStart(8, '0') : '' }),
      ),
    );
  }
  const head = element(
    'tr',
    {},
    ...[t.columnPath, t.columnType, t.columnAttributes, t.columnSize, t.columnState, t.columnCrc].map((text) => element('th', { scope: 'col', text })),
  );
  const table = element('table', { class: 'files' }, element('caption', { text: t.filesCaption(disk, several) }), element('thead', {}, head), body);
  table.dataset.disk = String(disk.number);
  const block = element('div', { class: 'scroll' }, table);
  if (disk.deleted.length > 0) block.append(element('p', { class: 'deleted mono', text: t.deletedLine(disk.deleted) }));
  return block;
}

// Shows the card as it now stands, in the page's language.
function render(card) {
  revokeUrls(card);
  const { section } = card;
  const heading = element('h2', { id: card.id, text: card.heading });
  section.replaceChildren(heading);
  section.dataset.state = card.state;
  if (card.state === 'working') {
    const words = card.progress
      ? t.readingOf(card.progress.read, card.progress.total)
      : { waiting: t.waiting, reading: t.reading, zip: t.openingZip, running: t.running }[card.waiting];
    section.append(element('p', { class: 'progress-words', text: words }));
    if (card.progress && card.waiting === 'reading') {
      section.append(element('progress', { max: String(card.progress.total), value: String(card.progress.read), 'aria-label': words }));
    }
    return;
  }
  if (card.state === 'failed') {
    section.dataset.tone = 'failed';
    section.append(element('p', { class: 'verdict failed' }, icon('failed'), ' ', card.failure()));
    return;
  }
  if (card.zip) {
    section.dataset.tone = 'info';
    section.dataset.members = String(card.zip.members);
    section.append(element('p', { class: 'verdict' }, icon('info'), ' ', t.zipHeadline(card.zip.members)));
    return;
  }
  const { result } = card;
  const image = result.document?.images[0] ?? null;
  const extracted = extractedFiles(result.extract);
  const extraction = result.extract ? { status: result.extract.status, paths: [...extracted.keys()] } : null;
  const said = describeImage(image, result.cut.status, result.files.map((f) => f.name), t, result.noDocument, extraction);
  card.said = said;
  section.dataset.tone = said.tone;
  section.dataset.cutStatus = String(result.cut.status);
  section.dataset.listStatus = String(result.list.status);
  if (result.extract) section.dataset.extractStatus = String(result.extract.status);
  section.append(element('p', { class: `verdict tone-${said.tone}` }, icon(said.tone), ' ', said.headline));
  if (said.facts.length > 0) section.append(element('ul', { class: 'facts' }, ...said.facts.map((text) => element('li', { text }))));
  if (said.outcome) section.append(element('p', { class: 'outcome', text: said.outcome }));
  if (said.filesOutcome) section.append(element('p', { class: 'outcome files-outcome', text: said.filesOutcome }));
  if (said.problems.length > 0) {
    section.append(
      element('h3', { class: 'problems-title', text: t.problemsTitle }),
      element('ul', { class: 'problems' }, ...said.problems.map((p) => element('li', { class: `tone-${p.tone}` }, icon(p.tone), ` ${p.text}`))),
    );
  }
  const actions = element('p', { class: 'actions' });
  if (result.files.length > 0) {
    const name = zipName(card.name);
    const link = downloadLink(card, name, result.zip, 'application/zip', t.download(name));
    link.className = 'button zip';
    actions.append(link, ` ${t.downloadFiles(result.files.length)}`);
  }
  if (result.extract?.files.length > 0) {
    const name = filesZipName(card.name);
    const link = downloadLink(card, name, result.extract.zip, 'application/zip', t.download(name));
    link.className = 'button files-zip';
    if (result.files.length > 0) actions.append(' ');
    actions.append(link, ` ${t.downloadExtracted(result.extract.files.length)}`);
  }
  actions.append(element('span', { class: 'timing', 'data-ms': String(card.ms), text: t.done(card.ms) }));
  section.append(actions);
  if (said.rows) section.append(catalogueTable(card, said.rows, result.files));
  const several = (image?.disks.length ?? 0) > 1;
  for (const disk of said.fileSystems) section.append(filesTable(card, disk, extracted, several));
  const runs = [runHeading(result.cut), streamsBlock(result.cut, 'messages'), runHeading(result.list), streamsBlock(result.list, 'listing')];
  if (result.extract) runs.push(runHeading(result.extract), streamsBlock(result.extract, 'extracting'));
  section.append(element('details', { class: 'details' }, element('summary', { text: t.details }), ...runs));
}

// The overview: a line per card (name, verdict, files, problems), and the
// status line's summary.
function renderOverview() {
  overview.hidden = cards.length === 0;
  overviewList.replaceChildren(
    ...cards.map((card) => {
      const parts = [];
      let tone = 'info';
      if (card.state === 'working') parts.push(t.waiting);
      else if (card.state === 'failed') {
        tone = 'failed';
        parts.push(t.verdictError);
      } else if (card.zip) parts.push(t.verdictZip(card.zip.members));
      else {
        tone = card.said.tone;
        parts.push(card.said.verdict);
        // Files and problems where there is a catalogue to cut; the verdict
        // alone says why there is none.
        const files = card.result.files.length + (card.result.extract?.files.length ?? 0);
        if (card.said.rows || card.said.fileSystems.length > 0) parts.push(t.files(files), t.problems(card.said.problems.length));
        else if (card.said.problems.length > 0) parts.push(t.problems(card.said.problems.length));
      }
      const item = element('li', { class: `tone-${tone}` }, icon(tone), ' ', element('a', { href: `#${card.id}`, text: card.heading }), `: ${parts.join(' · ')}`);
      item.dataset.state = card.state;
      return item;
    }),
  );
  downloadAll.disabled = !cards.some(hasFiles);
  const images = cards.filter((card) => !card.zip);
  const working = images.filter((card) => card.state === 'working');
  if (working.length > 0) {
    const doneCount = images.length - working.length;
    status.textContent = t.statusWorking(working.find((card) => card.waiting !== 'waiting')?.heading ?? working[0].heading, doneCount, images.length);
  } else {
    const problems = images.filter((card) => card.state === 'done' && card.said.tone === 'warning').length;
    const failed = images.filter((card) => card.state === 'failed' || card.said?.tone === 'failed').length;
    status.textContent = images.length > 0 ? t.summary(images.length, problems, failed) : '';
  }
}

function update(card) {
  if (!card.section.isConnected) return;
  render(card);
  renderOverview();
}

// The largest file the page reads: the browser hands no more to it at once.
const LARGEST = 2 ** 31 - 1;
const ZIP_NAME = /\.zip$/i;

// Runs the job `message` for the image of `card` and shows its result
// there, unless the results were cleared.
function runImage(card, message, started) {
  const size = message.kind === 'image' ? message.file.size : 0;
  if (size > LARGEST) {
    card.state = 'failed';
    card.failure = () => t.pageFailed(reason({ code: 'tooLarge', args: [size, LARGEST] }));
    return;
  }
  enqueue(message, {
    start: () => {
      card.waiting = 'reading';
      update(card);
    },
    progress: (data) => {
      if (data.progress) card.progress = data.progress;
      if (data.stage === 'running') {
        card.waiting = 'running';
        card.progress = null;
      }
      update(card);
    },
    done: (data) => {
      card.ms = Math.round(performance.now() - started);
      if (data.error) {
        card.state = 'failed';
        card.failure = () => t.pageFailed(reason(data.error));
      } else {
        card.state = 'done';
        card.result = data.result;
      }
      update(card);
    },
  });
}

// A zip: its members named as disk images are taken as if picked, each
// with a card of its own after the zip's.
function runZip(card, file, started) {
  if (file.size > LARGEST) {
    runImage(card, { kind: 'image', file }, started);
    return;
  }
  enqueue(
    { kind: 'zip', file },
    {
      start: () => {
        card.waiting = 'zip';
        update(card);
      },
      done: (data) => {
        if (!card.section.isConnected) return;
        if (data.error) {
          card.state = 'failed';
          card.failure = () => t.zipFailed(reason(data.error));
          update(card);
          return;
        }
        card.state = 'done';
        card.zip = { members: data.members.length };
        const at = cards.indexOf(card) + 1;
        const members = data.members.map((member) => {
          const memberCard = newCard(member.name, `${file.name}: ${member.path}`);
          memberCard.section.dataset.member = member.path;
          runImage(memberCard, { kind: 'member', file, index: member.index }, started);
          return memberCard;
        });
        // newCard put them last: they go right after their zip.
        cards = cards.filter((c) => !members.includes(c));
        cards.splice(at, 0, ...members);
        card.section.after(...members.map((m) => m.section));
        for (const m of members) render(m);
        update(card);
      },
    },
  );
}

function take(files) {
  const started = performance.now();
  const taken = [];
  for (const file of files) {
    const card = newCard(file.name, file.name);
    taken.push(card);
  }
  // The newest images first, in the order they were picked.
  cards = [...taken, ...cards.filter((c) => !taken.includes(c))];
  results.prepend(...taken.map((card) => card.section));
  files.forEach((file, i) => {
    if (ZIP_NAME.test(file.name)) runZip(taken[i], file, started);
    else runImage(taken[i], { kind: 'image', file }, started);
    render(taken[i]);
  });
  renderOverview();
}

// Whether the card has files to hand out: the cut's or the extraction's.
const hasFiles = (card) => card.result?.files.length > 0 || card.result?.extract?.files.length > 0;

// Download all: one zip, a folder per image (folderStems) with the files
// its cut wrote and, in its folder files/, the files its extraction wrote
// (disk-K/ and sub-folders as d88cut --extract makes them below STEM/),
// stored as they are.
let allUrl = null;
downloadAll.addEventListener('click', () => {
  const withFiles = cards.filter(hasFiles);
  const stems = folderStems(withFiles.map((card) => card.name));
  const tree = {};
  withFiles.forEach((card, i) => {
    const folder = Object.fromEntries(card.result.files.map((f) => [f.name, [f.bytes, { level: 0 }]]));
    for (const [path, file] of extractedFiles(card.result.extract)) {
      let at = (folder.files ??= {});
      const parts = path.split('/');
      for (const part of parts.slice(0, -1)) at = at[part] ??= {};
      at[parts[parts.length - 1]] = [file.bytes, { level: 0, ...(file.mtime ? { mtime: file.mtime } : {}) }];
    }
    tree[stems[i]] = folder;
  });
  const zip = fflate.zipSync(tree, { level: 0 });
  if (allUrl !== null) URL.revokeObjectURL(allUrl);
  allUrl = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
  element('a', { href: allUrl, download: 'd88cut-files.zip' }).click();
});

// Clear: the results go, with their downloads' object URLs; images not yet
// read are not read.
clear.addEventListener('click', () => {
  queue.length = 0;
  for (const card of cards) revokeUrls(card);
  if (allUrl !== null) URL.revokeObjectURL(allUrl);
  allUrl = null;
  cards = [];
  results.replaceChildren();
  renderOverview();
  pick.focus();
});

// The language: the browser's, until the switch says otherwise; the page's
// own words change, the tool's stay as it wrote them.
function setLanguage(chosen) {
  language = chosen;
  t = TEXTS[language];
  document.documentElement.lang = language;
  for (const button of languageButtons) button.setAttribute('aria-pressed', String(button.dataset.language === language));
  for (const card of cards) render(card);
  renderOverview();
}
for (const button of languageButtons) button.addEventListener('click', () => setLanguage(button.dataset.language));
setLanguage(language);

// The worker is made as the page loads, so that the tool is compiled
// before the first image comes.
worker = newWorker();

pick.addEventListener('change', () => {
  take([...pick.files]);
  pick.value = '';
});

// A file dropped anywhere on the page is taken, not opened by the browser.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) drop.classList.remove('over');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  const files = [...(event.dataTransfer?.files ?? [])];
  if (files.length > 0) take(files);
});
