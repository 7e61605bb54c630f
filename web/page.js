// The page: takes the images picked or dropped, hands each to the worker
// (the tool itself, in worker.js) and shows what the tool said and wrote.
// Everything shown comes from the tool's own runs: its messages, its
// listing, the files it cut.
'use strict';

const pick = document.getElementById('pick');
const drop = document.getElementById('drop');
const results = document.getElementById('results');
const status = document.getElementById('status');
const clear = document.getElementById('clear');
// The page's controls work only with its script: without it the page says
// so (its <noscript>) and shows none of them.
drop.hidden = false;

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
    finish(event.data);
  };
  made.onerror = (event) => {
    event.preventDefault();
    if (event.target === worker) fail(`the page's worker stopped (${event.message || 'an error in the worker'})`);
  };
  made.onmessageerror = (event) => {
    if (event.target === worker) fail("the page's worker sent an answer the page could not read");
  };
  return made;
}

// The worker failed: the job in hand fails with the reason; the next job
// gets a new worker.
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
    fail(`the page could not hand the file to its worker (${error.message})`);
  }
}

let nextId = 0;
// Runs `message` (its id added) in the worker after every job before it;
// `start` is called as it starts, `done` with the worker's answer, or
// {error} when the worker failed.
function enqueue(message, done, start) {
  const id = nextId++;
  queue.push({ id, message: { ...message, id }, done, start });
  next();
}

// The object URLs of the downloads shown, revoked when they are cleared.
const objectUrls = new Set();

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'text') node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function downloadLink(name, bytes, type, label) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  objectUrls.add(url);
  return element('a', { href: url, download: name, text: label ?? name });
}

// The command line of a run, as one would type it in the image's folder.
function commandLine(args) {
  return ['d88cut', ...args.map((a) => (/^[\w.,:=/+-]+$/.test(a) ? a : `'${a.replace(/'/g, "'\\''")}'`))].join(' ');
}

// What a run wrote, standard error in its own colour, in the order written.
function streamsBlock(run, kind) {
  // lang: the tool's texts are Japanese, so that Han characters take the
  // Japanese forms of the system's fonts.
  const pre = element('pre', {
    class: `streams ${kind}`,
    lang: 'ja',
    tabindex: '0',
    'aria-label': `What ${commandLine(run.args)} wrote`,
  });
  for (const part of run.parts) {
    pre.append(element('span', { class: part.stream, text: part.text }));
  }
  return pre;
}

function firstLine(run) {
  const text = run.parts.map((p) => p.text).join('');
  return text.split('\n').find((line) => line.trim() !== '') ?? '';
}

// The catalogue as the listing gives it ("    NAME  LENGTH WHAT [CRC]"),
// with the CRC-32 and a download of each file the cut wrote.
function catalogueTable(result) {
  const listing = result.list.parts.filter((p) => p.stream === 'out').map((p) => p.text).join('');
  const rows = [...listing.matchAll(/^ {4}([A-Z0-9]+) +(\d+) (.*?)(?: [0-9a-f]{8})?$/gm)];
  if (rows.length === 0) return null;
  const written = new Map(result.files.map((f) => [f.name, f]));
  const body = element('tbody');
  for (const [, name, length, what] of rows) {
    const file = written.get(name);
    body.append(
      element(
        'tr',
        {},
        element('th', { scope: 'row', class: 'mono' }, file ? downloadLink(name, file.bytes, 'application/octet-stream') : name),
        element('td', { class: 'number', text: length }),
        element('td', { text: file ? what : `${what} (not written)` }),
        element('td', { class: 'mono', text: file ? file.crc.toString(16).padStart(8, '0') : '' }),
      ),
    );
  }
  const head = element(
    'tr',
    {},
    element('th', { scope: 'col', text: 'File' }),
    element('th', { scope: 'col', text: 'Length' }),
    element('th', { scope: 'col', text: 'From the disk' }),
    element('th', { scope: 'col', text: 'CRC-32' }),
  );
  return element(
    'div',
    { class: 'scroll' },
    element(
      'table',
      { class: 'catalogue' },
      element('caption', { text: 'The files of the disk (a name downloads its file)' }),
      element('thead', {}, head),
      body,
    ),
  );
}

