// What a card says of one image, in plain words: from the image's entry of
// `d88cut --list --format=json` (the document's "images"[0]), from the
// cut's exit status and the names of the files it wrote, and from the
// extraction's (`d88cut --extract`) exit status and the paths it wrote.
// Words only, no page: page.js lays them out. `t` is the texts of the
// page's language (texts.js).
'use strict';

// How many disks of a file that is no disk of the set the card names.
const DISKS_SHOWN = 8;

// The catalogue's rows with what each says: `tone` ok, warning or missing;
// `words` the state in plain words; `written` the cut wrote the file.
function catalogueRows(disk, writtenNames, t) {
  const written = new Set(writtenNames);
  return disk.catalogue.map((entry) => {
    const made = written.has(entry.name);
    const parts = [];
    let tone = 'ok';
    if (entry.status === 'missing') {
      tone = 'missing';
      parts.push(t.rowMissing);
    } else if (!made) {
      tone = 'missing';
      parts.push(t.rowNotWritten);
    } else if (entry.status === 'short') {
      tone = 'warning';
      parts.push(t.rowShort(entry.bytes_from_disk, entry.length));
    } else {
      parts.push(t.rowComplete);
    }
    if (entry.marked > 0) {
      if (tone === 'ok') tone = 'warning';
      parts.push(t.rowMarked(entry.marked, entry.marked_reason));
    }
    return { name: entry.name, length: entry.length, tone, words: parts.join('; '), written: made };
  });
}

// Faults of a file that leave its bytes as the format says they are: the
// extraction's status stays 0 for them.
const MINOR_FAULTS = new Set(['chain-longer-than-size', 'bad-attribute']);

// The path below the extraction's folder (STEM/) where the file of `entry`
// on `disk` is written: disk-K/ first when the image holds several disks.
const extractedPath = (image, disk, entry) => `${image.disks.length > 1 ? `disk-${disk.number}/` : ''}${entry.host_path}`;

// Each disk's file system as the card shows it: {number, fileSystem,
// variant, label, count, deletedCount, notes, rows, deleted} for each disk
// with one; `rows` its live entries in directory order, each with `tone`
// ok, info (a fault that leaves the bytes sound), warning or missing,
// `words` its state in plain words, `written` the path below STEM/ it was
// extracted to (null: not written; a directory is never written);
// `deleted` the display paths of its deleted entries.
function fileSystemRows(image, writtenPaths, t) {
  const written = new Set(writtenPaths);
  return image.disks
    .filter((disk) => disk.files?.file_system)
    .map((disk) => {
      const live = disk.files.entries.filter((e) => !e.deleted);
      const rows = live.map((entry) => {
        const path = extractedPath(image, disk, entry);
        const made = !entry.directory && written.has(path);
        let tone = 'ok';
        const parts = [];
        if (entry.directory) parts.push(t.rowDirectory);
        else if (!made) {
          tone = 'missing';
          parts.push(t.rowNotWritten);
        } else if (entry.faults.length === 0) parts.push(t.rowExtracted);
        for (const fault of entry.faults) {
          if (tone === 'ok') tone = MINOR_FAULTS.has(fault) ? 'info' : 'warning';
          else if (tone === 'info' && !MINOR_FAULTS.has(fault)) tone = 'warning';
          parts.push(t.fault(fault));
        }
        return {
          path: entry.path,
          type: entry.type,
          attributes: entry.attributes,
          size: entry.size,
          crc: entry.crc32,
          faults: entry.faults,
          directory: entry.directory,
          tone,
          words: parts.join('; '),
          written: made ? path : null,
        };
      });
      return {
        number: disk.number,
        fileSystem: disk.files.file_system,
        variant: disk.files.variant,
        label: disk.files.label,
        count: disk.files.count,
        deletedCount: disk.files.deleted,
        notes: disk.files.notes,
        rows,
        deleted: disk.files.entries.filter((e) => e.deleted).map((e) => e.path),
      };
    });
}

// What the card of an image with a file system adds: `fileSystems`
// (fileSystemRows), a sentence on the extraction in `filesOutcome`, a
// problem for each file with a fault or not written and each note of a
// file system, and the tone the extraction gives the card. `extract` is
// {status, paths} of the extraction, or null when there was none.
function addFiles(card, image, extract, t) {
  if (image === null || image.error !== null || !image.d88) return;
  const systems = fileSystemRows(image, extract?.paths ?? [], t);
  for (const disk of image.disks) {
    if (disk.set_disk === null && disk.files && !disk.files.file_system) card.facts.push(t.noFileSystem(disk.number));
  }
  if (systems.length === 0) return;
  card.fileSystems = systems;
  const several = image.disks.length > 1;
  for (const disk of systems) {
    const where = several ? t.onDisk(disk.number) : '';
    card.facts.push(t.fileSystemFact(disk, several));
    for (const note of disk.notes) card.problems.push({ tone: 'warning', text: t.problemFileSystemNote(where, note) });
    for (const row of disk.rows) {
      if (row.tone === 'warning' || row.tone === 'missing') card.problems.push({ tone: row.tone, text: t.problemFile(where, row.path, row.words) });
    }
  }
  const files = systems.reduce((n, d) => n + d.rows.filter((r) => !r.directory).length, 0);
  const written = systems.reduce((n, d) => n + d.rows.filter((r) => r.written !== null).length, 0);
  const sound = systems.every((d) => d.rows.every((r) => r.tone === 'ok' || r.tone === 'info'));
  const status = extract?.status ?? 1;
  if (status === 1) card.filesOutcome = t.filesFailed(status, written, files);
  else if (status === 0 && sound) card.filesOutcome = t.filesAll(files);
  else card.filesOutcome = t.filesIncomplete(written, files);
  if (image.default_disk === null) {
    // No disk of the set: the files are what the image gives.
    card.verdict = t.verdictFiles(systems, image.disks.length);
    card.headline = t.headlineFiles(systems, image.disks.length);
    card.outcome = '';
  }
  if (status === 1) card.tone = 'failed';
  else if (card.tone !== 'failed' && (status === 2 || card.problems.length > 0)) card.tone = 'warning';
  else if (card.tone === 'info') card.tone = 'ok';
}

