// A grammar shaped like the bundled blues, derived by Quelmor and by lindenmayer in
// one run: a form of n choruses, then for each chorus part a subgrammar of weighted
// choices down to chords, twelve chords a chorus. The random choices differ, so the
// items are compared as the language they belong to: the same number of chords, each
// chorus one of the forms the rules allow. Quelmor rewrites one variable at a time,
// at a random occurrence (the rules' RND derive mode); the peer rewrites every symbol
// of the string in each of its passes.

'use strict';
const path = require('path');
const { quelmorItem, compare } = require('./common');

// The same grammar as the benchmark program's (bench/production_bench.cpp).
function grammar(n) {
  return `ORD\nS -->${' Chorus'.repeat(n)}\n-----\nRND\n<2> Chorus --> Quick Middle Last\n` +
         '<3> Chorus --> Plain Middle Last\n-----\nRND\nPlain --> C7 C7 C7 C7\nQuick --> C7 F7 C7 C7\n' +
         '<3> Middle --> F7 F7 C7 C7\n<1> Middle --> F7 Fdim7 C7 A7\n<3> Last --> G7 F7 C7 Turn\n' +
         '<1> Last --> Dm7 G7 C7 Turn\n-----\nRND\n<2> Turn --> G7\n<1> Turn --> C7\n';
}

// The peer's form of it: one letter a symbol (X a chorus; P Q M L T its parts; the
// chords c f d a m g), the same weights.
function peerSystem(n) {
  const choice = (...xs) => ({ successors: xs.map(([weight, successor]) => ({ weight, successor })) });
  return {
    axiom: 'S',
    productions: {
      S: 'X'.repeat(n),
      X: choice([2, 'QML'], [3, 'PML']),
      P: 'cccc',
      Q: 'cfcc',
      M: choice([3, 'ffcc'], [1, 'fdca']),
      L: choice([3, 'gfcT'], [1, 'mgcT']),
      T: choice([2, 'g'], [1, 'c']),
    },
  };
}
const chordOf = { c: 'C7', f: 'F7', d: 'Fdim7', a: 'A7', m: 'Dm7', g: 'G7' };

// The number of choruses in the chords when each is a chorus of the language, else -1.
function chorusesIn(chords) {
  const chorus = /^(C7 C7 C7 C7|C7 F7 C7 C7) (F7 F7 C7 C7|F7 Fdim7 C7 A7) (G7 F7 C7|Dm7 G7 C7) (G7|C7)$/;
  if (chords.length % 12 !== 0) return -1;
  for (let k = 0; k < chords.length; k += 12)
    if (!chorus.test(chords.slice(k, k + 12).join(' '))) return -1;
  return chords.length / 12;
}

function run(build, LSystem, scratch) {
  return compare({
    title: 'A blues-shaped grammar (RND subgrammars)',
    size: 'choruses',
    sizes: [500, 2000, 8000],
    benchmark: 'BluesDerive',
    peer: (n) => [...new LSystem(peerSystem(n)).iterate(4)].map((c) => chordOf[c]),
    quelmor: (n) => quelmorItem(build, path.join(scratch, 'blues'), `blues${n}`, grammar(n), 'C7 F7 Fdim7 A7 Dm7 G7'),
    same: (ours, theirs, n) => chorusesIn(ours) === n && chorusesIn(theirs) === n,
    build,
  });
}

module.exports = { run };
