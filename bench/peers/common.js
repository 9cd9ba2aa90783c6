// What the comparisons with the npm package lindenmayer share: the peer's median
// time, Quelmor's median times from its benchmark program, an item made by Quelmor's
// command line from a grammar written into a scratch folder, and the table printed.

'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const repetitions = 7;

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// The item that make() returns and its median time in ms; the first run warms the
// engine up and is not counted.
function timePeer(make) {
  let item;
  const times = [];
  for (let r = 0; r <= repetitions; ++r) {
    const t0 = process.hrtime.bigint();
    item = make();
    const t = Number(process.hrtime.bigint() - t0) / 1e6;
    if (r > 0) times.push(t);
  }
  return { item, ms: median(times) };
}

// Quelmor's median times in ms, by the argument of each benchmark whose name is
// `name` (BM_<name>/<argument>), from the program bench_production_bench.
function quelmorTimes(build, name) {
  const out = execFileSync(path.join(build, 'bench_production_bench'),
                           [`--benchmark_filter=^BM_${name}/`, `--benchmark_repetitions=${repetitions}`,
                            '--benchmark_format=json'],
                           { maxBuffer: 64 << 20, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const times = {};
  const pattern = new RegExp(`^BM_${name}/(\\d+)_median$`);
  for (const b of JSON.parse(out).benchmarks) {
    const m = pattern.exec(b.name);
    if (!m) continue;
    const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
    times[m[1]] = b.real_time * scale;
  }
  return times;
}

// The symbols of the item Quelmor's command line produces from the grammar text (LF
// line ends) with the alphabet's terminals, both written into dir.
function quelmorItem(build, dir, name, grammar, terminals) {
  fs.mkdirSync(dir, { recursive: true });
  const file = `-gr.${name}`;
  fs.writeFileSync(path.join(dir, file),
                   `// Quelmor version QM2.9.8\n// Grammar file saved as '${file}'.\n-ho.${name}\n${grammar}`);
  fs.writeFileSync(path.join(dir, `-ho.${name}`),
                   `// Quelmor version QM2.9.8\n// Alphabet file saved as '-ho.${name}'.\n${terminals}\n`);
  // What the program tells on stderr (its MIDI set-up) is shown only when it fails.
  const out = execFileSync(path.join(build, 'quelmor'), ['--menu', 'Produce items', '--dump', 'Data', path.join(dir, file)],
                           { maxBuffer: 64 << 20, encoding: 'latin1', stdio: ['ignore', 'pipe', 'pipe'] });
  return out.split(/\s+/).filter((s) => s.length > 0);
}

function perSymbol(ms, symbols) {
  return `${((ms * 1e3) / symbols).toFixed(4)} us/symbol`;
}

// One comparison: for each size n, the peer's item and time (peer(n)), Quelmor's item
// (quelmor(n)) and its time (the benchmark `benchmark`), checked with same(ours,
// theirs, n); the table printed, with the columns of `also` (benchmark names) after.
// True when an item failed the check.
function compare({ title, size, sizes, benchmark, also = [], peer, quelmor, same, build }) {
  let failed = false;
  const ours = quelmorTimes(build, benchmark);
  const more = also.map((name) => ({ name, times: quelmorTimes(build, name) }));
  console.log(title);
  console.log(`${size.padStart(11)}   symbols   lindenmayer 1.5.4   Quelmor derive   ratio` +
              more.map((m) => `   Quelmor ${m.name}`).join(''));
  for (const n of sizes) {
    const theirs = timePeer(() => peer(n));
    const item = quelmor(n);
    if (!same(item, theirs.item, n)) {
      console.log(`${n}: the items differ (Quelmor ${item.length} symbols, lindenmayer ${theirs.item.length})`);
      failed = true;
      continue;
    }
    console.log(`${String(n).padStart(11)}   ${String(item.length).padStart(7)}   ` +
                `${theirs.ms.toFixed(2).padStart(8)} ms   ${ours[n].toFixed(2).padStart(11)} ms   ` +
                `${(theirs.ms / ours[n]).toFixed(2).padStart(5)}` +
                more.map((m) => `   ${m.times[n].toFixed(2).padStart(8 + m.name.length)} ms`).join(''));
    console.log(`${' '.repeat(23)}${perSymbol(theirs.ms, item.length).padStart(18)}   ` +
                `${perSymbol(ours[n], item.length).padStart(14)}`);
  }
  const first = sizes[0], last = sizes[sizes.length - 1];
  if (ours[first] && ours[last] && sizes.length > 2)
    console.log(`Quelmor from ${first} to ${last}: ${(ours[last] / ours[first]).toFixed(1)} times the time`);
  console.log(`ratio: the peer's time over Quelmor's (above 1, Quelmor is faster); medians of ${repetitions} runs`);
  return failed;
}

module.exports = { quelmorItem, compare };
