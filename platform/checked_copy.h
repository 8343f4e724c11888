// The bounds checks of libsafec's memcpy_s and memset_s in front of the plain
// memcpy and memset. libsafec is not built with the sanitizers, so a copy it
// makes past the end of a block, or into a freed one, goes unreported; the
// same copy made by memcpy here is seen by AddressSanitizer. The checks, their
// order, their results and what a refused call leaves in the destination are
// libsafec's (3.7), so a caller cannot tell the two apart by anything but the
// report. safe_c.h routes the library's calls here in sanitizer builds.
#ifndef PLATFORM_CHECKED_COPY_H
#define PLATFORM_CHECKED_COPY_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <safe_mem_lib.h>

namespace Platform {

// An object size libsafec's callers pass when the compiler does not know it.
constexpr size_t kUnknownObjectSize = static_cast<size_t>(-1);

inline errno_t CheckedMemcpy(void *dest, rsize_t dmax, const void *src, rsize_t slen,
                             size_t destSize = kUnknownObjectSize, size_t srcSize = kUnknownObjectSize)
{
    if (slen == 0) {
        return EOK;
    }
    if (dest == nullptr) {
        return ESNULLP;
    }
    if (dmax == 0) {
        return ESZEROL;
    }
    if (dmax > RSIZE_MAX_MEM) {
        return ESLEMAX;
    }
    if (destSize != kUnknownObjectSize && dmax > destSize) {
        return EOVERFLOW;
    }
    // From here on a refusal clears the whole destination, as libsafec does.
    errno_t refusal = EOK;
    if (src == nullptr) {
        refusal = ESNULLP;
    } else if (slen > RSIZE_MAX_MEM) {
        refusal = ESLEMAX;
    } else if (slen > dmax) {
        refusal = ESNOSPC;
    } else if (srcSize != kUnknownObjectSize && slen > srcSize) {
        return EOVERFLOW;
    } else if (dest == src) {
        return EOK;
    } else {
        const uintptr_t d = reinterpret_cast<uintptr_t>(dest);
        const uintptr_t s = reinterpret_cast<uintptr_t>(src);
        if ((d > s && d < s + slen) || (s > d && s < d + dmax)) {
            refusal = ESOVRLP;
        }
    }
    if (refusal != EOK) {
        std::memset(dest, 0, dmax);
        return refusal;
    }
    std::memcpy(dest, src, slen);
    return EOK;
}

inline errno_t CheckedMemset(void *dest, rsize_t dmax, int value, rsize_t n, size_t destSize = kUnknownObjectSize)
{
    if (dest == nullptr) {
        return ESNULLP;
    }
    if (n == 0) {
        return EOK;
    }
    if (dmax > RSIZE_MAX_MEM) {
        return ESLEMAX;
    }
    if (destSize != kUnknownObjectSize && dmax > destSize) {
        return EOVERFLOW;
    }
    if (value > 255) {
        return ESLEMAX;
    }
    // Too long a fill still fills the whole destination, then reports.
    if (n > RSIZE_MAX_MEM || n > dmax) {
        std::memset(dest, value, dmax);
        return n > RSIZE_MAX_MEM ? ESLEMAX : ESNOSPC;
    }
    std::memset(dest, value, n);
    return EOK;
}

} // namespace Platform

#endif // PLATFORM_CHECKED_COPY_H
