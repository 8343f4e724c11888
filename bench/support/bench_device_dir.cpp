/*
 * Fills a device folder with its control file and the .om and .omc models, then makes it the
 * current one.
 */
#include "bench_device_dir.h"

#include "device_dir.h"

#include <filesystem>

namespace fs = std::filesystem;

void PrepareBenchDeviceDir(const std::string &dir, const ControlItems &items, const std::string &modelsDir)
{
    WriteControlFile(dir, ControlFileText(items));
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty loop.
    for (const fs::directory_entry &entry : fs::directory_iterator(modelsDir, ec)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".om" || extension == ".omc") {
            fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename(), fs::copy_options::overwrite_existing,
                          ec);
        }
    }
    Platform::SetDeviceDir(dir.c_str());
}
