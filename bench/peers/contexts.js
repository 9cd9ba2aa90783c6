// An L-system with a context rule derived by Quelmor and by lindenmayer in one run:
// A -> A B, a B after an A becomes C, C -> A B. Quelmor writes the context as a
// negative element (#B B --> #B C: a B that follows no B); every B of the item
// follows an A, so the two rules say the same and the items must be the same.

'use strict';
const path = require('path');
const { quelmorItem, compare } = require('./common');

function grammar(n) {
  let text = 'RND\nS --> A\n';
  for (let k = 0; k < n; ++k) text += '-----\nSUB\nA --> A B\n#B B --> #B C\nC --> A B\n';
  return text;
}

function run(build, LSystem, scratch) {
  return compare({
    title: 'A context rule (lindenmayer A<B, Quelmor #B B)',
    size: 'generations',
    sizes: [25, 28],
    benchmark: 'ContextDerive',
    peer: (n) => new LSystem({ axiom: 'A', productions: { A: 'AB', 'A<B': 'C', C: 'AB' } }).iterate(n),
    quelmor: (n) => quelmorItem(build, path.join(scratch, 'contexts'), `ctx${n}`, grammar(n), 'A B C').join(''),
    same: (ours, theirs) => ours === theirs,
    build,
  });
}

module.exports = { run };
