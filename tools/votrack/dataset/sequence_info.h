// One benchmark sequence as its layout's reader found it: where its frames
// and boxes are, and its ground truth with the frames the target is absent from.
#ifndef VOTRACK_SEQUENCE_INFO_H
#define VOTRACK_SEQUENCE_INFO_H

#include "dataset/sequence_truth.h"

#include <string>
#include <vector>

namespace votrack {

enum class Layout { Otb, Got10k, Lasot, Uav123, TrackingNet, Vot };

struct SequenceInfo {
    std::string name; // its path below the folder it was found in: unique within it
    Layout layout = Layout::Otb;
    std::string dir;       // absolute: the folder its own files are in
    std::string truthPath; // absolute: the file of its boxes
    std::string framesDir; // absolute: the folder of its frames
    std::vector<std::string> frames;
    SequenceTruth truth;
    std::vector<std::string> attributes; // OTB's attributes.txt, VOT's tags present on a frame
    std::string description;             // LaSOT's nlp.txt
};

} // namespace votrack

#endif // VOTRACK_SEQUENCE_INFO_H
