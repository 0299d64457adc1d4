// Reads the input as an effect script into an effect with one track of every kind, writes
// the script and reads the written text into a second effect, which must succeed; then lays
// the box out and updates the tracks at a few times. Malformed documents must end in a
// zolvane::Exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qrn_camera.h"
#include "qrn_color.h"
#include "qrn_effect.h"
#include "qrn_spline.h"
#include "qrn_trigger.h"
#include "vlr_workspace.h"
#include "zlv_system.h"

using namespace zolvane;

namespace {

class ScriptEffect : public quarnel::Effect {
public:
    ScriptEffect()
    {
        addPlugin("level", &level);
        addPlugin("beat", &beat);
        addPlugin("camera", &camera);
        addPlugin("tint", &tint);
    }
    quarnel::Spline level;
    quarnel::Trigger beat;
    quarnel::Camera camera;
    quarnel::Color tint;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The tracks announce themselves on standard output; the fuzzer has no use for it.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;

    ScriptEffect effect;
    try {
        if (!effect.readScript(reinterpret_cast<const char*>(data), size))
            return 0;
    } catch (const Exception&) {
        return 0;
    }
    const std::string written = effect.writeScript();
    ScriptEffect again;
    try {
        if (!again.readScript(written.data(), written.size())) {
            std::fprintf(stderr, "written script has another root:\n%s\n", written.c_str());
            std::abort();
        }
    } catch (const Exception&) {
        std::fprintf(stderr, "written script does not parse:\n%s\n", written.c_str());
        std::abort();
    }

    // The box in a tree, as the editor holds it; the tree deletes it.
    velloria::Workspace workspace;
    auto* box = new ScriptEffect();
    workspace.addControl(box, -1);
    box->readScript(written.data(), written.size());
    box->createTimelineBox();
    for (float t : {-1.0f, 0.0f, 0.5f, 3.0f, 1.0e6f}) {
        box->updatePlugins(t);
        box->level.getValue(t);
        box->beat.getCount(t);
        box->tint.getColor(t);
    }
    return 0;
}
