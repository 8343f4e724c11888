// Colour frames to the NV21 layout the library reads: width x height luma
// bytes, then height/2 rows of interleaved chroma, V first, each pair
// covering 2x2 pixels; BT.601 limited range (luma 16..235, chroma 16..240).
#ifndef VOTRACK_NV21_H
#define VOTRACK_NV21_H

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace votrack {

// NV21 needs an even width and height. An odd frame loses its last column
// and/or row (a crop, not a resize, so box coordinates stay valid); frames
// smaller than 2 x 2 give an empty result. The result shares the pixels.
cv::Mat EvenCrop(const cv::Mat &bgr);

// Converts an 8-bit, 3-channel BGR frame of even size into `nv21`, which is
// resized to width * height * 3 / 2 bytes. Each chroma pair is computed from
// the mean colour of its 2x2 block.
void BgrToNv21(const cv::Mat &bgr, std::vector<uint8_t> &nv21);

} // namespace votrack

#endif // VOTRACK_NV21_H
