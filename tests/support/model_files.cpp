/*
 * Locates the model files through paths fixed at build time and generates other variants by
 * running a Python script through the shell. MakeModels checks its tools first, so a caller gets a
 * readable reason instead of a bare script failure.
 */
#include "support/model_files.h"

#include <cstdlib>
#include <filesystem>

namespace TestSupport {

std::string ModelsDir()
{
    return VOTRACKING_MODELS_DIR;
}

std::string ModelPath(const std::string &fileName)
{
    return ModelsDir() + "/" + fileName;
}

std::string DeviceDirWithModels()
{
    return VOTRACKING_TEST_DEVICE_DIR;
}

bool MakeModels(const std::string &variant, const std::string &dir, std::string &reason)
{
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists(python)) {
        reason = python + " is not installed";
        return false;
    }
    // Importing both packages in a throwaway process tells a missing package from a script error;
    // its stderr is dropped because the exit status is enough.
    if (std::system((python + " -c 'import onnx, numpy' 2>/dev/null").c_str()) != 0) {
        reason = "python3-onnx or python3-numpy is not installed";
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::string command = python + " " + ModelsDir() + "/make_models.py --variant " + variant + " --out '" + dir + "'";
    if (std::system(command.c_str()) != 0) {
        reason = "the model script failed: " + command;
        return false;
    }
    return true;
}

} // namespace TestSupport
