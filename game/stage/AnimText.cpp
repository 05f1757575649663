/*
 * Plays a caption as separate glyphs, each with its own clock, phase, colour and transform.
 * SetText measures the string and leaves the letters idle and invisible; StartAppear and
 * StartVanish then give them staggered negative clocks. Update moves the clocks on and rebuilds
 * the transforms through ApplyPhase, which serves both directions because vanishing feeds it time
 * running backwards. Draw only reads what Update left, so a caption shows nothing until SetText
 * and then one of the two start calls have been made.
 */
#include "game/stage/AnimText.h"

#include <cmath>
#include <numbers>

#include "fonts/FontData.h"
#include "fonts/ImageFont.h"
#include "game/app/GameApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

float Square(float v) { return v * v; }

}  // namespace

// Frees the letters, so references obtained from Letter() dangle afterwards. With count at 0 the
// loops in the other methods do nothing.
void CAnimText::Clear()
{
    letters.reset();
    count = 0;
}

int CAnimText::SetText(const std::string& text, ImageFont* font, int centreX, int centreY, int vanishAfter,
                       const AnimPhaseParams& appear, const AnimPhaseParams& vanish)
{
    Clear();
    clock = 0;
    vanishTime = vanishAfter;
    if (text.empty())
        return 0;
    count = static_cast<int>(text.size());
    letters = std::make_unique<AnimLetter[]>(static_cast<size_t>(count));

    // The first active layer gives every glyph, as a line of the font is laid out.
    const ActiveFontLayer* active = nullptr;
    if (font && font->IsLoaded()) {
        font->EnsureLayers();
        if (!font->ActiveLayers().empty())
            active = font->ActiveLayers().front();
    }
    const uint8_t* map = font && font->fontData ? font->fontData->charMap : nullptr;
    int pen = 0;
    for (int i = 0; i < count; ++i) {
        AnimLetter& letter = letters[static_cast<size_t>(i)];
        // The unsigned cast keeps bytes above 127 from becoming negative indices into the glyph
        // and kerning tables.
        const auto c = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
        letter.character = c;
        letter.index = i;
        letter.penY = 0;
        // Without a usable layer the pen stays at 0 and glyphImage stays null, so Draw passes over
        // the letter while its phases still run.
        if (!active || !active->layer) {
            letter.penX = pen;
            continue;
        }
        const uint8_t code = map ? map[c] : c;
        const FontGlyph& glyph = active->layer->glyphs[code];
        letter.glyphImage = active->image;
        letter.source = active->glyphRects[code];
        letter.penX = pen + glyph.offsetX;
        int advance = glyph.width;
        // Kerning and spacing belong to the gap between two letters, so the last one adds only its
        // width. Widths 10 and 12 with kerning -1 and spacing 2 put the pen at 11 and then 23, and
        // the caller gets 23 / 2 = 11.
        if (i + 1 < count) {
            const uint8_t nextCode = map ? map[static_cast<uint8_t>(text[static_cast<size_t>(i + 1)])]
                                         : static_cast<uint8_t>(text[static_cast<size_t>(i + 1)]);
            advance += glyph.kerning[nextCode] + active->layer->spacing;
        }
        pen += advance;
    }
    const int width = pen;
    // Index 0 exists because empty text returned earlier. The first letter's height centres the
    // whole line, which keeps all letters on one level.
    const int height = letters[0].source.height;
    for (int i = 0; i < count; ++i) {
        AnimLetter& letter = letters[static_cast<size_t>(i)];
        letter.offsetX = static_cast<float>(letter.penX - width / 2);
        letter.offsetY = static_cast<float>(letter.penY - height / 2);
        letter.centreX = static_cast<float>(centreX);
        letter.centreY = static_cast<float>(centreY);
        letter.colour = Color(255, 255, 255, 0);
        letter.clock = 0;
        letter.phase = kLetterIdle;
        letter.appear = appear;
        letter.vanish = vanish;
    }
    return width / 2;
}

void CAnimText::StartAppear()
{
    for (int i = 0; i < count; ++i) {
        AnimLetter& letter = letters[static_cast<size_t>(i)];
        // The clock starts below zero by the letter's waiting time. With startDelay 100 and
        // letterDelay 50, letter 2 starts at -200 and first moves on the 20th update.
        letter.clock = -(letter.appear.letterDelay * i) - letter.appear.startDelay;
        letter.phase = kLetterAppearing;
        letter.colour.alpha = 0;
        letter.transform.Reset();
    }
}

void CAnimText::StartVanish()
{
    for (int i = 0; i < count; ++i) {
        AnimLetter& letter = letters[static_cast<size_t>(i)];
        letter.clock = -(letter.vanish.letterDelay * i) - letter.vanish.startDelay;
        letter.phase = kLetterVanishing;
        // Update skips a letter whose clock is still negative, so a letter waiting for its turn
        // must already be opaque and in its resting place here.
        letter.colour.alpha = 255;
        letter.transform.Reset();
        letter.transform.Translate(letter.offsetX, letter.offsetY);
    }
}

