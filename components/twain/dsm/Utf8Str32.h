#pragma once

#include "twain.h"

// Copies a UTF-8 text into a 34-byte identity field, NUL-terminated, cut to at most 33 bytes on
// a character boundary so that the field never ends inside a multi-byte character. Null: empty.
void CopyUtf8ToStr32(TW_STR32& Target, const char* Text);
