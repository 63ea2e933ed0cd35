// The replay built to WebAssembly, run under node, against the native replay: the same
// key scripts (the example and two random ones) must give byte-identical state traces
// and settings files.
//
//   node tests/web/exactness.mjs WEB_BUILD_DIR NATIVE_BUILD_DIR
//
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [webBuild, nativeBuild] = process.argv.slice(2).map((p) => p && resolve(p));
if (!webBuild || !nativeBuild) {
  console.error('usage: node tests/web/exactness.mjs WEB_BUILD_DIR NATIVE_BUILD_DIR');
  process.exit(2);
}
const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const work = mkdtempSync(join(tmpdir(), 'trevlo3-exactness-'));

// Every key a script may name, the keys that move through the game more often.
const KEYS = ['Up', 'Down', 'Left', 'Right', 'Enter', 'Esc', 'Space', 'Backspace', 'Tab',
  'Home', 'End', 'PgUp', 'PgDn', 'Ins', 'Del', 'F1', 'F5', 'F11', 'Ctrl+A', 'Ctrl+Z',
  'a', 'Z', '7', '!', '~'];
const OFTEN = ['Enter', 'Enter', 'Space', 'Space', 'Space', 'Esc', 'Left', 'Right', 'Up', 'Down'];

// A key script from a seeded generator (xorshift32), so every run tests the same ones.
function randomScript(seed, keys) {
  let x = seed >>> 0 || 1;
  const next = () => {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    return x / 4294967296;
  };
  const lines = [`# random keys, seed ${seed}`];
  let poll = 1;
  for (let i = 0; i < keys; ++i) {
    poll += 1 + Math.floor(next() * 12);
    const pool = next() < 0.7 ? OFTEN : KEYS;
    lines.push(`${poll} ${pool[Math.floor(next() * pool.length)]}`);
  }
  lines.push(`${poll + 20} F12`); // the quick exit saves the file
  return lines.join('\n') + '\n';
}

function run(command, args) {
  return new Promise((done, failed) => {
    const child = spawn(command, args, { stdio: ['ignore', 'inherit', 'inherit'] });
    child.on('error', failed);
    child.on('close', (status) => done(status));
  });
}

// One replay in a folder of its own: its exit status, state trace and settings file.
async function replay(which, c) {
  const dir = mkdtempSync(join(work, `${which}-`));
  const state = join(dir, 'state.jsonl');
  const args = ['--keys', c.script, '--seed', String(c.seed), '--passes', String(c.passes), '--dir', dir,
    '--state', state];
  const status = which === 'native'
    ? await run(join(nativeBuild, 'trevlo3-replay'), args)
    : await run(process.execPath, ['--no-experimental-fetch', join(webBuild, 'trevlo3-replay.js'), ...args]);
  const read = (file) => { try { return readFileSync(file); } catch { return null; } };
  const result = { status, trace: read(state), file: read(join(dir, 'trevlo3.txt')) };
  rmSync(dir, { recursive: true, force: true });
  return result;
}

function same(a, b) {
  return (a === null && b === null) || (a !== null && b !== null && a.equals(b));
}

function firstDifference(a, b) {
  const x = a.toString('latin1').split('\n'), y = b.toString('latin1').split('\n');
  for (let i = 0; i < Math.max(x.length, y.length); ++i)
    if (x[i] !== y[i]) return `line ${i + 1}:\n  native ${String(x[i]).slice(0, 400)}\n  web    ${String(y[i]).slice(0, 400)}`;
  return 'none';
}

const cases = [
  { name: 'tools/replay/example.keys', script: join(root, 'tools/replay/example.keys'), seed: 1, passes: 2000 },
];
for (const seed of [13, 2026]) {
  const script = join(work, `random-${seed}.keys`);
  writeFileSync(script, randomScript(seed, 400));
  cases.push({ name: `random keys, seed ${seed}`, script, seed, passes: 3000 });
}

let failures = 0;
for (const c of cases) {
  const native = await replay('native', c);
  const web = await replay('web', c);
  if (native.status === 0 && web.status === 0 && native.trace && native.trace.length > 0 &&
      same(native.trace, web.trace) && same(native.file, web.file)) {
    console.log(`PASS [${c.name}]: state traces identical (${native.trace.length} bytes), ` +
                `settings files identical (${native.file ? `${native.file.length} bytes` : 'none written'})`);
    continue;
  }
  ++failures;
  console.log(`FAIL [${c.name}]: exit ${native.status} / ${web.status}, ` +
              `trace ${native.trace && native.trace.length} / ${web.trace && web.trace.length} bytes, ` +
              `file ${same(native.file, web.file) ? 'same' : 'differs'}`);
  if (native.trace && web.trace && !same(native.trace, web.trace))
    console.log(`  first difference at ${firstDifference(native.trace, web.trace)}`);
}
rmSync(work, { recursive: true, force: true });
process.exit(failures === 0 ? 0 : 1);
