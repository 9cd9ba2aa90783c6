#pragma once
// Ratio arithmetic: durations, tempi and beat divisions are exact fractions p/q
// held in doubles that stand for whole numbers. Exact steps (GCD, LCM) run on
// unsigned 32-bit integers, so 4294967295 is the overflow bound throughout; past
// it the operations round and say so once per item (TellComplex). None allocates.
// Zero, infinite or NaN terms never loop or divide by zero: they give the
// operation's failure result.

#include <cstdint>

#include "core/return_code.h"

inline constexpr double kRatioBound = 4294967295.;   // 2^32 - 1: too large for exact arithmetic

extern int SaidTooComplex;   // the rounding notice was shown for the current item

// Greatest common divisor of the truncated terms; 0 when a term is below 1 or at the bound.
uint32_t GCD(double a, double b);
// quotient and remainder of a / b: 0, or -1 when b is 0 (outputs untouched).
int Eucl(uint32_t a, uint32_t b, uint32_t* quotient, uint32_t* remainder);
// Nearest whole number; halves go away from zero.
double Round(double x);
// p/q reduced into p2/q2, both at most limit; 1, or 0 when the denominator is or became 0.
int Simplify(double limit, double p, double q, double* p2, double* q2);
// Least common multiple; *overflow set when it could not be computed exactly.
double LCM(double a, double b, int* overflow);
// p1/q1 == p2/q2: 1, 0, or ABORT when a denominator is 0; *approx when compared within tolerance.
ReturnCode Equal(double tolerance, double p1, double q1, double p2, double q2, int* approx);
// Least common multiple of n values, stopping before the first overflow.
uint32_t LCMofTable(const uint32_t* table, int n, int* overflow);
// The integer a double stands for, absorbing representation errors (2.9999999 is 3).
int MyInt(double x);
// x approximated by p/q with both terms at most limit; 1, or 0 on overflow.
int MakeRatio(double limit, double x, double* p, double* q);
// p/q = p1/q1 + p2/q2; 1, or 0 when a denominator is 0.
int Add(double p1, double q1, double p2, double q2, double* p, double* q, int* approx);
// p/q = |p1/q1 - p2/q2| with *sign +1 or -1 (the value is sign * p / q); 1, or 0 on failure.
int Substract(double p1, double q1, double p2, double q2, double* p, double* q, int* sign, int* approx);
// The decimal number of s ('.' or ',' as separator) and its exact form num/den;
// kNotANumber when s is not a number. num and den may be null.
double Myatof(const char* s, int32_t* num, int32_t* den);
// The number of s as an unsigned ratio (values below 0.0001 give 0/1); 0 when s is not a number.
int FloatToNiceRatio(const char* s, uint32_t* p, uint32_t* q);
// Shows "Formula is too complex. Roundings are performed…" once per item; 1.
int TellComplex();

inline constexpr double kNotANumber = -2147483649.;   // Infneg - 1: what Myatof gives for a non-number

void InitRatioGlobals();
