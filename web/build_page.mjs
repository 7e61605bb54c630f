// Puts the page together as one self-contained file: index.html with its
// style, its script (fflate, for "Download all"; texts.js, card.js,
// page.js) and the worker's script (fflate, the tool's emscripten module
// with its wasm as base64, worker.js) written into it, and a
// Content-Security-Policy that lets through exactly those inline parts by
// their SHA-256, the tool's wasm, and the worker started from them.
// Run as: node build_page.mjs --source web/ --tool d88cut.js --licence LICENSE
//   --version X.Y.Z --out DIR
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values: args } = parseArgs({
  options: {
    source: { type: 'string' },
    tool: { type: 'string' },
    licence: { type: 'string' },
    version: { type: 'string' },
    out: { type: 'string' },
  },
});
for (const name of ['source', 'tool', 'licence', 'version', 'out']) {
  if (args[name] === undefined) throw new Error(`build_page.mjs: --${name} is missing`);
}

const source = (name) => readFileSync(join(args.source, name), 'utf8');
const toolJs = readFileSync(args.tool, 'utf8');
const toolWasm = readFileSync(args.tool.replace(/\.js$/, '.wasm'));
const toolOptions = JSON.parse(source('tool_options.json')).options;

// Text inside a <script> element ends at the first "</script" and HTML's
// comment markers change how it is read: none may be in what goes there.
function scriptText(text, what) {
  for (const marker of ['</script', '<!--', '-->']) {
    if (text.toLowerCase().includes(marker)) {
      throw new Error(`build_page.mjs: ${what} holds "${marker}"`);
    }
  }
  return text;
}

// fflate's licence goes with its code, so that index.html alone carries it.
const fflateLicence = source('vendor/fflate/LICENSE');
if (fflateLicence.includes('*/')) throw new Error('build_page.mjs: the licence would end its comment');

const fflate = [`/*! fflate, as web/vendor/fflate holds it, under this licence:\n${fflateLicence}*/`, source('vendor/fflate/index.js')];
const workerSource = scriptText(
  [
    ...fflate,
    toolJs,
    `const TOOL_WASM_BASE64 = ${JSON.stringify(toolWasm.toString('base64'))};`,
    `const TOOL_OPTIONS = ${JSON.stringify(toolOptions)};`,
    source('worker.js'),
  ].join('\n'),
  'the worker',
);
const pageScript = scriptText([...fflate, source('texts.js'), source('card.js'), source('page.js')].join('\n'), "the page's script");
const style = source('page.css');

const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
// Nothing from anywhere else: no connection, image, font, frame or form;
// scripts and style only as written here; the worker only from the blob the
// page makes of the worker's script; wasm compiled only from the bytes in it.
const policy = [
  "default-src 'none'",
  `script-src ${sha256(pageScript)} 'wasm-unsafe-eval'`,
  `style-src ${sha256(style)}`,
  'worker-src blob:',
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

// Text for an HTML element's content.
const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

const fill = {
  '@POLICY@': policy,
  '@LICENCE@': escapeHtml(readFileSync(args.licence, 'utf8')),
  '@FFLATE_LICENCE@': escapeHtml(fflateLicence),
  '@STYLE@': style,
  '@WORKER@': workerSource,
  '@SCRIPT@': pageScript,
  '@VERSION@': args.version,
};
const template = source('index.html');
for (const key of Object.keys(fill)) {
  if (!template.includes(key)) throw new Error(`build_page.mjs: index.html lacks ${key}`);
}
// One pass, so that nothing put in is read again as a place to fill.
const page = template.replace(/@[A-Z_]+@/g, (key) => fill[key] ?? key);

mkdirSync(args.out, { recursive: true });
writeFileSync(join(args.out, 'index.html'), page);
// The licences of what the page holds: the project's and fflate's.
copyFileSync(args.licence, join(args.out, 'LICENSE.txt'));
copyFileSync(join(args.source, 'vendor/fflate/LICENSE'), join(args.out, 'fflate-LICENSE.txt'));
