// The model files of the neural trackers for tests: the committed defaults,
// and other models written by the model script into a test's own folder.
#ifndef TESTS_SUPPORT_MODEL_FILES_H
#define TESTS_SUPPORT_MODEL_FILES_H

#include <string>

namespace TestSupport {

// Folder of the committed default models.
std::string ModelsDir();
std::string ModelPath(const std::string &fileName); // in ModelsDir()

// A device folder of the build tree that holds copies of the default models.
std::string DeviceDirWithModels();

// Runs the model script with the given variant ("default", "alt",
// "wrong-shapes") into dir (created). False, with the reason, when Python or
// its ONNX package is missing or the script fails.
bool MakeModels(const std::string &variant, const std::string &dir, std::string &reason);

} // namespace TestSupport

#endif // TESTS_SUPPORT_MODEL_FILES_H
