/*
 * Animates the scenery behind the menu and the stage: drifting clouds, a palm with swaying leaves,
 * flyers that cross the screen, and an image with a texture scrolling over it. Clouds and palm
 * read their layout from ini files and their images from a bank when constructed, stay still and
 * undrawn until Start has run, then move one step per Update. Flyers have no such guard and look
 * up their images in gStageImageRefs at each draw. CreateMenuScenery and DestroyMenuScenery own
 * the four global objects.
 */
#include "game/app/MenuScenery.h"

#include <cmath>
#include <cstdio>

#include "core/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/app/StageImages.h"
#include "game/core/ImageBank.h"
#include "game/core/IniFile.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

CCloudLayer* gMenuClouds = nullptr;
CCloudLayer* gStageClouds = nullptr;
CPalmTree* gMenuPalm = nullptr;
CMenuFlyers* gMenuFlyers = nullptr;

namespace {

constexpr int kScreenWidth = 800;

// Section names, keys and image names are held in 20-character buffers.
constexpr int kNameLimit = 19;

// A longer result is cut to 19 characters; "palm_leaf" with 1 gives "palm_leaf1".
std::string Numbered(const char* prefix, int n)
{
    char buffer[kNameLimit + 1];
    std::snprintf(buffer, sizeof buffer, "%s%d", prefix, n);
    return buffer;
}

// Null when the bank, the key or the name is missing. The drawing code skips null images, so an
// incomplete ini entry only leaves its item undrawn.
MemoryImage* ImageNamed(CEngineImageBase* bank, const std::string& file, const std::string& section)
{
    std::string name;
    if (!bank || !IniGetString(file, section, "spr", name, kNameLimit) || name.empty())
        return nullptr;
    return bank->FindImage(name);
}

// Gives 0 to modulus - 1: the unsigned casts keep a negative generator value from giving a
// negative remainder. The modulus must not be 0.
int Random(int modulus)
{
    return static_cast<int>(static_cast<uint32_t>(RandomNext()) % static_cast<uint32_t>(modulus));
}

}  // namespace

// ---- clouds ----

CCloudLayer::CCloudLayer(const std::string& path, CEngineImageBase* bank)
{
    if (path.empty())
        return;
    int wanted = 0;
    IniGetInt(path, "main", "oblaka_num", wanted);
    // Later loops and index checks rely on count staying within the fixed array, whatever number
    // the file holds.
    count = wanted > kMaxClouds ? kMaxClouds : wanted < 0 ? 0 : wanted;
    for (int k = 0; k < count; ++k) {
        Cloud& cloud = clouds[k];
        // Sections count from 1, so "oblako1" fills clouds[0].
        const std::string section = Numbered("oblako", k + 1);
        IniGetInt(path, section, "xs", cloud.width);
        IniGetInt(path, section, "ys", cloud.height);
        IniGetFloat(path, section, "vel", cloud.velocity);
        cloud.image = ImageNamed(bank, path, section);
        cloud.maxWait = kMaxWait;
        // Cloud 0 sets off at once, the others one after another at intervals of kStagger updates.
        cloud.wait = kStagger * k;
    }
    loaded = true;
}

// Puts a cloud outside the edge it enters from. Without wrap a new height is drawn and x lies half
// a width outside; with wrap x lies a full width outside on the left, and y is left alone. A cloud
// 100 wide moving right starts at -50 or at -100.
void CCloudLayer::Respawn(int index)
{
    Cloud& cloud = clouds[index];
    if (!wrap) {
        cloud.y = static_cast<float>(Random(verticalRange) + cloud.height / 2);
        cloud.x = cloud.velocity > 0 ? static_cast<float>(-(cloud.width / 2))
                                     : static_cast<float>(kScreenWidth + cloud.width / 2);
    } else {
        cloud.x = cloud.velocity > 0 ? static_cast<float>(-cloud.width) : static_cast<float>(kScreenWidth);
    }
}

