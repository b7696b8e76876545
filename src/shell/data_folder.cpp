/*
 * Holds the shared data folder name, which starts as "Data/".
 */
#include "shell/data_folder.h"

std::string DataFolder = "Data/";
