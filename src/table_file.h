// The profile table file: named after the job, created or replaced, written, closed.
#pragma once

#include <string>

struct Job;

// The trimmed left-adjusted JobName joined with "_VRN.dat".
std::string OutputFileName(const Job& job);

// Creates or replaces the output file and writes the table in the layout LayoutFlag selects.
void WriteTable(const Job& job);