void CCloudLayer::Start()
{
    if (!loaded || started)
        return;
    for (int k = 0; k < count; ++k)
        Respawn(k);
    // The other clouds begin outside the screen, so this one is placed over it from the first
    // frame.
    if (count > 0)
        clouds[0].x = static_cast<float>(Random(kScreenWidth));
    started = true;
}

void CCloudLayer::Update()
{
    if (!started)
        return;
    for (int k = 0; k < count; ++k) {
        Cloud& cloud = clouds[k];
        if (cloud.wait != 0 && cloud.maxWait != 0) {
            --cloud.wait;
            continue;
        }
        cloud.x += cloud.velocity;
        const float w = static_cast<float>(cloud.width);
        if (!wrap) {
            // A cloud 100 wide moving right is replaced once x passes 910, then waits up to
            // kMaxWait - 1 updates before it enters again.
            if ((cloud.x - w - 10 > kScreenWidth && cloud.velocity > 0) ||
                (cloud.x + w + 10 < 0 && cloud.velocity < 0)) {
                Respawn(k);
                cloud.wait = Random(kMaxWait);
            }
        } else if ((cloud.x > kScreenWidth && cloud.velocity > 0) || (cloud.x + w < 0 && cloud.velocity < 0)) {
            // No wait is set here, so a wrapping cloud comes straight back from the opposite edge
            // at the same height.
            Respawn(k);
        }
    }
}

void CCloudLayer::Draw(Graphics* g)
{
    if (!started)
        return;
    for (int k = 0; k < count; ++k) {
        const Cloud& cloud = clouds[k];
        if (!cloud.image || cloud.image->width <= 0 || cloud.image->height <= 0)
            continue;
        LazyTransform transform;
        // Stretches the image to the size from the ini file: width 200 with an image 100 wide
        // scales by 2. The check above keeps the divisors from being 0.
        transform.Scale(static_cast<float>(cloud.width) / static_cast<float>(cloud.image->width),
                        static_cast<float>(cloud.height) / static_cast<float>(cloud.image->height));
        g->DrawCelWithTransform(cloud.image, cloud.x, cloud.y, 0, 0, transform);
    }
}

// Draws a single cloud at its image's own size; unlike Draw it ignores width and height.
void CCloudLayer::DrawCloud(Graphics* g, int index)
{
    if (!started || index < 0 || index >= count || !clouds[index].image)
        return;
    g->DrawImageSubpixel(clouds[index].image, clouds[index].x, clouds[index].y);
}

// Takes over the image's size too, so Draw then scales by 1. An index at or above count is
// ignored, not added.
void CCloudLayer::SetImage(MemoryImage* image, int index)
{
    if (index < 0 || index >= count)
        return;
    clouds[index].image = image;
    clouds[index].width = image ? image->width : 0;
    clouds[index].height = image ? image->height : 0;
}

void CCloudLayer::SetPosition(float x, float y, int index)
{
    if (index < 0 || index >= count)
        return;
    clouds[index].x = x;
    clouds[index].y = y;
    // Ends any pending delay, so the cloud moves from here at the next Update.
    clouds[index].wait = 0;
}

// ---- palm ----

CPalmTree::CPalmTree(const std::string& path, CEngineImageBase* bank)
{
    if (path.empty())
        return;
    IniGetInt(path, "stvol", "x", trunkX);
    IniGetInt(path, "stvol", "y", trunkY);
    trunk = ImageNamed(bank, path, "stvol");
    for (int k = 0; k < kLeaves; ++k) {
        Leaf& leaf = leaves[k];
        const std::string section = Numbered("palm_leaf", k + 1);
        IniGetInt(path, section, "x", leaf.x);
        IniGetInt(path, section, "y", leaf.y);
        IniGetInt(path, section, "xR", leaf.pivotX);
        IniGetInt(path, section, "yR", leaf.pivotY);
        IniGetFloat(path, section, "angl", leaf.amplitude);
        // Keeps the sign of the amplitude for RearmLeaf, which negates only positive amplitudes.
        leaf.direction = leaf.amplitude > 0;
        leaf.image = ImageNamed(bank, path, section);
    }
    loaded = true;
}

