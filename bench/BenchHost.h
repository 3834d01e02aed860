#pragma once

#include <QIcon>

#include <cstdint>

#include "untEdit.h"

// The editors' host for benchmarks: white background, blue band, no icons.
struct BenchHost : TEditorHost {
  uint32_t BackColor() const override { return 0xFFFFFFFF; }
  uint32_t BandColor() const override { return 0x0000FFFF; }
  int32_t IncNewImage() override { return ++Count; }
  void UndoChanged() override {}
  QIcon RotateImage(int) const override { return QIcon(); }
  int32_t Count = 0;
};
