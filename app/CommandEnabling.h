#pragma once

#include <bitset>

#include "CommandTable.h"

// What the enabling rules need to know of the active editor.
struct TEditorFacts {
  bool CanUndo = false;
  bool Selected = false;  // a rectangle or a complete correction line is marked
  bool Revising = false;  // the editor is in tilt correction
};

// The commands one event enables and disables; the commands it does not touch keep their state.
class TEnabling {
 public:
  void Set(TCommand Command, bool Enabled);
  bool Touches(TCommand Command) const { return FTouched[Index(Command)]; }
  // Only meaningful for the commands the event touches.
  bool Enabled(TCommand Command) const { return FEnabled[Index(Command)]; }

 private:
  static std::size_t Index(TCommand Command) { return static_cast<std::size_t>(Command); }
  std::bitset<kCommandCount> FTouched;
  std::bitset<kCommandCount> FEnabled;
};

// The enabling rules, one function per event, each command ruled by its group in the command
// table. The frame only applies what they return.
TEnabling EnablingAtStart();
TEnabling EnablingOnActivate(const TEditorFacts& Editor);
TEnabling EnablingOnDeactivate();
TEnabling EnablingOnSelect(const TEditorFacts& Editor);
// CanUndo: whether an active editor has something to undo.
TEnabling EnablingOnUndoChanged(bool CanUndo);
TEnabling EnablingOnWindowCount(int Windows);
