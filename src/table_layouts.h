// The profile table in its two layouts: the header lines, then every RowGroup.
#pragma once

struct Job;
struct LineChannel;

enum class TableLayout { SingleColumn, PerGeometry };

// Writes the layout's header lines at once, then builds every line of every RowGroup in
// memory, and only then writes the RowGroups in order. The file's first line is the caller's,
// and so is closing the file.
void BuildTable(const Job& job, TableLayout layout, LineChannel& file);