// Only the letters go back to idle. The caption's own clock runs on, so a vanishTime already
// passed will not fire again before the next SetText.
void CAnimText::Reset()
{
    for (int i = 0; i < count; ++i) {
        AnimLetter& letter = letters[static_cast<size_t>(i)];
        letter.clock = 0;
        letter.phase = kLetterIdle;
        letter.colour.alpha = 0;
        letter.transform.Reset();
    }
}

// Here t is the distance from the start pose: 0 is fully away, duration is at rest. Both calls
// come from behind a check that the letter's clock lies in 0 to duration - 1, so duration is at
// least 1 and can be divided by.
void CAnimText::ApplyPhase(AnimLetter& letter, int t, const AnimPhaseParams& p)
{
    const float d = static_cast<float>(p.duration);
    const float time = static_cast<float>(t);
    LazyTransform& m = letter.transform;
    if (p.flags & kAnimZoom) {
        float s;
        if (p.flags & kAnimOvershoot) {
            // The zoom shrinks to normal size early and then swells once. With duration 500,
            // overshootTime 150 and the default amplitudes, the scale is 16 at time 0, 1 at 350,
            // 1.25 at 425 and 1 again at 500.
            const float swellStart = d - static_cast<float>(p.overshootTime);
            if (time < swellStart)
                s = Square(1.0f - time / swellStart) * p.zoomAmplitude;
            else
                s = std::sin(std::numbers::pi_v<float> * (time - swellStart) / static_cast<float>(p.overshootTime)) *
                    p.overshootAmplitude;
        } else {
            s = Square(1.0f - time / d) * p.zoomAmplitude;
        }
        m.Scale(1.0f + s, 1.0f + s);
    }
    if (p.flags & kAnimSpin)
        m.RotateRadians(Square((d - time) / d) * p.spin);
    if (p.flags & kAnimFade)
        letter.colour.alpha = static_cast<int>(std::lround(time / d * 255.0f));
    if (p.flags & kAnimSlide) {
        const float k = Square(1.0f - time / d);
        m.Translate(k * p.slideX, k * p.slideY);
    }
    if (p.flags & kAnimGather)
        m.Translate(time / d * letter.offsetX, time / d * letter.offsetY);
    else
        m.Translate(letter.offsetX, letter.offsetY);
}

void CAnimText::Update()
{
    const int before = clock;
    clock += 10;
    // The window is half open and the clock moves by 10, so exactly one update matches: a
    // vanishTime of 1995 fires when the clock goes from 1990 to 2000.
    if (vanishTime >= 0 && vanishTime >= before && vanishTime < before + 10)
        StartVanish();
    for (int i = 0; i < count; ++i) {
        AnimLetter& letter = letters[static_cast<size_t>(i)];
        const int was = letter.clock;
        letter.clock += 10;
        if (letter.clock < 0)
            continue;
        if (letter.phase == kLetterIdle || letter.phase == kLetterGone)
            continue;
        letter.transform.Reset();
        if (letter.phase == kLetterAppearing) {
            const AnimPhaseParams& p = letter.appear;
            // Testing soundEvery for zero first protects the remainder. The was < 0 test picks the
            // one update in which the clock leaves its delay, so a letter does not repeat its
            // sound.
            if (p.soundEvery != 0 && letter.index % p.soundEvery == 0 && p.sound != 0 && was < 0 && gGameApp)
                gGameApp->PlaySoundById(p.sound);
            if (letter.clock < p.duration) {
                ApplyPhase(letter, letter.clock, p);
                continue;
            }
            // No continue here: the next block must place the letter in this same update, since
            // its transform has just been reset.
            letter.phase = kLetterShown;
        }
        if (letter.phase == kLetterShown) {
            letter.transform.Translate(letter.offsetX, letter.offsetY);
            letter.colour.alpha = 255;
        }
        if (letter.phase == kLetterVanishing) {
            const AnimPhaseParams& p = letter.vanish;
            if (letter.clock < p.duration) {
                ApplyPhase(letter, p.duration - letter.clock, p);
            } else {
                letter.phase = kLetterGone;
                letter.colour.alpha = 0;
            }
        }
    }
}

void CAnimText::Draw(Graphics* g)
{
    if (count == 0)
        return;
    g->SetTintImages(true);
    for (int i = 0; i < count; ++i) {
        AnimLetter& letter = letters[static_cast<size_t>(i)];
        if (letter.phase == kLetterIdle || letter.phase == kLetterGone || !letter.glyphImage)
            continue;
        g->SetColor(letter.colour);
        // The offsets were measured from the glyph's left and top edge, so half the source size is
        // added to reach its middle.
        g->DrawImageWithTransform(letter.glyphImage, letter.transform, letter.source,
                                  static_cast<float>(letter.source.width) * 0.5f + letter.centreX,
                                  static_cast<float>(letter.source.height) * 0.5f + letter.centreY);
    }
    g->SetTintImages(false);
}

}  // namespace Lumo
