#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QLabel>
#include <QPicture>
#include <QStringList>
#include <QWidget>

// The roles a screen reader announces by name when it reaches them.
inline bool AnnouncedByName(QAccessible::Role Role) {
  switch (Role) {
    case QAccessible::MenuBar:
    case QAccessible::MenuItem:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ProgressBar:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::StaticText:
    case QAccessible::Graphic:  // a label showing a picture
    case QAccessible::Animation:
    case QAccessible::LayeredPane:
    case QAccessible::Dialog:
    case QAccessible::Window:
      return true;
    default:
      return false;
  }
}

// The text of the label that labels Node, if one does.
inline QString LabelOf(QAccessibleInterface* Node) {
  for (const auto& relation : Node->relations(QAccessible::Label))
    if (!relation.first->text(QAccessible::Name).trimmed().isEmpty())
      return relation.first->text(QAccessible::Name).trimmed();
  return {};
}

// Every node under Root that is on screen and has no name of its own although a screen reader
// would read one, each described by its class and object name. Checked are the announced roles (a
// label showing nothing has nothing to read, but one showing a picture needs a name that tells it;
// a list box needs a label) and the painted surfaces (leaf widgets without a role of their own).
inline QStringList UnnamedAccessibles(QAccessibleInterface* Root) {
  QStringList unnamed;
  for (int i = 0; i < Root->childCount(); ++i) {
    QAccessibleInterface* child = Root->child(i);
    if (!child || child->state().invisible) continue;
    const QAccessible::Role role = child->role();
    QObject* object = child->object();
    // A scroll area's viewport and a tool bar's separator are leaves with nothing to tell.
    const bool painted = role == QAccessible::Client && child->childCount() == 0 && object &&
                         !qobject_cast<QAbstractScrollArea*>(object->parent()) &&
                         !object->inherits("QToolBarSeparator");
    auto* label = qobject_cast<QLabel*>(object);
    const bool blankLabel = role == QAccessible::StaticText && label && label->text().isEmpty() &&
                            label->picture().isNull();
    // A list box is read as its current entry; its name is the label it is labelled by.
    const QString name =
        role == QAccessible::ComboBox ? LabelOf(child) : child->text(QAccessible::Name).trimmed();
    const bool named = !name.isEmpty();
    if ((AnnouncedByName(role) || painted) && !blankLabel && !named) {
      unnamed << QStringLiteral("%1 %2 (role %3)")
                     .arg(object ? object->metaObject()->className() : "?",
                          object ? object->objectName() : QString())
                     .arg(role);
    }
    unnamed << UnnamedAccessibles(child);
  }
  return unnamed;
}

inline QStringList UnnamedAccessibles(QWidget* Window) {
  return UnnamedAccessibles(QAccessible::queryAccessibleInterface(Window));
}
