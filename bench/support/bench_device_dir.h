// A device folder for a benchmark that drives the whole library: the control
// file it asks for and the model files, so that creating the library loads
// every state's models and the output holds only the benchmark's figures.
#ifndef BENCH_SUPPORT_BENCH_DEVICE_DIR_H
#define BENCH_SUPPORT_BENCH_DEVICE_DIR_H

#include "support/control_file.h"

#include <string>

// For the object's life, a folder <name>-<pid> in the temporary folder
// (TMPDIR, else /tmp) holds the control file of `items` and the model files
// of `modelsDir` and is the library's device folder. The destructor gives the
// library its built-in folder back and removes the folder with its files,
// whichever way the benchmark leaves.
class BenchDeviceDir {
public:
    BenchDeviceDir(const std::string &name, const ControlItems &items, const std::string &modelsDir);
    ~BenchDeviceDir();
    BenchDeviceDir(const BenchDeviceDir &) = delete;
    BenchDeviceDir &operator=(const BenchDeviceDir &) = delete;

    const std::string &Path() const { return mPath; }

private:
    std::string mPath;
};

#endif // BENCH_SUPPORT_BENCH_DEVICE_DIR_H
