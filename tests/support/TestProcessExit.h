#pragma once

// Ends a test program with the code its tests gave. Under Wine a process that exits while another
// of its threads waits in the wine server can die of a segmentation fault after every test has
// passed: the thread gets its exit signal while Wine is already tearing the process down. Google
// Test keeps such a thread for the main thread's thread-locals (it waits for the main thread to
// end), so on Windows the main thread ends first, and the process exits from a thread of its own
// once it is the last one. Natively it just returns the code.
int FinishTestProcess(int code);
