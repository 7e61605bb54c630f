// What a card says of one image, in plain words: from the image's entry of
// `d88cut --list --format=json` (the document's "images"[0]) and from the
// cut's exit status and the names of the files it wrote. Words only, no
// page: page.js lays them out. `t` is the texts of the page's language
// (texts.js).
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
function describeImage(image, cutStatus, writtenNames, t, noDocument) {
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
