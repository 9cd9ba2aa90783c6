#pragma once
// The glossary: variables defined by their expansion in the Glossary window.

// Loads the project's glossary when needed and compiles it when it is not
// compiled. 1 when it is compiled (or there is none), 0 when the named glossary
// can't be loaded or the grammar fails to compile, ABORT after errors.
int UpdateGlossary();
