/*
 * Makes the software accelerator, turning a failed creation into an Error, and words its request
 * counts for the report.
 */
#include "host/accelerator.h"

#include "common/error.h"

namespace votrack {

std::shared_ptr<SoftAiv::SoftAivContext> MakeAccelerator(int width, int height)
{
    std::shared_ptr<SoftAiv::SoftAivContext> accelerator = SoftAiv::SoftAivContext::Create(width, height);
    if (!accelerator) {
        throw Error("the software accelerator could not be made for frames of " + std::to_string(width) + "x" +
                    std::to_string(height));
    }
    return accelerator;
}

std::string AcceleratorSummary(const SoftAiv::SoftAivContext &accelerator)
{
    std::string text = "accelerator: software, " + std::to_string(accelerator.Requests()) + " requests, " +
                       std::to_string(accelerator.Failures()) + " failed";
    // The last error is quoted only after a failure, as in "5 requests, 1 failed (last: ...)".
    if (accelerator.Failures() > 0) {
        text += " (last: " + std::string(accelerator.LastError()) + ")";
    }
    // Explains a zero count, which is normal in a run that never reaches that state.
    if (accelerator.Requests() == 0) {
        text += "; only the object-detection state uses it";
    }
    return text;
}

} // namespace votrack
