#include "Utf8Str32.h"

#include <cstring>

namespace {

bool IsContinuationByte(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80; }

}  // namespace

void CopyUtf8ToStr32(TW_STR32& Target, const char* Text) {
  std::memset(Target, 0, sizeof(TW_STR32));
  if (Text == nullptr) return;
  size_t length = strnlen(Text, sizeof(TW_STR32));
  if (length == sizeof(TW_STR32)) {
    length = sizeof(TW_STR32) - 1;
    // The byte after the cut continues a character: the whole character goes.
    while (length > 0 && IsContinuationByte(Text[length])) --length;
  }
  std::memcpy(Target, Text, length);
}
