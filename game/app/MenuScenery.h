#pragma once
// The small animated decorations around the stage: drifting clouds, a palm whose leaves
// sway, five birds crossing the sky, and the water overlay whose texture scrolls over
// the sea. Plain objects, not widgets: the screen that shows one ticks it from its own
// update and draws it from its own draw. The images come from the common bank and stay
// with it.
#include <string>

#include "core/Color.h"

namespace Lumo {

class CEngineImageBase;
class Graphics;
class MemoryImage;

class CCloudLayer {
public:
    static constexpr int kMaxClouds = 10;
    static constexpr int kMaxWait = 5000;
    static constexpr int kStagger = 1300;

    // Reads the cloud file when the path is not empty; images by name from `bank`
    // (none without one). A file that cannot be read gives a layer without clouds.
    explicit CCloudLayer(const std::string& path, CEngineImageBase* bank = nullptr);

    // Once, when loaded and not yet started.
    void Start();
    void Update();
    // The menus' form: every cloud centred on its position, scaled to its drawn size.
    void Draw(Graphics* g);
    // The stage's form: one cloud at its position as the top left, unscaled.
    void DrawCloud(Graphics* g, int index);
    // The image and its size become the cloud's; ignored for an index past the count.
    void SetImage(MemoryImage* image, int index);
    // Also ends the cloud's wait; ignored for an index past the count.
    void SetPosition(float x, float y, int index);
    void SetWrap(bool on) { wrap = on; }

    struct Cloud {
        float x = 0, y = 0;
        int width = 0, height = 0;
        float velocity = 0;
        MemoryImage* image = nullptr;
        int maxWait = 0;
        int wait = 0;
    };

    int verticalRange = 150;
    int count = 0;
    Cloud clouds[kMaxClouds];
    bool started = false;
    bool loaded = false;
    bool wrap = false;

private:
    void Respawn(int index);
};

class CPalmTree {
public:
    static constexpr int kLeaves = 5;

    explicit CPalmTree(const std::string& path, CEngineImageBase* bank = nullptr);

    void Start();
    void Update();
    void Draw(Graphics* g);

    struct Leaf {
        int x = 0, y = 0;
        int pivotX = 0, pivotY = 0;
        MemoryImage* image = nullptr;
        float amplitude = 0;
        float angle = 0;
        float remaining = 0;
        float speed = 0;
        bool direction = false;
    };

    int trunkX = 0, trunkY = 0;
    MemoryImage* trunk = nullptr;
    Leaf leaves[kLeaves];
    bool started = false;
    bool loaded = false;

private:
    void RearmLeaf(Leaf& leaf);
};

class CMenuFlyers {
public:
    static constexpr int kFlyers = 5;
    static constexpr int kColours = 6;

    // Re-placed by every main menu.
    void Start();
    void Update();
    void Draw(Graphics* g);
    // A flyer within 20 pixels of the pointer on both axes darts on in its direction.
    void Startle(int mx, int my);

    struct Flyer {
        float x = 0, y = 0;
        float speed = 0;
        float boost = 0;
        int colour = 0;
        int frame = 0;
    };
    Flyer flyers[kFlyers];

private:
    void Respawn(int index);
};

// A tinted water texture scrolling over a footprint, seen through a mask's red channel.
// The texture needs the 3D road: on the software road only the base image shows.
class CSwingImage {
public:
    CSwingImage() = default;
    CSwingImage(const CSwingImage&) = delete;
    CSwingImage& operator=(const CSwingImage&) = delete;
    ~CSwingImage() { Release(); }

    void Set(MemoryImage* base, MemoryImage* mask, MemoryImage* texture, int x, int y, float zoomX, float zoomY,
             int period, float angle, const Color& tint, bool drawBase);
    void Tick() { ++counter; }
    void Draw(Graphics* g);
    void Release();

    // The texture offset after `counter` ticks along one axis (cos or sin of the angle).
    static float ScrollOffset(int counter, int period, float axis);

    MemoryImage* base = nullptr;
    MemoryImage* mask = nullptr;
    MemoryImage* texture = nullptr;
    MemoryImage* merged = nullptr;  // owned
    float zoomX = 0, zoomY = 0;
    int period = 1;
    float angle = 0;
    Color tint;
    int counter = 0;
    int x = 0, y = 0;
    bool drawBase = false;
};

// A copy of `colour` whose alpha is the red channel of `mask` when both have one size;
// a plain copy otherwise. Owned by the caller.
MemoryImage* MergeAlphaMask(MemoryImage* colour, MemoryImage* mask);

// The four scenery objects of the run: made once loading is done, destroyed with the
// application. The menus draw the menu clouds, the palm and the flyers; the stage and
// the bonus level fill the stage clouds' slots per level and draw them one by one.
extern CCloudLayer* gMenuClouds;
extern CCloudLayer* gStageClouds;
extern CPalmTree* gMenuPalm;
extern CMenuFlyers* gMenuFlyers;

// Makes the four from the scenery files, images from `bank`; the stage clouds start at
// once and wrap from then on.
void CreateMenuScenery(CEngineImageBase* bank);
void DestroyMenuScenery();

}  // namespace Lumo
