// The worker: runs d88cut on one image at a time, away from the page, so
// that a large image never holds the page up; opens the zips dropped on
// the page. Put together by
// build_page.mjs after fflate, the tool's emscripten module (createD88cut),
// TOOL_WASM_BASE64 and TOOL_OPTIONS (tool_options.json: the options given
// to every run).
//
// Each image gets three runs of the tool's own main, as a shell would run
// it in the image's folder, each in a fresh instance (a process of its own):
//   d88cut OPTIONS --list --format=json -- NAME   what the page's card says
//   d88cut OPTIONS --list -- NAME                 the listing, under details
//   d88cut OPTIONS -C /out -- NAME                the cut
// and a fourth when the JSON listing finds a file system on any disk:
//   d88cut OPTIONS --extract -C /x -- NAME        the disks' files
// The image is a file of the in-memory file system: a picked file's bytes
// are read from the File as the tool reads them (imageDevice), a zip
// member's are the bytes inflated; the cut writes into /out, and the page
// gets those files, each file's CRC-32 and a zip of them; the extraction
// writes into /x/STEM/..., and the page gets every file under /x by its
// path there, and a zip of them with those folders.
'use strict';

const IMAGE_DIR = '/image';
const OUT_DIR = '/out';
const EXTRACT_DIR = '/x';
// The encoding the tool's texts come in: Shift_JIS in the C locale, the
// runs' locale, unless the options ask for UTF-8 (--encoding=utf-8).
const TEXT_ENCODING = TOOL_OPTIONS.some((o) => /^--encoding=utf-?8$/i.test(o)) ? 'utf-8' : 'shift_jis';

let compiled = null;
function toolModule() {
  if (compiled === null) {
    const bytes = Uint8Array.from(atob(TOOL_WASM_BASE64), (c) => c.charCodeAt(0));
    compiled = WebAssembly.compile(bytes);
  }
  return compiled;
}

// What a run wrote to its standard streams, in the order written: runs of
// bytes of one stream, {stream: 'out' | 'err', text}.
function streamRecorder(encoding = TEXT_ENCODING) {
  const parts = [];
  const push = (stream) => (byte) => {
    if (byte === null || byte === undefined) return;
    const last = parts[parts.length - 1];
    if (last === undefined || last.stream !== stream) parts.push({ stream, bytes: [byte & 0xff] });
    else last.bytes.push(byte & 0xff);
  };
  const decoder = new TextDecoder(encoding);
  return {
    out: push('out'),
    err: push('err'),
    parts: () => parts.map((p) => ({ stream: p.stream, text: decoder.decode(new Uint8Array(p.bytes)) })),
  };
}

// A picked file's bytes, read as the tool asks for them, in blocks of
// BLOCK bytes kept for the runs after (at most CACHED of them, the least
// recently used going first): an image of hundreds of MiB costs the
// blocks the tool reads, a small image one read. {size, read(buffer,
// offset, length, position)}: read copies what the file holds there and
// returns how many bytes; it throws where the File can no longer be read
// (changed or removed since it was picked).
const BLOCK = 1024 * 1024;
const CACHED = 64;

function fileSource(file) {
  const blocks = new Map();
  const reader = new FileReaderSync();
  const block = (index) => {
    let bytes = blocks.get(index);
    if (bytes === undefined) {
      const start = index * BLOCK;
      bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(start, Math.min(start + BLOCK, file.size))));
      if (blocks.size >= CACHED) blocks.delete(blocks.keys().next().value);
    } else {
      blocks.delete(index);
    }
    blocks.set(index, bytes);
    return bytes;
  };
  return {
    size: file.size,
    read(buffer, offset, length, position) {
      const end = Math.min(position + length, file.size);
      let at = position;
      while (at < end) {
        const bytes = block(Math.floor(at / BLOCK));
        const from = at % BLOCK;
        const count = Math.min(end - at, bytes.length - from);
        if (count <= 0) break;
        buffer.set(bytes.subarray(from, from + count), offset + (at - position));
        at += count;
      }
      return Math.max(0, at - position);
    },
  };
}

