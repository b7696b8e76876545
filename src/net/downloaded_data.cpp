#include "net/downloaded_data.h"

#include <string>

#include "data/file_utilities.h"
#include "platform/files.h"
#include "shell/shell_globals.h"

void ApplyDownloadedData() {
  const std::string downloads = DataFolderPath + kNetDownloadFolderName;
  if (!platform::IsFolder(downloads)) return;
  // A failed move keeps what is left for the next start rather than deleting it.
  if (MoveDirectoryTree(downloads, DataFolderPath)) platform::RemoveFolder(downloads);
}
