#include "timing/constraint_solver.h"

int StackFlag;
int AllSolTimeSet;

void InitConstraintSolverGlobals() {
  StackFlag = 0;
  AllSolTimeSet = 0;
}
