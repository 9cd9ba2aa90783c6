/*
 * Does nothing when called; InitVariableGlobals in grammar/variables.cpp clears the table's
 * globals.
 */
#include "grammar/variable_table.h"

void InitVariableTable() {}