// The card of `image` (null when the document could not be had; then
// `noDocument` says why) for a cut that ended with `cutStatus` and wrote
// `writtenNames`, and the extraction `extract` ({status, paths}, or null:
// none was run), as describeCut and addFiles say it.
function describeImage(image, cutStatus, writtenNames, t, noDocument, extract = null) {
  const card = describeCut(image, cutStatus, writtenNames, t, noDocument);
  card.fileSystems = [];
  card.filesOutcome = '';
  addFiles(card, image, extract, t);
  return card;
}

// The card of `image` (null when the document could not be had; then
// `noDocument` says why) for a cut that ended with `cutStatus` and wrote
// `writtenNames`:
//   tone      ok | warning | failed | info (nothing to cut, nothing wrong)
//   verdict   a few words for the overview
//   headline  what the file is, a sentence
//   facts     sentences on the file and its disks
//   outcome   what was cut, or why nothing was
//   problems  [{tone, text}]: each thing wrong, a file or the disk
//   rows      the cut disk's catalogue (catalogueRows), or null
function describeCut(image, cutStatus, writtenNames, t, noDocument) {
  const card = { tone: 'info', verdict: '', headline: '', facts: [], outcome: '', problems: [], rows: null };
  if (image === null) {
    card.tone = 'failed';
    card.verdict = t.verdictError;
    card.headline = t.headlineNoDocument(noDocument);
    card.outcome = writtenNames.length > 0 ? '' : t.cutNothingError;
    return card;
  }
  if (image.size !== null) card.facts.push(t.fileSize(image.size));
  if (image.error !== null) {
    card.tone = 'failed';
    card.verdict = t.verdictError;
    card.headline = t.headlineError(image.error.message);
    card.outcome = t.cutNothingError;
    return card;
  }
  if (!image.d88) {
    card.tone = 'failed';
    card.verdict = t.verdictNotD88;
    card.headline = t.headlineNotD88(image.not_d88_reason);
    card.outcome = t.cutNothingNotD88;
    return card;
  }
  if (image.more_disk_headers) card.problems.push({ tone: 'warning', text: t.moreHeaders });
  const count = image.disks.length;
  const disk = image.disks.find((d) => d.number === image.default_disk) ?? null;
  if (disk === null) {
    card.verdict = t.verdictNotSet;
    card.headline = count === 0 ? t.headlineNoDisk : t.headlineNotSet(count);
    for (const d of image.disks.slice(0, DISKS_SHOWN)) card.facts.push(t.disk(d));
    if (count > DISKS_SHOWN) card.facts.push(t.moreDisks(count - DISKS_SHOWN));
    card.outcome = t.cutNothingNotSet;
    for (const d of image.disks) for (const note of d.notes) card.problems.push({ tone: 'warning', text: t.noteProblem(d.number, note.text) });
    if (card.problems.length > 0) card.tone = 'warning';
    return card;
  }
  const letter = disk.set_disk;
  card.verdict = count === 1 ? t.verdictSet(letter) : t.verdictSetOf(letter, disk.number, count);
  card.headline = count === 1 ? t.headlineSet(letter) : t.headlineSetOf(letter, disk.number, count);
  card.facts.push(t.disk(disk));
  for (const note of disk.notes) card.problems.push({ tone: 'warning', text: t.noteProblem(disk.number, note.text) });
  if (letter === 'A') {
    card.outcome = t.cutNothingA;
  } else {
    card.rows = catalogueRows(disk, writtenNames, t);
    for (const row of card.rows) {
      if (row.tone !== 'ok') card.problems.push({ tone: row.tone, text: t.problemRow(row.name, row.words) });
    }
    const whole = card.rows.every((r) => r.tone === 'ok');
    if (cutStatus === 1) card.outcome = t.cutFailed(cutStatus);
    else if (cutStatus === 0 && whole) card.outcome = t.cutAll(card.rows.length);
    else card.outcome = t.cutIncomplete(writtenNames.length, card.rows.length);
  }
  if (cutStatus === 1) card.tone = 'failed';
  else if (cutStatus === 2 || card.problems.length > 0) card.tone = 'warning';
  else card.tone = letter === 'A' ? 'info' : 'ok';
  return card;
}

// The folder of each image in "Download all": its base name less its last
// ".ext" ("_" when that leaves nothing, or only dots: "..", from an image
// named "...d88", would climb out of the zip), a character no Windows name
// may hold as "_", and for a stem already taken (by case-folded comparison,
// as Windows and macOS compare names) "~2", "~3" ...
function folderStems(names) {
  const taken = new Set();
  return names.map((name) => {
    const base = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    const dot = base.lastIndexOf('.');
    let stem = (dot >= 0 ? base.slice(0, dot) : base).replace(/[\x00-\x1f<>:"|?*]/g, '_');
    if (/^\.*$/.test(stem)) stem = '_';
    let chosen = stem;
    for (let n = 2; taken.has(chosen.toLowerCase()); n++) chosen = `${stem}~${n}`;
    taken.add(chosen.toLowerCase());
    return chosen;
  });
}
