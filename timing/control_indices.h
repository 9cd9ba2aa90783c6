#pragma once
// The indices of the five standard continuous controls, in the order of the
// performance's tables (ContinuousControl records, p_active, controlseq,
// controldate) and of the instances' parameter values.

inline constexpr int IPITCHBEND = 0;
inline constexpr int IVOLUME = 1;
inline constexpr int IMODULATION = 2;
inline constexpr int IPRESSURE = 3;
inline constexpr int IPANORAMIC = 4;