void CPalmTree::Start()
{
    if (!loaded || started)
        return;
    for (Leaf& leaf : leaves) {
        leaf.remaining = leaf.amplitude;
        // Gives 0.0002 to 0.0008 per update, so the leaves drift out of step with each other.
        leaf.speed = static_cast<float>(Random(7) + 1) * 0.0001f + 0.0001f;
    }
    started = true;
}

void CPalmTree::RearmLeaf(Leaf& leaf)
{
    leaf.remaining = leaf.amplitude;
    leaf.speed = static_cast<float>(Random(7) + 1) * 0.0001f + 0.0001f;
    // From the second swing on every leaf swings to the negative side.
    if (leaf.direction)
        leaf.remaining = -leaf.remaining;
}

// Each leaf swings out until remaining is used up, returns until angle is 0, then is rearmed with
// a new speed. With amplitude 0.05 and speed 0.0005 that takes about 100 updates each way.
void CPalmTree::Update()
{
    if (!started)
        return;
    for (Leaf& leaf : leaves) {
        if (!leaf.image)
            continue;
        if (leaf.remaining > 0) {
            if (leaf.remaining - leaf.speed > 0) {
                leaf.remaining -= leaf.speed;
                leaf.angle += leaf.speed;
            } else {
                // The last step adds just what is left, so the swing does not overshoot the
                // amplitude.
                leaf.angle += leaf.remaining;
                leaf.remaining = 0;
            }
        } else if (leaf.remaining < 0) {
            if (leaf.remaining + leaf.speed < 0) {
                leaf.remaining += leaf.speed;
                leaf.angle -= leaf.speed;
            } else {
                leaf.angle += leaf.remaining;
                leaf.remaining = 0;
            }
        } else if (leaf.angle > 0) {
            // Stops at exactly 0, because the rearming branch is reached only when both remaining
            // and angle are 0.
            leaf.angle = leaf.angle - leaf.speed <= 0 ? 0 : leaf.angle - leaf.speed;
        } else if (leaf.angle < 0) {
            leaf.angle = leaf.angle + leaf.speed >= 0 ? 0 : leaf.angle + leaf.speed;
        } else {
            RearmLeaf(leaf);
        }
    }
}

void CPalmTree::Draw(Graphics* g)
{
    if (!started)
        return;
    // The trunk goes first so that the leaves lie over it.
    if (trunk)
        g->DrawImage(trunk, trunkX, trunkY);
    for (const Leaf& leaf : leaves)
        if (leaf.image)
            g->DrawImageWithRotation(leaf.image, static_cast<float>(leaf.x), static_cast<float>(leaf.y),
                                     static_cast<float>(leaf.pivotX), static_cast<float>(leaf.pivotY), leaf.angle);
}

// ---- flyers ----

void CMenuFlyers::Start()
{
    for (int i = 0; i < kFlyers; ++i) {
        Flyer& flyer = flyers[i];
        // Each flyer gets its own band of 34 pixels: number 2 starts between 68 and 99. Results
        // above 170 are redrawn between 32 and 201, where bands no longer apply.
        int y = Random(32) + 34 * i;
        if (y > 170)
            y = Random(170) + 32;
        flyer.y = static_cast<float>(y);
        flyer.x = static_cast<float>(Random(kScreenWidth));
        // Gives 0.8 to 2.78 pixels per update; those in the right half fly left, so each begins
        // towards the farther edge.
        flyer.speed = static_cast<float>(Random(100) + 40) * 0.02f;
        if (flyer.x > 400)
            flyer.speed = -flyer.speed;
        flyer.boost = 0;
        flyer.colour = Random(kColours);
        flyer.frame = 0;
    }
}