function showResult(section, file, data, started) {
  const heading = section.querySelector('h2');
  section.replaceChildren(heading);
  if (data.error) {
    section.append(element('p', { class: 'failed', text: `The page could not run the tool on this file: ${data.error}` }));
    section.dataset.state = 'failed';
    return;
  }
  const result = data.result;
  section.append(element('p', { class: 'found', lang: 'ja', text: firstLine(result.cut) }));
  const actions = element('p', { class: 'actions' });
  if (result.files.length > 0) {
    const zipName = `${file.name.replace(/\.[^.]*$/, '') || file.name}.zip`;
    const link = downloadLink(zipName, result.zip, 'application/zip', `Download ${zipName}`);
    link.className = 'button zip';
    actions.append(link, ` ${result.files.length} file${result.files.length === 1 ? '' : 's'}`);
  } else {
    actions.append('No file cut.');
  }
  const elapsed = Math.round(performance.now() - started);
  actions.append(element('span', { class: 'timing', 'data-ms': String(elapsed), text: `done in ${elapsed} ms` }));
  section.append(actions);
  const table = catalogueTable(result);
  if (table) section.append(table);
  section.append(
    element('h3', {}, element('code', { text: commandLine(result.cut.args) }), ` (exit status ${result.cut.status})`),
    streamsBlock(result.cut, 'messages'),
    element('h3', {}, element('code', { text: commandLine(result.list.args) }), ` (exit status ${result.list.status})`),
    streamsBlock(result.list, 'listing'),
  );
  section.dataset.cutStatus = String(result.cut.status);
  section.dataset.listStatus = String(result.list.status);
  section.dataset.state = 'done';
}

// The largest file the page reads: the browser hands no more to it at once.
const LARGEST = 2 ** 31 - 1;
const ZIP_NAME = /\.zip$/i;

let sectionCount = 0;
function newSection(title) {
  const section = element('section', { class: 'image', 'aria-labelledby': `image-${++sectionCount}` });
  section.dataset.state = 'working';
  section.append(element('h2', { id: `image-${sectionCount}`, text: title }), element('p', { text: 'Waiting…' }));
  return section;
}

// Runs the job `message` for the image shown in `section` (a file of that
// name) and shows its result there, unless the results were cleared.
function runImage(section, name, message, started) {
  const size = message.kind === 'image' ? message.file.size : 0;
  if (size > LARGEST) {
    const error = `it is ${size.toLocaleString('en')} bytes, more than the ${LARGEST.toLocaleString('en')} bytes (2 GiB) this page can read: use the d88cut command for it`;
    showResult(section, { name }, { error }, started);
    status.textContent = `${name}: not done.`;
    return;
  }
  enqueue(
    message,
    (data) => {
      if (!section.isConnected) return;
      showResult(section, { name }, data, started);
      status.textContent = `${name}: ${data.error ? 'not done' : 'done'}.`;
    },
    () => {
      section.lastChild.textContent = 'Reading…';
      status.textContent = `Reading ${name}…`;
    },
  );
}

// A zip: its members named as disk images are taken as if picked, each
// with a section of its own after the zip's.
function runZip(section, file, started) {
  if (file.size > LARGEST) {
    runImage(section, file.name, { kind: 'image', file }, started);
    return;
  }
  const opening = () => {
    section.lastChild.textContent = 'Opening the zip…';
    status.textContent = `Opening ${file.name}…`;
  };
  enqueue({ kind: 'zip', file }, (data) => {
    if (!section.isConnected) return;
    const heading = section.querySelector('h2');
    section.replaceChildren(heading);
    if (data.error) {
      section.append(element('p', { class: 'failed', text: `This zip could not be read: ${data.error}` }));
      section.dataset.state = 'failed';
      status.textContent = `${file.name}: not done.`;
      return;
    }
    const count = data.members.length;
    section.append(
      element('p', {
        class: 'found',
        text:
          count === 0
            ? 'A ZIP archive with no disk image in it (no name ending in .d88, .d77, .88d or .d8u).'
            : `A ZIP archive with ${count} disk image${count === 1 ? '' : 's'} in it, each below.`,
      }),
    );
    section.dataset.state = 'done';
    section.dataset.members = String(count);
    const members = data.members.map((member) => {
      const memberSection = newSection(`${file.name}: ${member.path}`);
      memberSection.dataset.member = member.path;
      runImage(memberSection, member.name, { kind: 'member', file, index: member.index }, started);
      return memberSection;
    });
    section.after(...members);
    if (count === 0) status.textContent = `${file.name}: done.`;
  }, opening);
}

function take(files) {
  const started = performance.now();
  const sections = [];
  for (const file of files) {
    const section = newSection(file.name);
    sections.push(section);
    if (ZIP_NAME.test(file.name)) runZip(section, file, started);
    else runImage(section, file.name, { kind: 'image', file }, started);
  }
  // The newest images first, in the order they were picked.
  results.prepend(...sections);
  clear.hidden = false;
}

// Clear: the results go, with their downloads' object URLs; images not yet
// read are not read.
clear.addEventListener('click', () => {
  queue.length = 0;
  for (const url of objectUrls) URL.revokeObjectURL(url);
  objectUrls.clear();
  results.replaceChildren();
  status.textContent = '';
  clear.hidden = true;
  pick.focus();
});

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
