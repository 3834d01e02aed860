#pragma once

#include <string>

// The scanner the user chose last, kept by its SANE device name in the manager's own small
// settings file (Levelora/scanner.ini in the user's configuration folder), so that the next run
// scans with it without being asked.
class TDefaultSource {
 public:
  // Empty when none was chosen yet or the file cannot be read.
  static std::string Load();
  // A file that cannot be written only loses the choice for the next run.
  static void Save(const std::string& DeviceName);
};
