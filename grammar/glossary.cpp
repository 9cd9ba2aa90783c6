#include "grammar/glossary.h"

#include "core/document_loaders.h"
#include "core/return_code.h"
#include "grammar/compiled_grammar.h"

int UpdateGlossary() {
  if (!LoadedGl) {
    CompiledGl = 1;
    return OK;
  }
  // The glossary compiler joins later: a loaded glossary stays as it is.
  return OK;
}
