#pragma once
// Step 3 of a search: per chosen method, records the method considers the same get
// one group number.
//
//   content (1)             sort by the content key, neighbours that are equal form a group;
//   images, tags, names (2-4) pairwise: each ungrouped record in list order seeds a group
//                           and takes every later ungrouped record that matches it;
//   empty, unreadable (5-6) every qualifying record in group 0.
//
// Then, when asked for, folders whose records are all grouped and whose group
// numbers are the same as another folder's form duplicate-folder groups.

namespace ts {

class TGroupRows;
class TMethodSet;
class TProgress;
class TUseFileList;
class TUseFileProperty;
class TSearchOptions;

// 0 when a and b are the same for the method, else -1; with ordering set (method 1
// only) the comparison of their content keys.
int MethodCompare(const TUseFileProperty& a, const TUseFileProperty& b, int method, bool ordering,
                  const TSearchOptions& options);

// Fills every record's group numbers and, per method, the rows in assignment order.
void BuildGroups(TUseFileList& list, const TMethodSet& methods, TGroupRows& rows, TProgress& progress);

} // namespace ts
