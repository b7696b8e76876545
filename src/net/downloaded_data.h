#pragma once
// Data that an earlier run downloaded waits in "_NetDownloadData" inside the data
// folder until the next start merges it in.

inline constexpr const char* kNetDownloadFolderName = "_NetDownloadData";

// When DataFolderPath holds "_NetDownloadData", moves its whole tree into the data
// folder and removes it; otherwise nothing.
void ApplyDownloadedData();
