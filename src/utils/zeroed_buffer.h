// Buffers allocated without throwing and zero-filled, and their release.
#ifndef UTILS_ZEROED_BUFFER_H
#define UTILS_ZEROED_BUFFER_H

#include <cstdint>
#include <new>

namespace Tracking {

// Null when the allocation fails.
template <typename T> T *NewZeroedBuffer(int32_t count)
{
    return new (std::nothrow) T[count]();
}

template <typename T> void DeleteBuffer(T *&buffer)
{
    delete[] buffer;
    buffer = nullptr;
}

} // namespace Tracking

#endif // UTILS_ZEROED_BUFFER_H
