#pragma once
// The glossary: variables defined by their expansion in the Glossary window. Each
// definition line becomes a rule of the glossary grammar GlossGram, one subgrammar
// of type SUB1 whose rules rewrite each variable into its definition, so that an
// item about to be played can have its variables derived in one pass.
//
// A line defines a variable in one of two forms, after an optional "[...]" remark:
//   Define X text...        the definition keyword, the variable, its definition
//   X --> text...           the variable alone, the arrow, its definition
// A variable begins with an upper-case letter or '|'. Every line is also a script
// line and is run as one in the Glossary window, where only a few instructions are
// allowed; any other line names nothing and is an error.

// Loads the project's glossary when needed and compiles it when it is not
// compiled. 1 when it is compiled (or there is none), 0 when the named glossary
// can't be loaded or the grammar fails to compile, ABORT after errors.
int UpdateGlossary();

// Compiles the Glossary window into GlossGram, compiling the grammar (and so the
// alphabet) first when they are not. 1 compiled (a window without definitions
// leaves no glossary grammar); 0 when the grammar failed to compile; ABORT after
// errors (told in the Trace window), when memory failed or the user stopped.
int CompileGlossary();
