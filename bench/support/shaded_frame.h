// The full-HD NV21 frame the feature benchmarks cut their windows from.
#ifndef BENCH_SUPPORT_SHADED_FRAME_H
#define BENCH_SUPPORT_SHADED_FRAME_H

#include "support/nv21_frame.h"

// 1920 x 1080: smooth shading with blobs and sensor noise, so gradients
// point every way; chroma varies too, so the colour path converts real colours.
TestSupport::Nv21Frame MakeShadedFrame();

#endif // BENCH_SUPPORT_SHADED_FRAME_H
