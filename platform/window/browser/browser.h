#pragma once
// What the web build's entry asks of the browser beyond the window: lasting storage for the
// data folder and the page's log setting. Web build only.

namespace tt::browser {

// Starts copying the data folder (kept in memory by the page) to the browser's storage. The
// page runs one copy at a time and queues one more, so a burst of saves ends with the last one
// stored. Where the browser refuses storage, the page has already warned once and play goes on.
void FlushStorage();

// Makes every file the game writes or moves (the save, the settings) start a copy.
void FlushStorageAfterEveryWrite();

// The page was opened with ?log=1: every log line goes to the console, not only warnings.
bool LogEveryLine();

}  // namespace tt::browser
