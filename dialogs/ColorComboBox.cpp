/*
 * Keeps a colour combo box whose row 0 is the custom entry and rows 1 to 20 the standard colours,
 * each row's data holding its colour value. User picks reach ItemActivated through activated,
 * which opens the chooser for the custom entry; SetSelected sets a value from code, parking
 * unlisted colours in the custom entry. Both end in CurrentIndexChanged, which raises the change
 * handler only when the index or colour differs from the remembered pair. FStepping marks key and
 * wheel handling so stepping never opens the chooser.
 */
#include "ColorComboBox.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <array>

#include "ErrorGuard.h"
#include "SystemColors.h"

namespace {

struct TNamedColor {
  const char* Name;
  TColor Color;
};

constexpr std::array<TNamedColor, 20> kStandardColors{{
    {"Black", 0x000000},      {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},       {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},     {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},       {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
    {"MoneyGreen", 0xC0DCC0}, {"SkyBlue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"MedGray", 0xA4A0A0},
}};

// After ColorToRGB the low byte is red, then green, then blue: 0x0000FF gives QColor(255, 0, 0).
QColor ToQColor(TColor Color) {
  const uint32_t rgb = ColorToRGB(Color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Packs the other way, so QColor(255, 0, 0) gives 0x0000FF; a chosen colour is a plain RGB value.
TColor FromQColor(const QColor& Color) {
  return Color.red() | Color.green() << 8 | Color.blue() << 16;
}

QIcon Swatch(TColor Color, QSize Size) {
  QPixmap pixmap(Size);
  pixmap.fill(ToQColor(Color));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // Width and height minus one keep the one-pixel black frame on the edge pixels: a 22x12 swatch
  // is framed from (0,0) to (21,11).
  painter.drawRect(0, 0, Size.width() - 1, Size.height() - 1);
  return QIcon(pixmap);
}

}  // namespace

TColorComboBox::TColorComboBox(QWidget* Parent) : QComboBox(Parent) {
  setIconSize(QSize(22, 12));
  // The custom entry holds black until the user chooses a colour for it.
  addItem(Swatch(0, iconSize()), QStringLiteral("カスタム..."), 0);
  for (const TNamedColor& entry : kStandardColors)
    addItem(Swatch(entry.Color, iconSize()), QString::fromLatin1(entry.Name), entry.Color);
  setMaxVisibleItems(count());
  FLastIndex = currentIndex();
  FLastColor = Selected();
  // Only the user's picks arrive here (the open list, keys, wheel); SetSelected notifies by
  // itself.
  connect(this, &QComboBox::activated, this,
          [this](int Index) { RunGuarded([this, Index] { ItemActivated(Index); }); });
  view()->installEventFilter(this);
}

TColor TColorComboBox::Selected() const { return currentData().toInt(); }

TColor TColorComboBox::CustomColor() const { return itemData(kCustomIndex).toInt(); }

void TColorComboBox::SetSelected(TColor Value) {
  // The custom entry may hold a listed colour's value too (black at first): look past it.
  int index = kCustomIndex + 1;
  while (index < count() && itemData(index).toInt() != Value) ++index;
  // An unlisted value, say 0x123456, goes into the custom entry, which is then selected.
  if (index == count()) {
    SetCustomColor(Value);
    index = kCustomIndex;
  }
  setCurrentIndex(index);
  // setCurrentIndex does not emit activated, so the change check runs here; re-selecting the same
  // colour raises nothing.
  CurrentIndexChanged();
}

void TColorComboBox::SetCustomColor(TColor Value) {
  setItemData(kCustomIndex, Value);
  setItemIcon(kCustomIndex, Swatch(Value, iconSize()));
}

void TColorComboBox::keyPressEvent(QKeyEvent* Event) {
  const QScopedValueRollback stepping(FStepping, true);
  QComboBox::keyPressEvent(Event);
}

void TColorComboBox::wheelEvent(QWheelEvent* Event) {
  const QScopedValueRollback stepping(FStepping, true);
  QComboBox::wheelEvent(Event);
}

bool TColorComboBox::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == view() && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space && view()->currentIndex().isValid()) {
    const int index = view()->currentIndex().row();
    hidePopup();
    setCurrentIndex(index);
    RunGuarded([this, index] { ItemActivated(index); });
    return true;
  }
  return QComboBox::eventFilter(Watched, Event);
}

void TColorComboBox::ItemActivated(int Index) {
  // Only a pick of the custom entry from the open list asks for a colour; a key or wheel step onto
  // it just takes the colour it already holds.
  if (Index == kCustomIndex && !FStepping) {
    // Keep the old entry selected while the chooser is open, so a cancel changes nothing.
    setCurrentIndex(FLastIndex);
    if (const std::optional<TColor> chosen = FColorChooser(this, FLastColor)) {
      // SetSelected may land on a listed entry instead: choosing pure red selects Red, not the
      // custom entry.
      SetSelected(*chosen);
      return;
    }
  }
  CurrentIndexChanged();
}

void TColorComboBox::CurrentIndexChanged() {
  const TColor color = Selected();
  // The index alone is not enough: the custom entry can stay selected while its colour changes.
  const bool changed = currentIndex() != FLastIndex || color != FLastColor;
  FLastIndex = currentIndex();
  FLastColor = color;
  if (changed && FOnChange) FOnChange(*this);
}

std::optional<TColor> TColorComboBox::ChooseWithDialog(QWidget* Parent, TColor Initial) {
  QColorDialog dialog(ToQColor(Initial), Parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQColor(dialog.selectedColor());
}