// Errors a file system of the tool's instance reports (errno.h's numbers).
const EIO = 29;
const EROFS = 69;

// The image as a file of the instance's file system at `path`: its bytes
// the `source`'s (fileSource), read as the tool reads them; writing to it
// is refused. The file's mode is the one an image written there has.
function imageDevice(m, path, source) {
  const slash = path.lastIndexOf('/');
  const node = m.FS.createFile(path.slice(0, slash), path.slice(slash + 1), {}, true, true);
  node.contents = null;
  Object.defineProperty(node, 'usedBytes', { get: () => source.size });
  node.stream_ops = {
    ...node.stream_ops,
    read(stream, buffer, offset, length, position) {
      if (position >= source.size) return 0;
      try {
        return source.read(buffer, offset, length, position);
      } catch {
        throw new m.FS.ErrnoError(EIO);
      }
    },
    write() {
      throw new m.FS.ErrnoError(EROFS);
    },
    mmap() {
      throw new m.FS.ErrnoError(EIO);
    },
  };
}

// Runs the tool once with `args` in a fresh instance whose file system
// holds the image (`image`: the bytes, or a fileSource); returns its exit
// status, what it wrote, the files it left in /out and those below /x
// (filesBelow).
async function runTool(args, name, image, encoding) {
  const module = await toolModule();
  const streams = streamRecorder(encoding);
  const tool = await createD88cut({
    // The program's name the tool's hints name, as a user would type it.
    thisProgram: 'd88cut',
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(module, imports);
      receive(instance, module);
      return instance.exports;
    },
    preRun: [
      (m) => {
        // The C locale, as the command runs in a script.
        m.ENV.LANG = 'C';
        m.ENV.LC_ALL = 'C';
        m.FS.init(() => null, streams.out, streams.err);
        m.FS.mkdir(IMAGE_DIR);
        if (image instanceof Uint8Array) {
          // The file system takes the bytes as they are: the runs share them.
          m.FS.writeFile(`${IMAGE_DIR}/${name}`, image, { canOwn: true });
        } else {
          imageDevice(m, `${IMAGE_DIR}/${name}`, image);
        }
        m.FS.chdir(IMAGE_DIR);
      },
    ],
  });
  const status = tool.callMain(args);
  const files = [];
  if (tool.FS.analyzePath(OUT_DIR).exists) {
    for (const entry of tool.FS.readdir(OUT_DIR)) {
      if (entry !== '.' && entry !== '..') {
        files.push({ name: entry, bytes: tool.FS.readFile(`${OUT_DIR}/${entry}`) });
      }
    }
  }
  return { args, status, parts: streams.parts(), files, tree: filesBelow(tool.FS, EXTRACT_DIR) };
}

// The time a file was given (by the tool, from its directory entry), where
// a zip can hold it: its years run from 1980 to 2107, fflate's to 2099.
function zipTime(date) {
  const year = date?.getFullYear();
  return year >= 1980 && year <= 2099 ? date : undefined;
}

// The regular files below `dir` of a run's file system, at any depth:
// {name: the path below dir, "/" between its parts, bytes, mtime (zipTime)},
// each folder's names in sorted order. A link or anything else that is no
// file or folder is passed over (the tool makes none).
function filesBelow(fs, dir) {
  const found = [];
  if (!fs.analyzePath(dir).exists) return found;
  const walk = (path, prefix) => {
    for (const entry of fs.readdir(path).sort()) {
      if (entry === '.' || entry === '..') continue;
      const full = `${path}/${entry}`;
      const stat = fs.lstat(full);
      if (fs.isDir(stat.mode)) walk(full, `${prefix}${entry}/`);
      else if (fs.isFile(stat.mode)) found.push({ name: `${prefix}${entry}`, bytes: fs.readFile(full), mtime: zipTime(stat.mtime) });
    }
  };
  walk(dir, '');
  return found;
}

