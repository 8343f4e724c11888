// A box in 0-based pixel coordinates: what a tracker reports, a ground
// truth holds and every score compares.
#ifndef VOTRACK_BOX_H
#define VOTRACK_BOX_H

namespace votrack {

// Box in 0-based pixel coordinates.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

} // namespace votrack

#endif // VOTRACK_BOX_H
