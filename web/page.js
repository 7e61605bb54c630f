// The page: takes the images picked or dropped, hands each to the worker
// (the tool itself, in worker.js) and shows what the tool said and wrote.
// Everything shown comes from the tool's own runs: its messages, its
// listing, the files it cut.
'use strict';

const pick = document.getElementById('pick');
const drop = document.getElementById('drop');
const results = document.getElementById('results');
const status = document.getElementById('status');

// The worker comes from the script inside this page, so that the page is
// one file that works from file:// too.
const workerSource = document.getElementById('worker-source').textContent;
const worker = new Worker(URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' })));

const pending = new Map();
let nextId = 0;
worker.onmessage = ({ data }) => {
  const job = pending.get(data.id);
  pending.delete(data.id);
  job.done(data);
};
// A worker that cannot run fails every image still waiting.
worker.onerror = (event) => {
  for (const [id, job] of pending) {
    pending.delete(id);
    job.done({ id, error: event.message || 'the worker could not run' });
  }
};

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
    element('th', { scope: 'col', text: 'File (download)' }),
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
      element('caption', { text: 'The files of the disk' }),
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

let sectionCount = 0;
function take(files) {
  const started = performance.now();
  const sections = [];
  for (const file of files) {
    const id = nextId++;
    const section = element('section', { class: 'image', 'aria-labelledby': `image-${++sectionCount}` });
    section.dataset.state = 'working';
    section.append(element('h2', { id: `image-${sectionCount}`, text: file.name }), element('p', { text: 'Reading…' }));
    sections.push(section);
    status.textContent = `Reading ${file.name}…`;
    pending.set(id, {
      done: (data) => {
        showResult(section, file, data, started);
        status.textContent = `${file.name}: ${data.error ? 'not done' : 'done'}.`;
      },
    });
    worker.postMessage({ id, file });
  }
  // The newest images first, in the order they were picked.
  results.prepend(...sections);
}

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
