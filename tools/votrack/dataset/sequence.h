// The sequences of a benchmark folder in the layout of any of the toolkits
// research groups use, found by the files each layout has (the one place
// that says which folder is a sequence):
//   OTB          <seq>/img/*.jpg, <seq>/groundtruth_rect.txt (1-based x,y,w,h)
//   GOT-10k      <split>/list.txt, <seq>/00000001.jpg ..., groundtruth.txt,
//                absence.label, cover.label (0-based)
//   LaSOT        <class>/<class>-N/img/*.jpg, groundtruth.txt, full_occlusion.txt,
//                out_of_view.txt, nlp.txt (1-based)
//   UAV123       data_seq/<set>/<seq>/*.jpg and anno/<set>/<seq>.txt, NaN lines
//                where the target is absent (1-based)
//   TrackingNet  TRAIN_n/frames/<seq>/0.jpg ... and TRAIN_n/anno/<seq>.txt (0-based)
//   VOT          list.txt, <seq>/sequence, color/ or the images beside,
//                groundtruth.txt of rectangles or 4-corner polygons, per-frame
//                <tag>.tag files (0-based)
#ifndef VOTRACK_SEQUENCE_H
#define VOTRACK_SEQUENCE_H

#include "dataset/sequence_info.h"

#include <string>
#include <vector>

namespace votrack {

// "OTB", "GOT-10k", "LaSOT", "UAV123", "TrackingNet", "VOT".
const char *LayoutName(Layout layout);
// The inverse; false for any other text.
bool ParseLayout(const std::string &text, Layout &layout);

// The sequences in `root`: `root` itself when it is one (named after its
// folder), else those below it, each named by its path below `root`, in the
// order of a list.txt where a folder has one and in natural order otherwise.
// Throws Error naming the file (and line) of anything unreadable, and when
// `root` holds no sequence of any layout.
std::vector<SequenceInfo> FindSequences(const std::string &root);

// The ground truth of a sequence found earlier, read again from its files
// with its layout's absence marks.
SequenceTruth ReadSequenceTruth(Layout layout, const std::string &dir, const std::string &truthPath);

// One line per sequence: its name, layout, frames and absent frames.
std::string FormatSequenceList(const std::vector<SequenceInfo> &sequences);

} // namespace votrack

#endif // VOTRACK_SEQUENCE_H
