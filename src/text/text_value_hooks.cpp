/*
 * Holds the shared hook table, constant-initialized to null, so no later initializer wipes
 * installed hooks.
 */
#include "text/text_value_hooks.h"

TextValueHooks TextValues;
