// The bounds-checked C functions (memcpy_s, memset_s, sscanf_s). Library code
// includes this header instead of reaching for a platform library directly.
#ifndef PLATFORM_SAFE_C_H
#define PLATFORM_SAFE_C_H

#include <safe_mem_lib.h>
#include <safe_str_lib.h>

#include "checked_copy.h"

// Under AddressSanitizer the copies and fills go through the same checks in
// front of the plain memcpy and memset, so an overflow or a use after free
// through them is reported instead of passing unseen inside libsafec.
#if defined(__SANITIZE_ADDRESS__)
#define VOTRACKING_SANITIZER_VISIBLE_COPIES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOTRACKING_SANITIZER_VISIBLE_COPIES 1
#endif
#endif

#if defined(VOTRACKING_SANITIZER_VISIBLE_COPIES)
#undef memcpy_s
#undef memset_s
#define memcpy_s(dest, dmax, src, slen) Platform::CheckedMemcpy(dest, dmax, src, slen, BOS(dest), BOS(src))
#define memset_s(dest, dmax, value, n) Platform::CheckedMemset(dest, dmax, value, n, BOS(dest))
#endif

#endif // PLATFORM_SAFE_C_H