// A stored zip of the files in `order` first, then any other; each file's
// CRC-32 as the zip records it.
function zipFiles(files, order) {
  const rank = (name) => {
    const i = order.indexOf(name);
    return i < 0 ? order.length : i;
  };
  const sorted = [...files].sort((a, b) => rank(a.name) - rank(b.name));
  const chunks = [];
  let failure = null;
  const zip = new fflate.Zip((error, chunk) => {
    if (error) failure = error;
    else chunks.push(chunk);
  });
  const crcs = {};
  for (const file of sorted) {
    const entry = new fflate.ZipPassThrough(file.name);
    if (file.mtime) entry.mtime = file.mtime;
    zip.add(entry);
    entry.push(file.bytes, true);
    crcs[file.name] = entry.crc >>> 0;
  }
  zip.end();
  if (failure) throw failure;
  const size = chunks.reduce((n, c) => n + c.length, 0);
  const out = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return { zip: out, crcs, order: sorted.map((f) => f.name) };
}

// ZIP archives, read here so that a dropped zip's disk images are cut as
// if picked. Layout (little-endian), as the zip format lays it down:
//   end of central directory, 22 bytes + comment, the file's last record:
//     0 signature 0x06054b50, 10 entries (2), 16 the directory's offset (4),
//     20 the comment's length (2)
//   central directory entry, 46 bytes + name + extra + comment:
//     0 signature 0x02014b50, 8 flags (2: bit 0 encrypted, bit 11 the name
//     is UTF-8), 10 method (2: 0 stored, 8 deflated), 16 CRC-32 (4),
//     20 compressed size (4), 24 size (4), 28 name length (2), 30 extra
//     length (2), 32 comment length (2), 42 the local header's offset (4),
//     46 the name
//   local header, 30 bytes + name + extra, then the data:
//     0 signature 0x04034b50, 26 name length (2), 28 extra length (2)
// Why a job failed, for the page to say in its language: {code, args},
// the code one of texts.js's reasons. An error of anything else (fflate,
// the tool's module) is {code: 'other', args: [its message]}.
function fault(code, ...args) {
  const error = new Error(code);
  error.fault = { code, args };
  return error;
}

function faultOf(error) {
  return error?.fault ?? { code: 'other', args: [String(error && error.message ? error.message : error)] };
}

const ZIP_END = 0x06054b50;
const ZIP_ENTRY = 0x02014b50;
const ZIP_LOCAL = 0x04034b50;
const IMAGE_NAME = /\.(d88|d77|88d|d8u)$/i;

const le16 = (b, at) => b[at] | (b[at + 1] << 8);
const le32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

// The central directory's entries: {path, flags, method, crc, compressed,
// size, local}. Throws with the reason for a file that is no zip the page
// can read.
function zipEntries(bytes) {
  let end = -1;
  // The record is within its 22 bytes and a comment of up to 65,535.
  for (let at = bytes.length - 22; at >= 0 && at >= bytes.length - 22 - 0xffff; at--) {
    if (le32(bytes, at) === ZIP_END && at + 22 + le16(bytes, at + 20) === bytes.length) {
      end = at;
      break;
    }
  }
  if (end < 0) throw fault('zipNoDirectory');
  const count = le16(bytes, end + 10);
  let at = le32(bytes, end + 16);
  if (count === 0xffff || at === 0xffffffff) throw fault('zip64');
  const entries = [];
  for (let i = 0; i < count; i++) {
    if (at + 46 > bytes.length || le32(bytes, at) !== ZIP_ENTRY) throw fault('zipDirectoryDamaged');
    const flags = le16(bytes, at + 8);
    const nameLength = le16(bytes, at + 28);
    const raw = bytes.subarray(at + 46, at + 46 + nameLength);
    // A name not flagged UTF-8 is read as code page 932, as Japanese
    // Windows wrote it.
    const path = new TextDecoder(flags & 0x800 ? 'utf-8' : 'shift_jis').decode(raw);
    entries.push({
      path,
      flags,
      method: le16(bytes, at + 10),
      crc: le32(bytes, at + 16),
      compressed: le32(bytes, at + 20),
      size: le32(bytes, at + 24),
      local: le32(bytes, at + 42),
    });
    at += 46 + nameLength + le16(bytes, at + 30) + le16(bytes, at + 32);
  }
  return entries;
}

