/*
 * Writes the input as the control file, creates an instance and sends it the same well-formed
 * frame twice. The two results must agree, and a frame answered with TK_ALGO_DISABLED must leave
 * the marked output untouched. An empty return means no fault was seen. On an early return the
 * session's destructor destroys the instance, so the fault paths need no cleanup of their own.
 */
#include "harness/control_file_harness.h"

#include <cstring>
#include <vector>

#include "harness/harness_session.h"
#include "vo_tracking.h"

namespace FuzzHarness {

std::string ReplayControlFile(const uint8_t *data, size_t size, const std::string &dir)
{
    HarnessSession session(dir);
    if (!session.WriteControlFile(data, size)) {
        return "the control file could not be written to " + dir;
    }
    // Whatever the file holds, creation goes on: a bad file only switches the algorithm off.
    if (CreateVoTrackingAlgo() != 0) {
        return "CreateVoTrackingAlgo failed on a control file";
    }
    StartVoTrackingAlgo();
    const int width = 96;
    const int height = 64;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3 / 2);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A fixed pattern, so the picture never varies between inputs: byte 33 is 1221 ^ 1 = 1220,
        // which is stored as 196.
        pixels[i] = static_cast<uint8_t>((i * 37U) ^ (i >> 5));
    }
    TKParamIn in{};
    in.width = width;
    in.height = height;
    in.imageData = pixels.data();
    in.zoomRatio = 1.0F;
    in.touchId = 1;
    in.touchTrackingOn = 1;
    in.touchRect = {30, 20, 24, 20};
    in.motionRect = {10, 10, 20, 20};
    in.szRoiConfidence = 1.0F;
    in.odInfoValid = 1;
    in.objectNum = 2;
    in.objects[0] = {{40, 16, 20, 24}, 0.9F, 1};
    in.objects[1] = {{8, 30, 16, 16}, 0.8F, 25};
    // A file the library could not read is told on every frame, and nothing is written then.
    int first = 0;
    for (int frame = 0; frame < 2; ++frame) {
        TKParamOut out;
        std::memset(static_cast<void *>(&out), 0xA5, sizeof(out));
        TKParamOut marked = out;
        const int result = ProcessVoTrackingAlgo(&in, &out);
        // Both results are accepted here because the input alone decides which one applies; the
        // second frame is then held to the first one's answer.
        if (result != 0 && result != TK_ALGO_DISABLED) {
            return "ProcessVoTrackingAlgo refused a valid frame";
        }
        if (frame == 0) {
            first = result;
        } else if (result != first) {
            return "ProcessVoTrackingAlgo changed its mind about the control file";
        }
        if (result == TK_ALGO_DISABLED && std::memcmp(&out, &marked, sizeof(out)) != 0) {
            return "a frame of a disabled algorithm wrote the output";
        }
    }
    ClearUpVoTrackingAlgo();
    StopVoTrackingAlgo();
    DestroyVoTrackingAlgo();
    return "";
}

} // namespace FuzzHarness
