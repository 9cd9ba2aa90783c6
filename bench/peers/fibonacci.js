// The Fibonacci L-system A -> A B, B -> A derived by Quelmor and by the npm package
// lindenmayer in one run: both must give the same item, and the ratio of their
// times is printed. Arguments: the build folder, the folder lindenmayer was
// installed into. Quelmor is timed by its benchmark program (the derivation alone,
// in process), the peer here, in process, with its best-known use.

'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [build, prefix] = process.argv.slice(2);
const LSystem = require(path.join(path.resolve(prefix), 'node_modules', 'lindenmayer'));
const generations = [25, 28];
const repetitions = 7;

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// The peer: its item and its median time in ms.
function peer(n) {
  let item = '';
  const times = [];
  for (let r = 0; r <= repetitions; ++r) {
    const system = new LSystem({ axiom: 'A', productions: { A: 'AB', B: 'A' } });
    const t0 = process.hrtime.bigint();
    item = system.iterate(n);
    const t = Number(process.hrtime.bigint() - t0) / 1e6;
    if (r > 0) times.push(t);   // the first run warms the engine up
  }
  return { item, ms: median(times) };
}

// Quelmor's item as its command line prints it, from a grammar of n SUB subgrammars.
function quelmorItem(n) {
  const dir = path.join(prefix, 'fibonacci');
  fs.mkdirSync(dir, { recursive: true });
  const grammar = `-gr.fib${n}`;
  let text = `// Quelmor version QM2.9.8\n// Grammar file saved as '${grammar}'.\n-ho.fib\nRND\nS --> A\n`;
  for (let k = 0; k < n; ++k) text += '-----\nSUB\nA --> A B\nB --> A\n';
  fs.writeFileSync(path.join(dir, grammar), text);
  fs.writeFileSync(path.join(dir, '-ho.fib'), "// Quelmor version QM2.9.8\n// Alphabet file saved as '-ho.fib'.\nA B\n");
  const out = execFileSync(path.join(build, 'quelmor'), ['--menu', 'Produce items', '--dump', 'Data', path.join(dir, grammar)],
                           { maxBuffer: 64 << 20, encoding: 'latin1' });
  return out.split(/\s+/).filter((s) => s.length > 0).join('');
}

// Quelmor's median times in ms, derived alone and derived and printed, by n.
function quelmorTimes() {
  const out = execFileSync(path.join(build, 'bench_production_bench'),
                           ['--benchmark_filter=^BM_Fibonacci', `--benchmark_repetitions=${repetitions}`,
                            '--benchmark_format=json'],
                           { maxBuffer: 64 << 20, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const times = {};
  for (const b of JSON.parse(out).benchmarks) {
    const m = /^BM_Fibonacci(Derive|DeriveAndPrint)\/(\d+)_median$/.exec(b.name);
    if (!m) continue;
    const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
    (times[m[2]] = times[m[2]] || {})[m[1]] = b.real_time * scale;
  }
  return times;
}

let failed = false;
const ours = quelmorTimes();
console.log('generations   symbols   lindenmayer 1.5.4   Quelmor derive   ratio   Quelmor derive+print');
for (const n of generations) {
  const theirs = peer(n);
  const item = quelmorItem(n);
  if (item !== theirs.item) {
    console.log(`${n}: the items differ (Quelmor ${item.length} symbols, lindenmayer ${theirs.item.length})`);
    failed = true;
    continue;
  }
  const q = ours[n] || {};
  const perSymbol = (ms) => `${((ms * 1e3) / item.length).toFixed(4)} us/symbol`;
  console.log(`${String(n).padStart(11)}   ${String(item.length).padStart(7)}   ` +
              `${theirs.ms.toFixed(2).padStart(8)} ms   ${q.Derive.toFixed(2).padStart(11)} ms   ` +
              `${(theirs.ms / q.Derive).toFixed(2).padStart(5)}   ${q.DeriveAndPrint.toFixed(2).padStart(11)} ms`);
  console.log(`${' '.repeat(23)}${perSymbol(theirs.ms).padStart(18)}   ${perSymbol(q.Derive).padStart(14)}`);
}
console.log('ratio: the peer\'s time over Quelmor\'s (above 1, Quelmor is faster); medians of ' + repetitions + ' runs');
process.exit(failed ? 1 : 0);
