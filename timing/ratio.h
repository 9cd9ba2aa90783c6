#pragma once
// Ratio arithmetic: the decimal reader of dialog fields and settings lines, and the
// reduction of a ratio to terms that fit a limit. The sign of a ratio is carried by
// its numerator.

#include <cstdint>

uint32_t GCD(double a, double b);      // 0 when a term is below 1 or at least 4294967295
double Round(double x);                // halves away from zero
// p2/q2 = p/q reduced so that both terms are at most limit; 1, or 0 when the
// denominator is or became 0.
int Simplify(double limit, double p, double q, double* p2, double* q2);
// The value of a decimal number ("." or "," as the separator) and the same value as
// num/den; Infneg - 1 (num 0, den 1) for a text that is not a number.
double Myatof(const char* s, long* num, long* den);
