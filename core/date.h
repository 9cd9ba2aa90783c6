#pragma once
// The date stamp of document headers: "Date:", the abbreviated date and the time
// without seconds.

inline constexpr int kDateSize = 80;

int Date(char (&buf)[kDateSize]);   // 1
