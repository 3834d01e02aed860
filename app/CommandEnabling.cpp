#include "CommandEnabling.h"

namespace {

using C = TCommand;
using G = TCommandGroup;

// The rule of each command in the selection group. A marked correction line is about to turn
// the picture, so nothing else may change it; a rectangle is for copying and trimming only.
bool SelectionAllows(TCommand Command, const TEditorFacts& Editor) {
  switch (Command) {
    case C::actCopy:
      return !(Editor.Selected && Editor.Revising);
    case C::actTrim:
      return Editor.Selected && !Editor.Revising;
    default:  // mirror, flip, rotate: the whole picture
      return !Editor.Selected;
  }
}

template <class TRule>
void SetGroup(TEnabling& Enabling, TCommandGroup Group, TRule Rule) {
  for (const TCommandInfo& info : CommandTable())
    if (info.Group == Group) Enabling.Set(info.Command, Rule(info.Command));
}

}  // namespace

void TEnabling::Set(TCommand Command, bool Enabled) {
  FTouched.set(Index(Command));
  FEnabled.set(Index(Command), Enabled);
}

TEnabling EnablingAtStart() {
  TEnabling enabling = EnablingOnDeactivate();
  // Tilt correction can be switched on before a picture is open; the next editor still starts
  // in selection mode.
  enabling.Set(C::actRevise, true);
  SetGroup(enabling, G::cgWindow, [](TCommand) { return false; });
  return enabling;
}

TEnabling EnablingOnActivate(const TEditorFacts& Editor) {
  TEnabling enabling;
  SetGroup(enabling, G::cgEditor, [](TCommand) { return true; });
  SetGroup(enabling, G::cgUndo, [&](TCommand) { return Editor.CanUndo; });
  SetGroup(enabling, G::cgSelection, [&](TCommand c) { return SelectionAllows(c, Editor); });
  return enabling;
}

TEnabling EnablingOnDeactivate() {
  TEnabling enabling;
  for (G group : {G::cgEditor, G::cgUndo, G::cgSelection})
    SetGroup(enabling, group, [](TCommand) { return false; });
  return enabling;
}

TEnabling EnablingOnSelect(const TEditorFacts& Editor) {
  TEnabling enabling;
  SetGroup(enabling, G::cgSelection, [&](TCommand c) { return SelectionAllows(c, Editor); });
  return enabling;
}

TEnabling EnablingOnUndoChanged(bool CanUndo) {
  TEnabling enabling;
  SetGroup(enabling, G::cgUndo, [&](TCommand) { return CanUndo; });
  return enabling;
}

TEnabling EnablingOnWindowCount(int Windows) {
  TEnabling enabling;
  SetGroup(enabling, G::cgWindow, [&](TCommand) { return Windows > 0; });
  return enabling;
}
