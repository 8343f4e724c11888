// Gradient magnitude and orientation bin per pixel, without trigonometry.
#include "kcf/fhog/fhog.h"
#include "kcf/fhog/fhog_pixel.h"

namespace Tracking {
namespace {

// Both gradient arrays are required because the passes below read them, never the image. A width
// under 3 just leaves the column loops empty.
inline bool BuffersPresent(const TrackerFrame &frame, const HogBuffer &buffer)
{
    return frame.height >= 3 && buffer.gradX != nullptr && buffer.gradY != nullptr && buffer.magnitude != nullptr &&
           buffer.orientation != nullptr;
}

} // namespace

// Border rows and columns of magnitude and orientation are left as the caller had them.
void Proc1Channel(TrackerFrame frame, HogBuffer buffer)
{
    if (!BuffersPresent(frame, buffer)) {
        return;
    }
    for (int y = 1; y < frame.height - 1; ++y) {
        for (int x = 1; x < frame.width - 1; ++x) {
            fhog_pixel::MagnitudeOrientation1(buffer, y * frame.width + x);
        }
    }
}

void Proc3Channel(TrackerFrame frame, HogBuffer buffer)
{
    if (!BuffersPresent(frame, buffer)) {
        return;
    }
    for (int y = 1; y < frame.height - 1; ++y) {
        for (int x = 1; x < frame.width - 1; ++x) {
            // The index counts pixels; the helper multiplies it by three to reach the gradients.
            fhog_pixel::MagnitudeOrientation3(buffer, y * frame.width + x);
        }
    }
}

} // namespace Tracking
