// Reading the job settings and the Geometry records of the input file.
#pragma once

struct Console;
struct InputFile;
struct Job;

// Fills the job from the input file; a failed read ends the run on its error path.
void ReadJob(Console& console, InputFile& input, Job& job);

// (energy - eref) * efac in extended precision, rounded to a double once.
double ConvertedEnergy(double energy, double eref, double efac);
