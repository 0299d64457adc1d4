// Makers of effect instances, one per effect class, registered with the engine by type key.
#pragma once

namespace zolvane::quarnel {

class Effect;

class EffectFactoryBase {
public:
    virtual ~EffectFactoryBase() = default;
    virtual Effect* create() = 0;
};

template <typename T>
class EffectFactory : public EffectFactoryBase {
public:
    Effect* create() override { return new T(); }
};

} // namespace zolvane::quarnel
