// The worker: runs d88cut on one image at a time, away from the page, so
// that a large image never holds the page up. Put together by
// build_page.mjs after fflate, the tool's emscripten module (createD88cut),
// TOOL_WASM_BASE64 and TOOL_OPTIONS (tool_options.json: the options given
// to every run).
//
// Each image gets two runs of the tool's own main, as a shell would run it
// in the image's folder, each in a fresh instance (a process of its own):
//   d88cut OPTIONS --list -- NAME
//   d88cut OPTIONS -C /out -- NAME
// The image is a file of the in-memory file system; the cut writes into
// /out, and the page gets those files, each file's CRC-32 and a zip of them.
'use strict';

const IMAGE_DIR = '/image';
const OUT_DIR = '/out';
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
function streamRecorder() {
  const parts = [];
  const push = (stream) => (byte) => {
    if (byte === null || byte === undefined) return;
    const last = parts[parts.length - 1];
    if (last === undefined || last.stream !== stream) parts.push({ stream, bytes: [byte & 0xff] });
    else last.bytes.push(byte & 0xff);
  };
  const decoder = new TextDecoder(TEXT_ENCODING);
  return {
    out: push('out'),
    err: push('err'),
    parts: () => parts.map((p) => ({ stream: p.stream, text: decoder.decode(new Uint8Array(p.bytes)) })),
  };
}

// Runs the tool once with `args` in a fresh instance whose file system
// holds the image; returns its exit status, what it wrote and the files it
// left in /out.
async function runTool(args, name, bytes) {
  const module = await toolModule();
  const streams = streamRecorder();
  const tool = await createD88cut({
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
        // The file system takes the bytes as they are: both runs share them.
        m.FS.writeFile(`${IMAGE_DIR}/${name}`, bytes, { canOwn: true });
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
  return { args, status, parts: streams.parts(), files };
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

// The files of the catalogue in the order the listing gives them: lines
// "    NAME  LENGTH ...".
function catalogueOrder(parts) {
  const text = parts.filter((p) => p.stream === 'out').map((p) => p.text).join('');
  return [...text.matchAll(/^ {4}([A-Z0-9]+) +\d+ /gm)].map((m) => m[1]);
}

self.onmessage = async ({ data: { id, file } }) => {
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const list = await runTool([...TOOL_OPTIONS, '--list', '--', file.name], file.name, bytes);
    const cut = await runTool([...TOOL_OPTIONS, '-C', OUT_DIR, '--', file.name], file.name, bytes);
    const { zip, crcs, order } = zipFiles(cut.files, catalogueOrder(list.parts));
    const files = order.map((name) => {
      const bytesOut = cut.files.find((f) => f.name === name).bytes;
      return { name, bytes: bytesOut, crc: crcs[name] };
    });
    const transfer = [zip.buffer, ...files.map((f) => f.bytes.buffer)];
    self.postMessage(
      {
        id,
        result: {
          list: { args: list.args, status: list.status, parts: list.parts },
          cut: { args: cut.args, status: cut.status, parts: cut.parts },
          files,
          zip,
        },
      },
      transfer,
    );
  } catch (error) {
    self.postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
};

// Compiled once, as the worker starts, for every run to come (a failure
// is reported with each image).
toolModule().catch(() => {});
