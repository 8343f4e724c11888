// Process-wide instance of one tracking state class. The manager's table
// creates and releases it; a failed allocation is logged under the name of
// the instance pointer.
#ifndef MANAGER_STATE_SINGLETON_H
#define MANAGER_STATE_SINGLETON_H

#include <new>

#include "vo_log.h"

namespace Tracking {

template <typename T> class StateSingleton {
public:
    explicit StateSingleton(const char *allocationFailureMessage) : mAllocationFailureMessage(allocationFailureMessage)
    {
    }

    T *Get()
    {
        if (mInstance == nullptr) {
            mInstance = new (std::nothrow) T();
            if (mInstance == nullptr) {
                VO_LOGE("%s", mAllocationFailureMessage);
            }
        }
        return mInstance;
    }

    void Destroy()
    {
        delete mInstance;
        mInstance = nullptr;
    }

private:
    const char *mAllocationFailureMessage;
    T *mInstance = nullptr;
};

} // namespace Tracking

#endif // MANAGER_STATE_SINGLETON_H
