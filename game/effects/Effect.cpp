/*
 * Animates a figure built from copies of one image at fixed offsets, each fading in, standing,
 * drifting and fading out. Loading fills the elements with shared timings, Start places them
 * around a point, and each Update advances them by one step. They appear all at once or spread
 * outwards from one element; `first` and `last` bound the part that Update and Draw visit. Both do
 * nothing until Start sets `running`, which Update clears when a figure that does not loop has
 * faded.
 */
#include "game/effects/Effect.h"

#include <utility>

#include "core/Color.h"
#include "core/MersenneTwister.h"
#include "game/core/GameFiles.h"
#include "game/core/GameUtilities.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

CEffectZmeika gSkullEffect;

// A null path counts as an empty name. The file name is recorded only after the bytes were
// accepted.
bool CEffectZmeika::Load(const char* path)
{
    Lumo::FileBuffer buffer;
    buffer.name = path ? path : "";
    if (!Lumo::ReadWholeFile(buffer, false))
        return false;
    if (!LoadFromBytes(buffer.data.data(), buffer.data.size()))
        return false;
    fileName = buffer.name;
    return true;
}

bool CEffectZmeika::LoadFromBytes(const uint8_t* data, size_t size)
{
    // Parsed into a local first, so rejected bytes leave the loaded effect as it was.
    Lumo::EffectFile read;
    if (!Lumo::ParseEffectFile(data, size, read))
        return false;
    file = std::move(read);
    // The offsets move to their own member; `file` stays in use for its ranges and timings.
    offsets = std::move(file.offsets);
    file.offsets.clear();
    file.records.clear();
    elements.assign(offsets.size(), EffectElement{});
    for (EffectElement& element : elements) {
        DrawElementDrift(element);
        element.alpha = 0;
        element.life = file.life;
        element.lifeLeft = 0;
        element.delay = file.startDelay;
        element.delayLeft = 0;
        // The alpha change per update, at least 4: a life of 300 gives 10, a life of 90 would give
        // 3 and is raised to 4.
        element.fadeStep = file.life / 30 < 4 ? 4 : file.life / 30;
        element.frame = 0;
        element.active = 0;
        element.fadingIn = 1;
    }
    growthDelay = file.growthDelay;
    growthCountdown = 0;
    // An element stands still for the first quarter of its life.
    stillTime = file.life / 4;
    running = 0;
    return true;
}

// Drawn anew for each life, since Update adds yAccel to ySpeed and so uses up the starting value.
void CEffectZmeika::DrawElementDrift(EffectElement& element) const
{
    element.xSpeed = Lumo::GameRandomFloat(file.xSpeedMin, file.xSpeedMax);
    element.ySpeed = Lumo::GameRandomFloat(file.ySpeedMin, file.ySpeedMax);
    element.third = Lumo::GameRandomFloat(file.thirdMin, file.thirdMax);
    element.yAccel = Lumo::GameRandomFloat(file.yAccelMin, file.yAccelMax);
}

// Alpha and the fade direction are not touched: Update calls this when the element is already at
// alpha 0 and set to fade in. startX and startY must be set beforehand.
void CEffectZmeika::ResetElement(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= elements.size())
        return;
    EffectElement& element = elements[static_cast<size_t>(index)];
    element.delayLeft = element.delay;
    DrawElementDrift(element);
    element.x = static_cast<float>(startX + offsets[static_cast<size_t>(index)].x);
    element.y = static_cast<float>(startY + offsets[static_cast<size_t>(index)].y);
}

// Never below 1, because Start divides by it, even without an image.
int CEffectZmeika::RowCount() const { return image && image->rows > 0 ? image->rows : 1; }

