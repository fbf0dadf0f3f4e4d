#pragma once
// Marking the rows of a mail result. A group is a run of rows with the same Group.
// A processed row is never marked.

#include "mail/MailSearch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ts {

using TMailRows = std::vector<TMailRowResult>;

// Sets the mark; a processed row stays unmarked.
void SetMailMark(TMailRowResult& row, bool mark);
// Toggles the mark of one row.
void ToggleMailMark(TMailRows& rows, std::size_t row);
// Unmarks the row and marks the other rows of its group.
void MarkMailCopies(TMailRows& rows, std::size_t row);

enum class TMailMarkAll { All, None, Invert };
void MarkAllMails(TMailRows& rows, TMailMarkAll how);

// Which mail of each group stays unmarked by the automatic selection: the newest
// ("mark mails with the earlier date") or the oldest ("mark mails with the later
// date"); on equal times the first row. Processed rows are left out.
enum class TMailKeep { Newest, Oldest };
void MarkMailsAutomatically(TMailRows& rows, TMailKeep keep);

std::size_t CountMarkedMails(const TMailRows& rows);

// The groups (their numbers) in which deleting the marked mails would leave no mail.
std::vector<std::int32_t> MailGroupsLostWhole(const TMailRows& rows);

} // namespace ts
