// The accelerator side of a fuzzed camera host: the context it hands the
// library and the 13 memory blocks. The context is the software accelerator
// of tools/soft_aiv (the real request check and the real window arithmetic),
// or a stand-in that fills its outputs with a byte of the input's choosing
// (so the tracker reads NaN, infinities or garbage spectra), may then null the
// list's addresses, zero its capacities, cut it short or make it longer, and
// answers success or failure, or throws, or calls back into the library from
// inside the request (which the library must refuse). Every block is a heap buffer of exactly the
// size the host declares, so a write one byte past it is caught; a host may
// replace its blocks between frames, at new addresses, freeing the old ones.
#ifndef FUZZ_HARNESS_HOST_ACCELERATOR_H
#define FUZZ_HARNESS_HOST_ACCELERATOR_H

#include <cstdint>
#include <memory>
#include <vector>

#include "harness/fuzz_reader.h"
#include "vo_tracking.h"

namespace FuzzHarness {

class HostAccelerator {
public:
    HostAccelerator();
    ~HostAccelerator();
    HostAccelerator(const HostAccelerator &) = delete;
    HostAccelerator &operator=(const HostAccelerator &) = delete;

    // Redraws useAiv, the context and the blocks of the record for a frame of
    // this size; the blocks the record named before may be freed.
    void Draw(FuzzReader &r, TKParamIn &in);

private:
    // The blocks as the accelerator declares them, for a frame of this size.
    void Declare(TKParamIn &in, int32_t frameWidth, int32_t frameHeight);
    void Allocate(TKParamIn &in, int block, int32_t size);
    void Replace(TKParamIn &in, int32_t extra);
    void AlterOne(FuzzReader &r, TKParamIn &in);
    void DrawEach(FuzzReader &r, TKParamIn &in);

    std::shared_ptr<TKAivContext> mSoftAiv;
    std::vector<uint8_t> mBlocks[TK_AIV_BUFFER_NUM];
    std::vector<uint8_t> mConstants[TK_AIV_BUFFER_NUM];
};

} // namespace FuzzHarness

#endif // FUZZ_HARNESS_HOST_ACCELERATOR_H
