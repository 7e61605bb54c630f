#include "catalogue.h"

#include <iterator>

const NamedCut kDiskCCuts[2] = {
    // name, track index, C, H, R, N, skip, length; then the sectors read
    {"OPDEMO", 18, 9, 0, 1, 1, 0, 2560},   // track 18, R 1-10
    {"EDDEMO", 18, 9, 0, 11, 1, 0, 2560},  // track 18, R 11-16; track 19, R 1-4
};

const NamedCut kDiskBCuts[3] = {
    {"VIZIVE", 9, 4, 1, 5, 1, 0, 1024},    // track 9, R 5-8
    {"ZEDODA", 53, 26, 1, 13, 1, 0, 768},  // track 53, R 13-15
    {"BACKUP", 67, 33, 1, 9, 1, 0, 1792},  // track 67, R 9-15
};

// Twelve sectors a row, each row starting where the one before ended: 120
// sectors from track 10, R 1 to track 17, R 8.
const CutRun kMaRuns[10] = {
    {10, 1, 3072},   // MA000
    {10, 13, 3072},  // MA001
    {11, 9, 3072},   // MA002
    {12, 5, 3072},   // MA003
    {13, 1, 3072},   // MA004
    {13, 13, 3072},  // MA005
    {14, 9, 3072},   // MA006
    {15, 5, 3072},   // MA007
    {16, 1, 3072},   // MA008
    {16, 13, 3072},  // MA009
};

// The same shape from track 60, R 1 to track 67, R 8.
const CutRun kMbRuns[10] = {
    {60, 1, 3072},   // MB000
    {60, 13, 3072},  // MB001
    {61, 9, 3072},   // MB002
    {62, 5, 3072},   // MB003
    {63, 1, 3072},   // MB004
    {63, 13, 3072},  // MB005
    {64, 9, 3072},   // MB006
    {65, 5, 3072},   // MB007
    {66, 1, 3072},   // MB008
    {66, 13, 3072},  // MB009
};

const RunTable kDiskBRunTables[2] = {
    {"MA%03d", kMaRuns, static_cast<int>(std::size(kMaRuns))},
    {"MB%03d", kMbRuns, static_cast<int>(std::size(kMbRuns))},
};