let crcTable = null;
function crc32(bytes) {
  if (crcTable === null) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The bytes of one entry, checked against its size and CRC-32; throws with
// the reason it cannot be read.
function zipMember(bytes, entry) {
  if (entry.flags & 1) throw fault('memberEncrypted');
  if (entry.size === 0xffffffff || entry.compressed === 0xffffffff) throw fault('member64');
  const local = entry.local;
  if (local + 30 > bytes.length || le32(bytes, local) !== ZIP_LOCAL) throw fault('memberNoLocalHeader');
  const start = local + 30 + le16(bytes, local + 26) + le16(bytes, local + 28);
  if (start + entry.compressed > bytes.length) throw fault('memberCutShort');
  const stored = bytes.subarray(start, start + entry.compressed);
  let data;
  if (entry.method === 0) data = stored;
  else if (entry.method === 8) data = fflate.inflateSync(stored, { out: new Uint8Array(entry.size) });
  else throw fault('memberMethod', entry.method);
  if (data.length !== entry.size) throw fault('memberSize', data.length, entry.size);
  if (crc32(data) !== entry.crc) throw fault('memberCrc');
  return data;
}

// The name the tool is given for a member: the last part of its path (a
// NUL, which no file name can hold, as "_").
function memberName(path) {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1).replace(/\0/g, '_');
  return name === '' || name === '.' || name === '..' ? 'image.d88' : name;
}

// The JSON listing's document, or why there is none ({document: null,
// reason}); the document is UTF-8 whatever the options.
function listingDocument(run) {
  const text = run.parts.filter((p) => p.stream === 'out').map((p) => p.text).join('');
  try {
    const document = JSON.parse(text);
    if (document?.schema !== 'd88cut-list' || !Array.isArray(document.images) || document.images.length !== 1) {
      return { document: null, reason: 'not the listing the page expects' };
    }
    return { document, reason: null };
  } catch {
    return { document: null, reason: `exit status ${run.status}, no JSON listing` };
  }
}

// The names of the default disk's catalogue, in its order.
function catalogueOrder(document) {
  const image = document?.images[0];
  const disk = image?.disks?.find((d) => d.number === image.default_disk);
  return (disk?.catalogue ?? []).map((entry) => entry.name);
}

// The disks' files in the order the listing gives them, each as its path
// below /x: the folder the extraction made (STEM, the only one there),
// then disk-K/ when the image holds more than one disk, then its host path.
function extractOrder(document, root) {
  const image = document?.images[0];
  const several = (image?.disks ?? []).length > 1;
  return (image?.disks ?? []).flatMap((disk) =>
    (disk.files?.entries ?? [])
      .filter((e) => !e.deleted && !e.directory)
      .map((e) => `${root}/${several ? `disk-${disk.number}/` : ''}${e.host_path}`),
  );
}

// Whether the listing found a file system on any of the image's disks.
const hasFileSystem = (document) => (document?.images[0]?.disks ?? []).some((d) => d.files?.file_system);

// The files of a run, as the page gets them: in the zip's order, each with
// the CRC-32 the zip records.
function zippedFiles(files, order) {
  const { zip, crcs, order: sorted } = zipFiles(files, order);
  const byName = new Map(files.map((f) => [f.name, f]));
  return { zip, files: sorted.map((name) => ({ name, bytes: byName.get(name).bytes, mtime: byName.get(name).mtime, crc: crcs[name] })) };
}

