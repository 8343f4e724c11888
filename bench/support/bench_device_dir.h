// A device folder for a benchmark that drives the whole library: the control
// file it asks for and the model files, so that creating the library loads
// every state's models and the output holds only the benchmark's figures.
#ifndef BENCH_SUPPORT_BENCH_DEVICE_DIR_H
#define BENCH_SUPPORT_BENCH_DEVICE_DIR_H

#include "support/control_file.h"

#include <string>

// Writes the control file of `items` into `dir`, copies the model files of
// `modelsDir` beside it and makes `dir` the library's device folder.
void PrepareBenchDeviceDir(const std::string &dir, const ControlItems &items, const std::string &modelsDir);

#endif // BENCH_SUPPORT_BENCH_DEVICE_DIR_H
