#pragma once
// The constraint solver of the time-setting: how it is to show its solutions, as
// the filling of the phase diagram sets it.

extern int StackFlag;       // the solver keeps every canonic solution to show them
extern int AllSolTimeSet;   // all canonic solutions are displayed

void InitConstraintSolverGlobals();
