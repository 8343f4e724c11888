// Whether an image file was written to its end. Decoders accept a JPEG cut
// short (libjpeg fills the missing rows grey and only warns on stderr), so a
// frame half lost in a copy would be tracked and scored as if it were whole.
// JPEG and PNG carry an end mark (EOI, IEND) that tells.
#ifndef VOTRACK_MEDIA_IMAGE_COMPLETENESS_H
#define VOTRACK_MEDIA_IMAGE_COMPLETENESS_H

#include <opencv2/core.hpp>

#include <string>

namespace votrack {

// The image decoded in BGR, or Error "<path>: <why it is incomplete>" or
// "<path>: cannot read the image": the one way every command reads a frame file.
cv::Mat ReadImageFile(const std::string &path);

// "" when the file is complete or of a format without an end mark; else why
// not, e.g. "the JPEG ends before its end-of-image marker (truncated?)".
std::string IncompleteImageReason(const std::string &path);

} // namespace votrack

#endif // VOTRACK_MEDIA_IMAGE_COMPLETENESS_H