void CEffectZmeika::Start(int x, int y, int index)
{
    const int count = static_cast<int>(elements.size());
    if (running || count == 0 || index < kAllAtOnce || index >= count)
        return;
    if (index == kAllAtOnce) {
        first = 0;
        last = count - 1;
        mode = 1;
    } else {
        mode = 0;
        // One element begins alone, and Update widens the range from here.
        first = last = index;
        elements[static_cast<size_t>(index)].active = 1;
        growthCountdown = growthDelay;
    }
    startX = x;
    startY = y;
    for (int i = 0; i < count; ++i) {
        ResetElement(i);
        EffectElement& element = elements[static_cast<size_t>(i)];
        // Cancels the delay ResetElement has just set, so the first appearance is immediate and
        // the delay counts only between repeats.
        element.delayLeft = 0;
        if (mode == 1) {
            element.active = 1;
            element.frame = Lumo::RandomNext() % RowCount();
        }
    }
    running = 1;
}

void CEffectZmeika::Update(int tickCount)
{
    if (!running)
        return;
    const int count = static_cast<int>(elements.size());
    if (growthCountdown > 0)
        --growthCountdown;
    // The range grows by one element on each side every growthDelay updates. With a delay of 3 and
    // a start at 5 in a long figure, the third update gives 4 to 6 and the sixth 3 to 7.
    if (growthCountdown == 0 && mode == 0) {
        if (first > 0) {
            --first;
            elements[static_cast<size_t>(first)].active = 1;
        }
        // The file's last element shows only when the figure appears all at once.
        if (last < count - 2) {
            ++last;
            elements[static_cast<size_t>(last)].active = 1;
        }
        growthCountdown = growthDelay;
    }

    // A frame period of 0 would divide by zero: it counts as 1.
    const int64_t period = file.framePeriod == 0 ? 1 : static_cast<int64_t>(file.framePeriod);
    const bool nextFrame = static_cast<int64_t>(tickCount) % period == 0;
    const int rows = RowCount();
    bool allDone = true;
    for (int i = first; i <= last && i < count; ++i) {
        EffectElement& e = elements[static_cast<size_t>(i)];
        if (e.delayLeft > 0)
            --e.delayLeft;
        if (nextFrame && ++e.frame >= rows)
            e.frame = 0;
        // Tested before this update's changes, so the effect stops one update after its last
        // element has vanished.
        if (e.alpha != 0 || e.active)
            allDone = false;
        if (!e.active || (e.delayLeft != 0 && e.delay != 0))
            continue;
        // Fading in holds the element in place. With a step of 10, alpha is 250 after 25 updates
        // and the 26th sets 255 and starts the life.
        if ((e.lifeLeft == 0 || e.life == 0) && e.fadingIn) {
            if (e.alpha + e.fadeStep < 255) {
                e.alpha += e.fadeStep;
                continue;
            }
            e.fadingIn = 0;
            e.alpha = 255;
            e.lifeLeft = e.life;
        }
        if (e.lifeLeft > 0)
            --e.lifeLeft;
        // With a life of 100, stillTime is 25 and movement begins on the 26th count. The second
        // test keeps an element with a life of 0 moving while it fades.
        if (e.life - e.lifeLeft > stillTime || e.lifeLeft == 0) {
            e.x += e.xSpeed;
            e.y += e.ySpeed;
            e.ySpeed += e.yAccel;
        }
        if (e.lifeLeft == 0 && !e.fadingIn) {
            if (e.alpha > e.fadeStep) {
                e.alpha -= e.fadeStep;
            } else {
                e.alpha = 0;
                e.fadingIn = 1;
                // A looping element stays active and returns to its place with a new drift,
                // waiting out its delay before it fades in again.
                if (file.loop)
                    ResetElement(i);
                else
                    e.active = 0;
            }
        }
    }
    if (allDone && !file.loop)
        running = 0;
}

void CEffectZmeika::Draw(Lumo::Graphics& g)
{
    if (!running)
        return;
    g.SetTintImages(true);
    const int count = static_cast<int>(elements.size());
    for (int i = first; i <= last && i < count; ++i) {
        const EffectElement& e = elements[static_cast<size_t>(i)];
        g.SetColor(Lumo::Color(255, 255, 255, e.alpha));
        Lumo::LazyTransform identity;
        g.DrawCelWithTransform(image, e.x, e.y, 0, e.frame, identity);
    }
    // Switched off again so that the tint does not carry over into later drawing.
    g.SetTintImages(false);
}
