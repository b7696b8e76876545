#include "testplay/function_keys.h"

void HandleFunctionKeys(int32_t /*unused*/) {}
