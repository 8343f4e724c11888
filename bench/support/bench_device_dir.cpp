/*
 * Fills a per-process folder with a control file and model files, points the library at it, and
 * undoes both in the destructor, with mPath the only state the two share.
 */
#include "bench_device_dir.h"

#include <unistd.h>

#include <filesystem>

#include "device_dir.h"

namespace fs = std::filesystem;

BenchDeviceDir::BenchDeviceDir(const std::string &name, const ControlItems &items, const std::string &modelsDir)
{
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) {
        temp = "/tmp";
    }
    mPath = (temp / (name + "-" + std::to_string(getpid()))).string();
    WriteControlFile(mPath, ControlFileText(items));
    // A modelsDir that can't be opened gives an end iterator, so the loop does nothing.
    for (const fs::directory_entry &entry : fs::directory_iterator(modelsDir, ec)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".om" || extension == ".omc") {
            fs::copy_file(entry.path(), fs::path(mPath) / entry.path().filename(), fs::copy_options::overwrite_existing,
                          ec);
        }
    }
    Platform::SetDeviceDir(mPath.c_str());
}

BenchDeviceDir::~BenchDeviceDir()
{
    Platform::SetDeviceDir(nullptr);
    std::error_code ignored;
    fs::remove_all(mPath, ignored);
}
