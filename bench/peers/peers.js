// make bench-peers: Quelmor beside the npm package lindenmayer on the same grammars,
// in one run. Arguments: the build folder, the folder lindenmayer was installed into.

'use strict';
const path = require('path');

const [build, prefix] = process.argv.slice(2);
const LSystem = require(path.join(path.resolve(prefix), 'node_modules', 'lindenmayer'));
let failed = false;
for (const comparison of ['./fibonacci', './contexts', './blues']) {
  failed = require(comparison).run(build, LSystem, prefix) || failed;
  console.log('');
}
process.exit(failed ? 1 : 0);
