/*
 * Keeps values animated per channel. AnimatedValue<N> holds N Curve channels, each with its own
 * default, and the float, vector, color and quaternion types wrap it for N = 1, 3 and 4. Loading
 * walks the open chunk's children: the defaults chunk goes to every channel's default and each
 * channel chunk goes to its curve. Writing emits the channel curves first and the defaults chunk
 * last. AnimatedQuaternion supplies its own starting defaults and its own way of applying them, so
 * its default is stored normalised.
 */
#include "q3d_animated.h"

#include <cmath>

namespace zolvane::q3d {

namespace {

// Channel chunk ids: a single float uses the second slot, three channels 0xFB10 to 0xFB30.
template <int N>
uint16_t channelId(int index)
{
    // Example: with N = 3, indices 0 to 2 give 0xFB10, 0xFB20 and 0xFB30. With N = 4 the ids start
    // one slot lower, 0xFB00 to 0xFB30.
    return static_cast<uint16_t>(0xFB00 + 0x10 * (index + (N == 4 ? 0 : 1)));
}

template <int N>
constexpr uint16_t defaultId()
{
    // 0xF004 is used for N = 1 and 0xF006 for N = 3. Every other N, of which only 4 is
    // instantiated, uses 0xF007.
    return N == 1 ? 0xF004 : N == 3 ? 0xF006 : 0xF007;
}

// Normalising a zero (or non-finite) quaternion would give NaN: it becomes the identity.
kelmora::Quatf normalizedOrIdentity(kelmora::Quatf q)
{
    float length = q.length();
    // The negated test also catches a NaN length, since every comparison with NaN is false.
    if (!(length > 0) || !std::isfinite(length))
        return kelmora::Quatf();
    q.normalize();
    return q;
}

} // namespace

template <int N>
void AnimatedValue<N>::initialDefault(float* values) const
{
    for (int i = 0; i < N; ++i)
        values[i] = 0;
}

template <int N>
void AnimatedValue<N>::applyDefault(const float* values)
{
    for (int i = 0; i < N; ++i)
        mChannels[i].setDefault(values[i]);
}

template <int N>
void AnimatedValue<N>::loadChunk(chunklib::ReadBuffer& reader)
{
    float values[N];
    // Components that a short defaults chunk leaves out keep these starting values: 0, or 1, 0, 0,
    // 0 for a quaternion.
    initialDefault(values);
    // Ids that match neither the defaults chunk nor a channel are passed over by closeChunk.
    while (uint16_t id = reader.openChunk()) {
        if (id == defaultId<N>()) {
            for (float& value : values)
                loadValue(reader, &value);
            applyDefault(values);
        } else {
            for (int i = 0; i < N; ++i)
                if (id == channelId<N>(i))
                    mChannels[i].loadChunk(reader);
        }
        reader.closeChunk();
    }
}

template <int N>
void AnimatedValue<N>::writeChunk(chunklib::WriteBuffer& writer, uint16_t id) const
{
    writer.openChunk(id);
    // A channel with no keys writes nothing, but the defaults chunk is written every time.
    for (int i = 0; i < N; ++i)
        mChannels[i].writeChunk(writer, channelId<N>(i));
    writer.openChunk(defaultId<N>());
    for (const Curve& channel : mChannels)
        storeValue(writer, channel.getDefault());
    writer.closeChunk();
    writer.closeChunk();
}

// Explicit instantiation places the member definitions for N = 1, 3 and 4 in this file, so other
// sizes have nothing to link against.
template class AnimatedValue<1>;
template class AnimatedValue<3>;
template class AnimatedValue<4>;

void AnimatedFloat::reset(float defaultValue)
{
    // The channels are reset first, so the given default is the one that remains.
    resetChannels();
    setDefault(defaultValue);
}

void AnimatedVector3::reset(const Vector3& defaultValue)
{
    resetChannels();
    setDefault(defaultValue);
}

Vector3 AnimatedVector3::evaluate(float t) const
{
    return Vector3(mChannels[0].evaluate(t), mChannels[1].evaluate(t), mChannels[2].evaluate(t));
}

Vector3 AnimatedVector3::getDefault() const
{
    return Vector3(mChannels[0].getDefault(), mChannels[1].getDefault(), mChannels[2].getDefault());
}

void AnimatedVector3::setDefault(const Vector3& value)
{
    mChannels[0].setDefault(value.x);
    mChannels[1].setDefault(value.y);
    mChannels[2].setDefault(value.z);
}

void AnimatedColor::reset(const kelmora::Vector4f& defaultValue)
{
    resetChannels();
    setDefault(defaultValue);
}

kelmora::Vector4f AnimatedColor::getDefault() const
{
    return kelmora::Vector4f(mChannels[0].getDefault(), mChannels[1].getDefault(), mChannels[2].getDefault(),
                             mChannels[3].getDefault());
}

void AnimatedColor::setDefault(const kelmora::Vector4f& value)
{
    mChannels[0].setDefault(value.x);
    mChannels[1].setDefault(value.y);
    mChannels[2].setDefault(value.z);
    mChannels[3].setDefault(value.w);
}

void AnimatedQuaternion::reset(const kelmora::Quatf& defaultValue)
{
    resetChannels();
    setDefault(defaultValue);
}

kelmora::Quatf AnimatedQuaternion::getDefault() const
{
    return kelmora::Quatf(mChannels[0].getDefault(), mChannels[1].getDefault(), mChannels[2].getDefault(),
                          mChannels[3].getDefault());
}

void AnimatedQuaternion::setDefault(const kelmora::Quatf& value)
{
    // Channel 0 takes w, and channels 1 to 3 take x, y and z.
    kelmora::Quatf q = normalizedOrIdentity(value);
    mChannels[0].setDefault(q.w);
    mChannels[1].setDefault(q.x);
    mChannels[2].setDefault(q.y);
    mChannels[3].setDefault(q.z);
}

void AnimatedQuaternion::initialDefault(float* values) const
{
    values[0] = 1;
    values[1] = values[2] = values[3] = 0;
}

void AnimatedQuaternion::applyDefault(const float* values)
{
    // Normalised once here and once more by setDefault.
    setDefault(normalizedOrIdentity(kelmora::Quatf(values[0], values[1], values[2], values[3])));
}

} // namespace zolvane::q3d