// Turns a flyer round outside the screen with a new height, speed and colour. x is kept on
// purpose: with the direction reversed, the flyer comes back in through the edge it left by.
void CMenuFlyers::Respawn(int index)
{
    Flyer& flyer = flyers[index];
    float y = static_cast<float>(Random(170) + 32);
    // Keeps the flyer off the heights of the others tested so far (itself included, so
    // at least one redraw happens).
    for (const Flyer& other : flyers)
        if (y > other.y - 10 && y < other.y + 10)
            y = static_cast<float>(Random(170) + 32);
    flyer.y = y;
    const float magnitude = static_cast<float>(Random(100) + 50) * 0.02f;
    flyer.speed = flyer.speed > 0 ? -magnitude : magnitude;
    // A leftover boost points the old way and would work against the new direction.
    flyer.boost = 0;
    flyer.colour = Random(kColours);
}

void CMenuFlyers::Update()
{
    for (int i = 0; i < kFlyers; ++i) {
        Flyer& flyer = flyers[i];
        // The wing frame follows the position, not time: x = 137 gives frame 17, so faster flyers
        // also animate faster.
        flyer.frame = static_cast<int>(flyer.x) % 20;
        flyer.x += flyer.speed + flyer.boost;
        // A boost of 2 fades over about 100 updates and carries the flyer roughly 100 pixels
        // further.
        if (flyer.boost > 0)
            flyer.boost -= 0.02f;
        else if (flyer.boost < 0)
            flyer.boost += 0.02f;
        if ((flyer.speed < 0 && flyer.x < -50) || (flyer.speed > 0 && flyer.x > 850))
            Respawn(i);
    }
}

void CMenuFlyers::Draw(Graphics* g)
{
    for (const Flyer& flyer : flyers) {
        MemoryImage* image =
            flyer.colour >= 0 && flyer.colour < kColours ? gStageImageRefs.birdF[flyer.colour] : nullptr;
        // A row outside the image (a negative frame too) draws nothing.
        if (!image)
            continue;
        LazyTransform transform;
        // Mirrors the image for leftward flight.
        if (flyer.speed < 0)
            transform.Scale(-1, 1);
        g->DrawCelWithTransform(image, flyer.x, flyer.y, 0, flyer.frame, transform);
    }
}

// Flyers within 20 pixels of the point on both axes dart forward in their own direction. The boost
// is set, not added, so repeated calls do not build up speed.
void CMenuFlyers::Startle(int mx, int my)
{
    for (Flyer& flyer : flyers) {
        const int dx = static_cast<int>(flyer.x) - mx;
        const int dy = static_cast<int>(flyer.y) - my;
        if (dx >= -20 && dx <= 20 && dy >= -20 && dy <= 20)
            flyer.boost = flyer.speed > 0 ? 2.0f : -2.0f;
    }
}

// ---- water ----

MemoryImage* MergeAlphaMask(MemoryImage* colour, MemoryImage* mask)
{
    if (!colour)
        return nullptr;
    // The caller owns the result. Working on a new image leaves the colour image unchanged;
    // without a mask of equal size the result is a plain copy.
    MemoryImage* merged = gGameApp ? gGameApp->MakeDisplayImage() : new MemoryImage();
    // The colour image's pixels as they are (a blit could round them).
    merged->SetPixels(colour->GetPixels(), colour->width, colour->height, true);
    if (mask && mask->width == colour->width && mask->height == colour->height) {
        uint32_t* pixels = merged->GetPixels();
        const uint32_t* alpha = mask->GetPixels();
        if (pixels && alpha) {
            const size_t n = static_cast<size_t>(colour->width) * static_cast<size_t>(colour->height);
            // The mask's red channel becomes the alpha: a mask pixel 0xFF804020 gives alpha 0x80,
            // while the colour bits stay.
            for (size_t i = 0; i < n; ++i)
                pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((alpha[i] >> 16 & 0xFFu) << 24);
            merged->MarkBitsChanged();
            merged->UpdateAlphaFlags();
        }
    }
    return merged;
}

