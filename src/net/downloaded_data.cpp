#include "net/downloaded_data.h"

#include <string>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "platform/files.h"

void ApplyDownloadedData() {
  const std::string downloads = DataFolderPath + kNetDownloadFolderName;
  if (!platform::IsFolder(downloads)) return;
  // A move that stops leaves the rest for the next start, and the folder with it:
  // only an empty folder can be removed.
  MoveDirectoryTree(downloads, DataFolderPath);
  platform::RemoveFolder(downloads);
}
