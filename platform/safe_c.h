// The bounds-checked C functions (memcpy_s, memset_s, sscanf_s). Library code
// includes this header instead of reaching for a platform library directly.
#ifndef PLATFORM_SAFE_C_H
#define PLATFORM_SAFE_C_H

#include <safe_mem_lib.h>
#include <safe_str_lib.h>

#endif // PLATFORM_SAFE_C_H
