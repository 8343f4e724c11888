// votrack as a host with an accelerator: the software accelerator handed to
// the library the way a camera host hands its own (useAiv, aivContext and the
// 13 aivBuffers of TKParamIn). The object-detection state runs the
// correlation filter through it; touch tracking never uses it.
#ifndef VOTRACK_ACCELERATOR_H
#define VOTRACK_ACCELERATOR_H

#include <memory>
#include <string>

#include "soft_aiv_context.h"

namespace votrack {

// Blocks for frames of width x height; throws Error when it cannot be made.
std::shared_ptr<SoftAiv::SoftAivContext> MakeAccelerator(int width, int height);

// "accelerator: N requests, M failed (reason)" for the closing report.
std::string AcceleratorSummary(const SoftAiv::SoftAivContext &accelerator);

} // namespace votrack

#endif // VOTRACK_ACCELERATOR_H
