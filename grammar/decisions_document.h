#pragma once
// The decisions document: the choices a derivation made (subgrammar, rule and the
// position where the rule was applied, step after step), so that the derivation can
// be replayed, with a copy of the grammar they were made in. It has no prefix or
// extension of its own (file-type index 4).
//
//   "END"          only when no derivation was running: the decisions are complete
//   the header for no window, the grammar's CompileDate, the number of steps,
//   three lines per step: subgrammar, rule, position (in words of the work string),
//   then the grammar: a header for the Grammar window and its text as it stands.

// Saves the decisions and the grammar in a document chosen in the save dialog; the
// new file takes the former one's place only once complete. 1 saved; 0 cancelled or
// failed (told).
int SaveDecisions();

// Reads a decisions document chosen in the open dialog; withgrammar: its grammar is
// loaded too (with the alphabet it names) and compiled. The decisions are taken only
// when the document was read whole and every step names a subgrammar, a rule and an
// even position of the compiled grammar: anything else is refused ("Can't read
// decision file…", or a step that does not match) and the decisions in force stay.
// A grammar compiled after the document was saved is asked about first. 1 loaded; 0
// cancelled, refused or not read.
int LoadDecisions(int withgrammar);
