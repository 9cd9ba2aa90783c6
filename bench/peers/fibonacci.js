// The Fibonacci L-system A -> A B, B -> A derived by Quelmor and by lindenmayer in
// one run: both must give the same item. Quelmor is timed by its benchmark program
// (the derivation alone, in process), the peer here, in process, with its best-known
// use.

'use strict';
const path = require('path');
const { quelmorItem, compare } = require('./common');

// One SUB subgrammar per generation, from the start string "A".
function grammar(n) {
  let text = 'RND\nS --> A\n';
  for (let k = 0; k < n; ++k) text += '-----\nSUB\nA --> A B\nB --> A\n';
  return text;
}

function run(build, LSystem, scratch) {
  return compare({
    title: 'Fibonacci L-system',
    size: 'generations',
    sizes: [25, 28],
    benchmark: 'FibonacciDerive',
    also: ['FibonacciDeriveAndPrint'],
    peer: (n) => new LSystem({ axiom: 'A', productions: { A: 'AB', B: 'A' } }).iterate(n),
    quelmor: (n) => quelmorItem(build, path.join(scratch, 'fibonacci'), `fib${n}`, grammar(n), 'A B').join(''),
    same: (ours, theirs) => ours === theirs,
    build,
  });
}

module.exports = { run };
