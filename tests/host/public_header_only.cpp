// Compiles the public header with nothing else included before or after it:
// a host needs no other header of ours.
#include "vo_tracking.h"

int PublicHeaderOnlyRecordSize()
{
    TKParamIn in{};
    TKParamOut out{};
    in.width = out.imageWidth = 1;
    return static_cast<int>(sizeof(in) + sizeof(out)) + in.width;
}