void CSwingImage::Set(MemoryImage* newBase, MemoryImage* newMask, MemoryImage* newTexture, int nx, int ny, float zx,
                      float zy, int newPeriod, float newAngle, const Color& newTint, bool newDrawBase)
{
    // Frees the merged image of an earlier Set before the pointer is replaced. base, mask and
    // texture are only borrowed and must outlive their use in Draw.
    Release();
    base = newBase;
    mask = newMask;
    texture = newTexture;
    x = nx;
    y = ny;
    zoomX = zx;
    zoomY = zy;
    period = newPeriod;
    angle = newAngle;
    tint = newTint;
    drawBase = newDrawBase;
    if (mask)
        merged = MergeAlphaMask(base, mask);
    counter = 0;
}

void CSwingImage::Release()
{
    delete merged;
    merged = nullptr;
}

// With period 200 and axis 0.5 the span is 400 ticks: tick 500 counts as 100 and gives 0.25. An
// axis of -0.5 gives -0.25. The early return avoids dividing by 0 or by a tiny axis.
float CSwingImage::ScrollOffset(int ticks, int period, float axis)
{
    if (std::fabs(axis) <= 0.001f || period == 0)
        return 0.0f;
    // Grows by axis / period per tick and wraps after one texture size, keeping the sign.
    const double span = static_cast<double>(period) / axis;
    return static_cast<float>(std::fmod(static_cast<double>(ticks), span) * axis / period);
}

void CSwingImage::Draw(Graphics* g)
{
    if (!base)
        return;
    if (drawBase)
        g->DrawImage(base, x, y);
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return;
    // Number of texture repeats across the base: 256 pixels at zoom 1 over a texture 128 wide
    // gives 2, so u runs from 2 to 4 plus the scroll.
    const float su = static_cast<float>(base->width) * zoomX / static_cast<float>(texture->width);
    const float sv = static_cast<float>(base->height) * zoomY / static_cast<float>(texture->height);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // For a nearly vertical scroll c itself serves as the offset, a shift of at most 0.001 of the
    // texture.
    const float du = std::fabs(c) > 0.001f ? ScrollOffset(counter, period, c) : c;
    const float dv = ScrollOffset(counter, period, s);
    // The scrolling texture is drawn by the 3D road only; the software road shows the
    // base alone.
    const bool tinting = g->GetTintImages();
    // tint takes effect only with this on; the caller's setting is put back after the draw.
    g->SetTintImages(true);
    g->SetColor(tint);
    if (merged)
        g->DrawImageDualTexture(merged, x, y, texture, su + du, sv + dv, 2 * su + du, 2 * sv + dv, 0);
    else
        g->DrawImageUV(texture, x, y, base->width, base->height, su + du, sv + dv, 2 * su + du, 2 * sv + dv);
    g->SetTintImages(tinting);
}

// ---- the run's four ----

void CreateMenuScenery(CEngineImageBase* bank)
{
    // Lets a repeated call replace the old set without leaking it.
    DestroyMenuScenery();
    gMenuClouds = new CCloudLayer("data/effect/oblaka.ini", bank);
    gStageClouds = new CCloudLayer("data/effect/oblaka2.ini", bank);
    // Start must come before SetWrap(true): a wrapping Respawn sets no height, so the clouds would
    // not get their random y.
    gStageClouds->Start();
    gStageClouds->SetWrap(true);
    gMenuPalm = new CPalmTree("data/effect/palm1.ini", bank);
    gMenuFlyers = new CMenuFlyers();
}

// Can be called repeatedly or before any creation, since deleting null does nothing and the
// pointers are cleared afterwards.
void DestroyMenuScenery()
{
    delete gMenuClouds;
    delete gStageClouds;
    delete gMenuPalm;
    delete gMenuFlyers;
    gMenuClouds = gStageClouds = nullptr;
    gMenuPalm = nullptr;
    gMenuFlyers = nullptr;
}

}  // namespace Lumo
