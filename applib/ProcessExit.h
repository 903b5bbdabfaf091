#pragma once

// Ends the process at once with the given status after flushing the event log and the standard
// streams. Used where worker threads may still run: nothing is destroyed under them.
[[noreturn]] void EndProcess(int code);
