// The reference-counted handle shared by files and images: copying shares the object,
// the last handle frees it, a null handle stands for "nothing".
#pragma once

#include <cstdint>
#include <string>

#include "zlv_system.h"

namespace zolvane::am {

// Owns one object and counts the handles that share it.
template <typename Object>
class CountedHolder {
public:
    explicit CountedHolder(Object* object) : mObject(object), mCount(1) {}
    ~CountedHolder() { delete mObject; }
    CountedHolder(const CountedHolder&) = delete;
    CountedHolder& operator=(const CountedHolder&) = delete;

    void addRef() { ++mCount; }
    Object* getObject() const { return mObject; }
    int32_t getCount() const { return mCount; }

protected:
    // Lowers the count; true when it reached 0 and the holder can go.
    bool lowerCount()
    {
        if (mCount > 0)
            --mCount;
        return mCount == 0;
    }

    Object* mObject;
    int32_t mCount;
};

// Holder must offer addRef, getObject, getCount, release (true when the caller has to delete
// the holder) and the messages kNullArrow and kNullStar thrown for a null dereference.
template <typename Object, typename Holder>
class Handle {
public:
    Handle() : mHolder(nullptr) {}
    explicit Handle(Object* object) : mHolder(object ? new Holder(object) : nullptr) {}
    Handle(const Handle& other) : mHolder(other.mHolder)
    {
        if (mHolder)
            mHolder->addRef();
    }
    ~Handle() { release(); }

    Handle& operator=(const Handle& other)
    {
        if (mHolder == other.mHolder)
            return *this;
        Holder* holder = other.mHolder;
        // Take the new reference first: releasing ours may free the object that owns `other`.
        if (holder)
            holder->addRef();
        release();
        mHolder = holder;
        return *this;
    }
    Handle& operator=(Object* object)
    {
        reset(object);
        return *this;
    }
    void reset(Object* object = nullptr)
    {
        release();
        if (object)
            mHolder = new Holder(object);
    }
    void release()
    {
        Holder* holder = mHolder;
        mHolder = nullptr;
        if (holder && holder->release())
            delete holder;
    }

    bool isNull() const { return mHolder == nullptr; }
    // The number of handles sharing the object (0 for a null handle).
    int32_t useCount() const { return mHolder ? mHolder->getCount() : 0; }

    // All four throw on a null handle.
    const Object* operator->() const { return &deref(Holder::kNullArrow); }
    Object* operator->() { return &deref(Holder::kNullArrow); }
    const Object& operator*() const { return deref(Holder::kNullStar); }
    Object& operator*() { return deref(Holder::kNullStar); }

private:
    Object& deref(const char* message) const
    {
        if (!mHolder)
            throw zolvane::Exception(std::string(message));
        return *mHolder->getObject();
    }

    Holder* mHolder;
};

} // namespace zolvane::am
