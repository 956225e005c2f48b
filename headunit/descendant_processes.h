// The processes that `headunit serve` started and those they started in turn (Corvina's players,
// Veltrix): they end with the head unit. The server is their subreaper, so a program whose parent
// ended (a player of a Corvina that was power-cycled) stays its descendant instead of going to
// init, where nothing would end it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <span>
#include <vector>

namespace headunit {

// Makes this process the subreaper of its descendants; false when the host does not allow it.
bool AdoptDescendants();

// Every living descendant of this process, children first.
std::vector<pid_t> Descendants();

// Reaps the ended children that nobody waits for (adopted ones), leaving those in `waited` to
// their own waiters.
void ReapAdopted(std::span<const pid_t> waited);

// Ends every descendant but the spared ones (the server's own helpers, which it ends itself):
// SIGTERM, then SIGKILL for those still there after `patience`; reaps them. Those it had to kill
// are returned.
std::vector<pid_t> EndDescendants(std::chrono::milliseconds patience,
                                  std::span<const pid_t> spared = {});

} // namespace headunit
