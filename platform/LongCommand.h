#pragma once

#include <QString>
#include <functional>

#include "WorkProgress.h"

class QWidget;

// Runs the work of a command that may take long (saving a large picture, turning a huge scan) on a
// thread of its own, while this thread keeps the windows painted. The busy cursor shows at once.
// Once the work has run half a second and its progress says it will take two seconds or more, or
// once it has run two seconds whatever it says, a window over Parent shows Caption and the share
// done. Keyboard and mouse input, and requests to close a window, wait until the work is over, so
// nothing else can change what it works on. Work must not touch widgets. Returns when it is done;
// what it throws is thrown here.
void RunLongCommand(QWidget* Parent, const QString& Caption,
                    const std::function<void(TWorkProgress& Progress)>& Work);

// The object name of that progress window, for tests and the accessibility tree.
inline constexpr char kLongCommandProgressName[] = "LongCommandProgress";
