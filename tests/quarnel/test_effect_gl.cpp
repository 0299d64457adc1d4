// What an effect's box on the timeline draws, read back from a real window under Xvfb: the
// states of its title bar and its handles.
#include "qrn_effect.h"

#include "ts_gui.h"
#include "ts_gui_gl.h"
#include "vlr_layoutstack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zolvane;
using kelmora::Rectf;
using kelmora::Vector4f;
using quarnel::Effect;
using test::colorNear;
using test::PixelReader;

namespace {

const Vector4f kBlue(0, 0, 1, 1);
const Vector4f kGrey(0x80 / 255.0f, 0x80 / 255.0f, 0x80 / 255.0f, 1);
const Vector4f kBrown(0xa0 / 255.0f, 0x50 / 255.0f, 0, 1);
const Vector4f kGreen(0, 1, 0, 1);

std::string color(const std::string& name, const std::string& value)
{
    return "<color name='" + name + "' first='" + value + "' second='" + value + "'/>";
}

// One flat colour per state of the title bar, so that every pixel tells which rule painted it.
std::string boxStyle()
{
    return "<velloria><effect>" + color("caption.border", "202020") + color("back.border", "000000") +
           color("back.color", "0000ff") + color("back.inactive", "808080") + color("caption.inactive", "a05000") +
           color("caption.color", "00ff00") + color("text.color", "ffffff") + "</effect></velloria>";
}

} // namespace

class EffectBoxGl : public test::GuiGlTestOf<400, 300> {
protected:
    void SetUp() override
    {
        test::GuiGlTestOf<400, 300>::SetUp();
        gui->load("<child><layoutstack id='effects'><area x='0' y='0' w='400' h='300'/></layoutstack></child>",
                  boxStyle());
        stack = gui->find<velloria::LayoutStack>("effects");
    }

    // A box without tracks and without a name (no text over the title bar).
    Effect* addBox(float start, float end)
    {
        auto* effect = new Effect();
        effect->setSpan(start, end);
        stack->addControl(effect, -1);
        effect->createTimelineBox();
        stack->restack(true);
        return effect;
    }

    velloria::LayoutStack* stack = nullptr;
};

TEST_F(EffectBoxGl, EveryStateOfTheTitleBarShowsAlsoTogether)
{
    struct Case {
        const char* what;
        bool off;
        bool locked;
        Vector4f upper; // of the title bar's inner part
        Vector4f lower;
    };
    const Case cases[] = {
        {"on", false, false, kBlue, kBlue},
        {"off", true, false, kGrey, kGrey},
        {"locked", false, true, kBrown, kBrown},
        {"off and locked", true, true, kBrown, kGrey},
    };
    std::vector<Effect*> boxes;
    for (const Case& c : cases) {
        Effect* box = addBox(2.0f, 30.0f);
        box->setInactive(c.off);
        if (c.locked) {
            velloria::Event choice; // as the box's menu delivers it
            choice.name = "context";
            choice.command = "context.lock/unlock";
            box->handleEvent(choice);
        }
        boxes.push_back(box);
    }
    const PixelReader pixels = frame("effect-states");
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Rectf box = boxes[i]->getAbsoluteArea();
        const int x = static_cast<int>(box.getCenter().x);
        const int top = static_cast<int>(box.y1);
        // The inner title bar runs from 2 to 18 pixels below the box's top.
        EXPECT_TRUE(colorNear(pixels.at(x, top + 5), cases[i].upper)) << cases[i].what;
        EXPECT_TRUE(colorNear(pixels.at(x, top + 15), cases[i].lower)) << cases[i].what;
    }
}

TEST_F(EffectBoxGl, ANarrowBoxShowsItsMiddleBetweenNarrowerHandles)
{
    const float widths[] = {17.0f, 20.0f, 200.0f};
    std::vector<Effect*> boxes;
    for (float width : widths)
        boxes.push_back(addBox(10.0f, 10.0f + width / Effect::kPixelsPerSecond));
    const PixelReader pixels = frame("effect-narrow");
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Rectf box = boxes[i]->getAbsoluteArea();
        const int y = static_cast<int>(box.y1) + 10;
        // Each handle is drawn where the pointer finds it, at most a third of the box.
        EXPECT_TRUE(colorNear(pixels.at(static_cast<int>(box.x1) + 4, y), kGreen)) << widths[i];
        EXPECT_TRUE(colorNear(pixels.at(static_cast<int>(box.getCenter().x), y), kBlue)) << widths[i];
        EXPECT_TRUE(colorNear(pixels.at(static_cast<int>(box.x2) - 5, y), kGreen)) << widths[i];
    }
}
