/*
 * Gives the test engine a fake display, or the real one when its constructor asks for it, opens
 * that display, registers and adds recording effects, and builds key events.
 */
#include "engine_fixture.h"

#include "dis_display_glfw.h"

namespace zolvane::test {

namespace {

class RecordingFactory : public quarnel::EffectFactoryBase {
public:
    quarnel::Effect* create() override { return new RecordingEffect(); }
};

} // namespace

display::DisplayGL* TestEngine::createDisplay()
{
    if (mRealDisplay)
        return Quarnel::createDisplay();
    return new FakeDisplay();
}

FakeDisplay* TestEngine::attachDisplay(int width, int height)
{
    mHasDisplay = true;
    openDisplay(width, height, false, "test");
    // Null when the engine was built with the real display.
    return fake();
}

RecordingEffect* TestEngine::addRecording(const std::string& name, float start, float end, std::vector<PassCall>* calls)
{
    // Registers the type again on every call, under the same name that addEffect is given next.
    registerEffect<RecordingEffect>("recording");
    auto* effect = static_cast<RecordingEffect*>(addEffect("recording", name));
    effect->setSpan(start, end);
    effect->calls = calls;
    return effect;
}

display::KeyEvent keyEvent(int key, int modifiers)
{
    display::KeyEvent event;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

} // namespace zolvane::test
