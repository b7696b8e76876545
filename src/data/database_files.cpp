#include "data/database_files.h"

#include "data/database.h"

int32_t DatabaseFormatVersion = 0xC1;
uint8_t DatabaseStreamSwitch = 0;
std::vector<std::vector<int32_t>> ChangeableFieldKinds;
std::vector<std::vector<int32_t>> ChangeableFieldDefaults;
std::vector<int32_t> ChangeableItemCounts;
