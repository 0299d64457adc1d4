// Animated quantities of the scene graph: one curve per channel, whose defaults stand for
// the quantity while a channel has no keys.
#pragma once

#include "q3d_curve.h"
#include "q3d_typedef.h"

#include <cstdint>

namespace zolvane::q3d {

// N channels; the chunk of an animated value holds only its channel curves and one
// default chunk of N floats (0xF004, 0xF006 or 0xF007, whose implied sizes fit).
template <int N>
class AnimatedValue {
public:
    static constexpr int NUM_CHANNELS = N;

    Curve& getChannel(int index) { return mChannels[index]; }
    const Curve& getChannel(int index) const { return mChannels[index]; }

    // Every channel constant.
    bool isConstant() const
    {
        for (const Curve& channel : mChannels)
            if (!channel.isConstant())
                return false;
        return true;
    }

    // The largest end time of the channels, at least 0 (one channel: its curve's own).
    float getEndTime() const
    {
        if (N == 1)
            return mChannels[0].getEndTime();
        float end = 0;
        for (const Curve& channel : mChannels)
            if (channel.getEndTime() > end)
                end = channel.getEndTime();
        return end;
    }

    // Reads an open chunk of the value.
    void loadChunk(chunklib::ReadBuffer& reader);
    void writeChunk(chunklib::WriteBuffer& writer, uint16_t id) const;

protected:
    AnimatedValue() = default;
    ~AnimatedValue() = default;

    void resetChannels()
    {
        for (Curve& channel : mChannels)
            channel.reset();
    }
    // Hands the default chunk's floats to the channels; the quaternion normalises first.
    virtual void applyDefault(const float* values);
    // What the default chunk starts from before it is read.
    virtual void initialDefault(float* values) const;

    Curve mChannels[N];
};

class AnimatedFloat : public AnimatedValue<1> {
public:
    explicit AnimatedFloat(float defaultValue = 0) { reset(defaultValue); }
    void reset(float defaultValue = 0);
    float evaluate(float t) const { return mChannels[0].evaluate(t); }
    float getDefault() const { return mChannels[0].getDefault(); }
    void setDefault(float value) { mChannels[0].setDefault(value); }
    Curve& getCurve() { return mChannels[0]; }
    const Curve& getCurve() const { return mChannels[0]; }
};

class AnimatedVector3 : public AnimatedValue<3> {
public:
    explicit AnimatedVector3(const Vector3& defaultValue = Vector3()) { reset(defaultValue); }
    void reset(const Vector3& defaultValue = Vector3());
    Vector3 evaluate(float t) const;
    Vector3 getDefault() const;
    void setDefault(const Vector3& value);
};

// Angles in radians; the order is the node's, never read from the file.
class AnimatedEuler : public AnimatedVector3 {
public:
    AnimatedEuler() : mOrder(kelmora::EULER_YZX) {}
    kelmora::Eulerf evaluateEuler(float t) const { return kelmora::Eulerf(evaluate(t), mOrder); }
    kelmora::EulerOrder getOrder() const { return mOrder; }
    void setOrder(kelmora::EulerOrder order) { mOrder = order; }

private:
    kelmora::EulerOrder mOrder;
};

class AnimatedColor : public AnimatedValue<4> {
public:
    explicit AnimatedColor(const kelmora::Vector4f& defaultValue = kelmora::Vector4f()) { reset(defaultValue); }
    void reset(const kelmora::Vector4f& defaultValue = kelmora::Vector4f());
    kelmora::Vector4f getDefault() const;
    void setDefault(const kelmora::Vector4f& value);
};

// Channels w, x, y, z; the default is kept normalised.
class AnimatedQuaternion : public AnimatedValue<4> {
public:
    AnimatedQuaternion() { reset(); }
    void reset(const kelmora::Quatf& defaultValue = kelmora::Quatf());
    kelmora::Quatf getDefault() const;
    // A quaternion without a direction (all zero, or not finite) stays the identity.
    void setDefault(const kelmora::Quatf& value);

protected:
    void applyDefault(const float* values) override;
    void initialDefault(float* values) const override;
};

} // namespace zolvane::q3d
