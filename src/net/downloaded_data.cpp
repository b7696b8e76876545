#include "net/downloaded_data.h"

#include <string>

#include "data/file_utilities.h"
#include "platform/files.h"
#include "shell/shell_globals.h"

void ApplyDownloadedData() {
  const std::string downloads = DataFolderPath + kNetDownloadFolderName;
  if (!platform::IsFolder(downloads)) return;
  // A move that stops leaves the rest for the next start, and the folder with it:
  // only an empty folder can be removed.
  MoveDirectoryTree(downloads, DataFolderPath);
  platform::RemoveFolder(downloads);
}