// The runs of the tool on one image (bytes or a fileSource), the files of
// the cut and of the extraction and a zip of each; `stage` is told as the
// runs start.
async function cutImage(name, image, stage) {
  stage('running');
  const json = await runTool([...TOOL_OPTIONS, '--list', '--format=json', '--', name], name, image, 'utf-8');
  const list = await runTool([...TOOL_OPTIONS, '--list', '--', name], name, image);
  const cut = await runTool([...TOOL_OPTIONS, '-C', OUT_DIR, '--', name], name, image);
  const { document, reason } = listingDocument(json);
  const { zip, files } = zippedFiles(cut.files, catalogueOrder(document));
  let extract = null;
  if (hasFileSystem(document)) {
    const run = await runTool([...TOOL_OPTIONS, '--extract', '-C', EXTRACT_DIR, '--', name], name, image);
    // The one folder the extraction made for the image: STEM.
    const roots = [...new Set(run.tree.map((f) => f.name.slice(0, f.name.indexOf('/'))))];
    const root = roots.length === 1 ? roots[0] : null;
    const zipped = zippedFiles(run.tree, extractOrder(document, root));
    extract = { args: run.args, status: run.status, parts: run.parts, root, files: zipped.files, zip: zipped.zip };
  }
  return {
    result: {
      document,
      noDocument: reason,
      json: { args: json.args, status: json.status },
      list: { args: list.args, status: list.status, parts: list.parts },
      cut: { args: cut.args, status: cut.status, parts: cut.parts },
      files,
      zip,
      extract,
    },
    transfer: [
      zip.buffer,
      ...files.map((f) => f.bytes.buffer),
      ...(extract ? [extract.zip.buffer, ...extract.files.map((f) => f.bytes.buffer)] : []),
    ],
  };
}

// A zip larger than this is read in slices of it, each slice told to the
// page ({id, progress: {read, total}}) as it comes.
const SLICE = 16 * 1024 * 1024;

async function readFile(id, file) {
  if (file.size <= SLICE) return new Uint8Array(await file.arrayBuffer());
  const bytes = new Uint8Array(file.size);
  self.postMessage({ id, progress: { read: 0, total: file.size } });
  for (let at = 0; at < file.size; at += SLICE) {
    const end = Math.min(at + SLICE, file.size);
    bytes.set(new Uint8Array(await file.slice(at, end).arrayBuffer()), at);
    self.postMessage({ id, progress: { read: end, total: file.size } });
  }
  return bytes;
}

// A job: {id, kind, file}. 'image': the file is an image; 'zip': the
// file is a zip, answered with its disk images ({index, path, name}) in
// `members`; 'member': the zip's entry `index` is the image. Before the
// answer, the worker may tell how the job goes: {id, progress} as a large
// zip is read, {id, stage: 'running'} as the tool starts. An image is
// never read whole: the tool reads what it needs of it from the File.
self.onmessage = async ({ data: { id, kind, file, index } }) => {
  try {
    if (kind === 'image') {
      const { result, transfer } = await cutImage(file.name, fileSource(file), (stage) => self.postMessage({ id, stage }));
      self.postMessage({ id, result }, transfer);
      return;
    }
    const bytes = await readFile(id, file);
    if (kind === 'zip') {
      const members = zipEntries(bytes)
        .map((entry, i) => ({ index: i, path: entry.path, name: memberName(entry.path) }))
        .filter((m) => IMAGE_NAME.test(m.path) && !m.path.endsWith('/'));
      self.postMessage({ id, members });
      return;
    }
    const entry = zipEntries(bytes)[index];
    let image;
    try {
      image = zipMember(bytes, entry);
    } catch (error) {
      throw fault('member', entry.path, faultOf(error));
    }
    const { result, transfer } = await cutImage(memberName(entry.path), image, (stage) => self.postMessage({ id, stage }));
    self.postMessage({ id, result }, transfer);
  } catch (error) {
    self.postMessage({ id, error: faultOf(error) });
  }
};

// Compiled once, as the worker starts, for every run to come (a failure
// is reported with each image).
toolModule().catch(() => {});
