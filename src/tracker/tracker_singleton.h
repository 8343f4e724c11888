// Reference-counted process-wide tracker instance: created on the first
// reference, destroyed when the last one is returned. Every tracker class owns
// one of these, with its own mutex.
#ifndef TRACKER_TRACKER_SINGLETON_H
#define TRACKER_TRACKER_SINGLETON_H

#include <new>

#include "tracker/tracker_common.h"
#include "vo_log.h"

namespace Tracking {

template <typename T> class TrackerSingleton {
public:
    explicit TrackerSingleton(const char *allocationFailureMessage)
        : mAllocationFailureMessage(allocationFailureMessage)
    {
    }

    T *Acquire()
    {
        qx::os::MutexGuard guard(mMutex);
        if (mInstance != nullptr) {
            ++mRefCount;
            return mInstance;
        }
        T *created = new (std::nothrow) T();
        if (created == nullptr) {
            VO_LOGE("%s", mAllocationFailureMessage);
            return nullptr;
        }
        if (created->Create() != 0) {
            delete created;
            return nullptr;
        }
        mInstance = created;
        mRefCount = 1;
        return mInstance;
    }

    void Release()
    {
        qx::os::MutexGuard guard(mMutex);
        if (mInstance == nullptr) {
            return;
        }
        if (--mRefCount > 0) {
            return;
        }
        mInstance->Destroy();
        delete mInstance;
        mInstance = nullptr;
        mRefCount = 0;
    }

    int RefCount() const { return mRefCount; }
    T *Peek() const { return mInstance; }

private:
    qx::os::Mutex mMutex;
    const char *mAllocationFailureMessage;
    T *mInstance = nullptr;
    int mRefCount = 0;
};

} // namespace Tracking

#endif // TRACKER_TRACKER_SINGLETON_H
