// Base class of every demo effect: an entry of the timeline drawn in eight passes, its script
// file, and its box on the editor's timeline (title bar over the plug-in tracks, 10 pixels
// per second) that the mouse moves and resizes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "km_rect.h"
#include "qrn_authorfile.h"
#include "vlr_contextmenu.h"
#include "vlr_layoutstack.h"

namespace zolvane::display {
class DisplayGL;
}

namespace zolvane::quarnel {

class PluginBase;

// How far an effect's own set-up has got; the loading phase redraws its screen from it.
class EffectProgressUpdate {
public:
    virtual ~EffectProgressUpdate() = default;
    // The fraction 0..1 of the effect's set-up that is done.
    virtual void update(float fraction) = 0;
    // Step index of count steps is finished.
    virtual void updateStep(int index, int count);
};

class Effect : public velloria::LayoutStack {
public:
    enum DragMode { DRAG_NONE = 0, DRAG_LEFT = 1, DRAG_MOVE = 2, DRAG_RIGHT = 3 };

    // The eight passes of a frame. The engine gives every active effect each pass in turn,
    // all effects in list order before the next pass, and binds nothing in between: what a
    // pass is for is an agreement among the effects, stated here once.
    enum Pass {
        // Per-frame state, no drawing: the beat flags are sampled, camera effects write the
        // shared view (they write it again in every pass).
        PASS_UPDATE = 0,
        // Unused; free for an effect that needs a step between the update and the geometry.
        PASS_SPARE_1 = 1,
        PASS_SPARE_2 = 2,
        PASS_SPARE_3 = 3,
        // The pipeline binds and clears the geometry buffer; effects draw opaque geometry into
        // it, each setting its own depth test, culling and blending.
        PASS_GEOMETRY = 4,
        // The pipeline binds and clears the light buffer with additive blending; effects add
        // their point lights.
        PASS_LIGHT = 5,
        PASS_SPARE_6 = 6,
        // The pipeline draws colour times light plus glow onto the window; overlays (flashes,
        // the closing picture) draw over it with their own state.
        PASS_COMPOSITE = 7,
        PASS_COUNT = 8
    };

    // Timeline scale of the editor.
    static constexpr float kPixelsPerSecond = 10.0f;
    // Height of the box's title bar, also the smallest box width.
    static constexpr float kTitleHeight = 20.0f;

    Effect();
    ~Effect() override;

    // An effect is never built from a layout file.
    velloria::Control* create() override { return nullptr; }
    kelmora::Rectf getBounds() override;
    bool acceptsEvent(velloria::Event& event) override;
    int handleEvent(velloria::Event& event) override;
    void draw(kelmora::Rectf own, kelmora::Rectf parent, kelmora::Rectf clip) override;

    virtual bool isSetUp();
    virtual void setSetUp(bool setUp);
    // Effects load their resources here.
    virtual void setup();
    virtual void setupWithProgress(EffectProgressUpdate& progress);
    virtual void updatePlugins(float time);
    virtual void render(float time, float step, float fraction);
    // The base draws with render in the update pass only.
    virtual void renderPass(float time, float step, float fraction, int pass);
    virtual void layoutPlugins();

    using velloria::LayoutStack::load;

    // The track stays the caller's (a member of the derived effect); its name keys its tag.
    void addPlugin(const std::string& name, PluginBase* plugin);
    // Reads "script/<type>.<name>.xml" from the working directory; what it holds that the
    // effect cannot use is logged.
    void load(display::DisplayGL* display);
    // Writes the script back when the run changed it (a script the effect holds as it was read
    // is not touched, and one that was not there is not made: true); false (logged) when it
    // could not. The version on disk is first kept beside it as "<script>.bak" when it could
    // not be read, held what the effect cannot use, or changed since it was read; a read-only
    // script is not replaced (AuthorFile).
    bool save();
    // Applies a script's text; false (nothing applied) when its root is not "effect".
    // Throws zolvane::Exception for malformed XML. *unusable (when given) gets what the text
    // holds that the effect cannot use: values that are not numbers or are empty (they read as
    // 0), key times that are not numbers (the key is dropped), words a track does not know,
    // plugin tags that no track takes, comments and text among the tags.
    bool readScript(const char* data, size_t size, std::vector<std::string>* unusable = nullptr);
    // The script text a save writes.
    std::string writeScript() const;
    void createTimelineBox();

    const std::string& getEffectType() const { return mType; }
    const std::string& getName() const { return mName; }
    void setEffectType(const std::string& type) { mType = type; }
    void setName(const std::string& name) { mName = name; }
    float getStart() const { return mStart; }
    float getEnd() const { return mEnd; }
    void setSpan(float start, float end);
    bool isLocked() const { return mLocked; }
    bool isScriptRead() const { return mScriptRead; }
    const std::string& getScriptPath() const { return mScriptPath; }
    int getDragMode() const { return mDragMode; }
    bool isDraggingBox() const { return mDragging; }
    const std::vector<PluginBase*>& getPlugins() const { return mPlugins; }
    velloria::Context& getContextMenu() { return mContext; }
    display::DisplayGL* getEffectDisplay() const { return mDisplay; }

    // "script/" + type + "." + name + ".xml".
    std::string makeScriptPath() const;

protected:
    std::string mType;
    std::string mName;
    std::string mScriptPath;
    float mStart;
    float mEnd;
    display::DisplayGL* mDisplay;
    std::vector<PluginBase*> mPlugins;
    int mDragMode;
    bool mDragging;
    velloria::Context mContext;
    bool mLocked;
    float mOldWidth;
    bool mSetUp;
    bool mScriptRead;

private:
    // The tracks' controls in the box. They are members of the derived effect, gone before
    // this base is destroyed, so the box must drop them instead of deleting them.
    std::vector<velloria::Control*> mPluginControls;
    // The script as read, and what its write-back must keep.
    AuthorFile mScriptFile;

    // Pointer movement over the box while it is not locked.
    void onPointerMove(const velloria::Event& event, const kelmora::Vector2f& pointer);
    void dragBox(const velloria::Event& event);
};

} // namespace zolvane::quarnel
