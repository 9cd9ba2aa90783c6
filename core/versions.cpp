#include "core/versions.h"

const char VersionName[kVersionCount][15] = {
    "-",           "V.2.1",   "V.2.2",   "V.2.3",   "V.2.4",   "V.2.5",       "V.2.5.1",
    "V.2.5.2",     "V.2.6",   "QM2.6.1", "QM2.6.2", "QM2.6.3", "QM2.7",       "QM2.7.1",
    "QM2.7.2",     "QM2.7.3", "QM2.7.4", "QM2.8.0", "QM2.8.1", "QM2.9.0",     "QM2.9.1",
    "QM2.9.2",     "QM2.9.3", "QM2.9.4", "QM2.9.5", "QM2.9.6beta", "QM2.9.6", "QM2.9.7beta",
    "QM2.9.8"};
