#pragma once
// A plain player of the stage, through its mouse input only: no developer words, no
// help from inside the stage beyond what the screen shows. Each time the gun is ready
// it looks for the birds where the gun's colour makes a run of three (the tutorial
// hint's search, walked over every chain) or stands in the middle of a run of three
// already there, keeps those that a shot fired straight from some gun position would
// meet first, and fires at the best: one that bursts at once before one that waits for
// a gap to close, the one nearest the door before the rest.
// It swaps first when the other gun bird has a better target. With no such target it
// makes a pair of the gun's colour, else fires past every bird to change colours.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "game/core/GameSettings.h"
#include "game/stage/Game.h"
#include "game/stage/Gun.h"

namespace LumoTest {

class PlainPlayer {
public:
    explicit PlainPlayer(Lumo::CGame& game) : game(game) {}

    // One decision before a tick; true when it clicked (fired or swapped).
    bool Act()
    {
        Lumo::CGun& gun = game.gun;
        if (!gun.active || gun.firing || game.startDelay.second > 0 || !game.Playing() || game.paused)
            return false;
        // Having found nothing to do, it looks again a little later, as a player would.
        if (resting > 0) {
            --resting;
            return false;
        }
        const std::map<const Lumo::CBird*, int> reach = Reachable();
        const Choice current = Best(gun.current, reach);
        const Choice next = Best(gun.next, reach);
        if (next.Beats(current)) {
            game.OnMouseDown(gun.appliedX, 500, -1);
            ++swaps;
            return true;
        }
        int x = current.x;
        if (current.rank < 0) {
            // Nothing worth hitting: a shot past every bird brings the next colour.
            x = ClearShot(reach);
            if (x < 0) {
                resting = 5;
                return false;
            }
        }
        game.OnMouseMove(x, 500);
        game.OnMouseDown(x, 500, 1);
        ++shots;
        return true;
    }

    int shots = 0;
    int swaps = 0;

private:
    struct Choice {
        int rank = -1;  // 3 a burst at once, 2 a run waiting for a gap, 1 a pair, 0 any bird
        float urgency = 0.0f;
        int x = -1;
        bool Beats(const Choice& other) const
        {
            return rank > other.rank || (rank == other.rank && rank >= 2 && urgency > other.urgency + 0.05f);
        }
    };

    static constexpr int kLeftmost = 50, kRightmost = 750, kStep = 6;
    static constexpr float kHitReach = 1024.0f;

    // Where a bird in the chain will be `ticks` from now at its present speed.
    bool Predict(const Lumo::CBird& b, float ticks, float& x, float& y) const
    {
        const Lumo::LevelPath& path = game.Path(b.path);
        const float d = b.distance + b.speed * ticks;
        if (path.points.size() < 2 || d < 0.0f || d >= path.length)
            return false;
        const size_t i = std::min(path.points.size() - 2, static_cast<size_t>(d / 8.0f));
        const float f = d / 8.0f - static_cast<float>(i);
        x = path.points[i].x + (path.points[i + 1].x - path.points[i].x) * f;
        y = path.points[i].y + (path.points[i + 1].y - path.points[i].y) * f;
        return true;
    }

    static bool Hittable(const Lumo::CBird& b)
    {
        return b.state == Lumo::kBirdOnPath && b.colour != Lumo::kLeaderColour && !b.inShade;
    }

    // For every gun position, the bird a shot fired now would meet first; per bird the
    // position that meets it nearest its middle. A position that meets nothing maps
    // from null.
    std::map<const Lumo::CBird*, int> Reachable() const
    {
        const Lumo::CGun& gun = game.gun;
        const float launch = 1.0f + static_cast<float>(Lumo::CGun::kShotFrame * std::max(1, gun.firePeriod));
        // Birds that a shot may meet, with their places by flight tick, computed once
        // for all gun positions.
        constexpr int kMostFlight = 160;
        std::vector<const Lumo::CBird*> birds;
        std::vector<float> places;  // x, y of bird i at flight tick t: [(i * kMostFlight + t) * 2]
        for (int p = 0; p < game.PathCount(); ++p)
            for (const Lumo::CBird* b = game.chains[static_cast<size_t>(p)].tail; b; b = b->next)
                if (Hittable(*b) && b->y > -100.0f && b->y < 700.0f) {
                    birds.push_back(b);
                    for (int t = 0; t < kMostFlight; ++t) {
                        float px = -1000.0f, py = -1000.0f;
                        Predict(*b, launch + static_cast<float>(t), px, py);
                        places.push_back(px);
                        places.push_back(py);
                    }
                }
        std::map<const Lumo::CBird*, int> reach;
        std::map<const Lumo::CBird*, float> centred;
        for (int x = kLeftmost; x <= kRightmost; x += kStep) {
            const Lumo::GunRailEntry& entry = gun.rail[static_cast<size_t>(std::clamp(x / 8, 0, 100))];
            const float k = Lumo::gGameSettings.vel_fly_koof;
            const float vx = entry.dx * k, vy = -entry.dy * k;
            if (vy >= 0.0f)
                continue;
            float sx = static_cast<float>(x);
            float sy = entry.y - 2.0f * entry.dy - 4.0f * Lumo::CGun::kRise;
            const Lumo::CBird* hit = nullptr;
            float miss = 0.0f;
            for (int t = 0; t < kMostFlight && sy > -42.0f && !hit; ++t, sx += vx, sy += vy)
                for (size_t i = 0; i < birds.size(); ++i) {
                    const float* place = &places[(i * kMostFlight + static_cast<size_t>(t)) * 2];
                    const float dx = std::trunc(sx - place[0]);
                    if (dx > 32.0f || dx < -32.0f)
                        continue;
                    const float dy = std::trunc(sy - place[1]);
                    if (dx * dx + dy * dy <= kHitReach) {
                        hit = birds[i];
                        miss = std::fabs(dx);
                        break;
                    }
                }
            auto known = centred.find(hit);
            if (known == centred.end() || miss < known->second) {
                centred[hit] = miss;
                reach[hit] = x;
            }
        }
        return reach;
    }

    // Birds of the colour on both sides of `b` that it would join in a run: attached
    // neighbours only, a leader ending it.
    static int RunThrough(const Lumo::CBird& b, int colour)
    {
        int n = 1;
        for (const Lumo::CBird* r = &b; r->next && r->next->attached && r->next->colour == colour; r = r->next)
            ++n;
        for (const Lumo::CBird* r = &b; r->attached && r->prev && r->prev->colour == colour; r = r->prev)
            ++n;
        return n;
    }

    float Urgency(const Lumo::CBird& b) const
    {
        const float length = game.Path(b.path).length;
        return length > 0.0f ? b.distance / length : 0.0f;
    }

    // The best reachable target for a gun bird.
    Choice Best(const Lumo::CBird& gunBird, const std::map<const Lumo::CBird*, int>& reach) const
    {
        Choice best;
        auto consider = [&](const Lumo::CBird& t, int rank) {
            auto at = reach.find(&t);
            if (at == reach.end())
                return;
            Choice c{rank, Urgency(t), at->second};
            if (best.rank < 0 || rank > best.rank || (rank == best.rank && c.urgency > best.urgency))
                best = c;
        };
        const int colour = gunBird.colour;
        if (gunBird.kind != Lumo::kKindOrdinary || colour < 0 || colour > 7) {
            // A bonus shot does its work wherever it lands: nearest the door.
            for (const auto& [bird, x] : reach)
                if (bird)
                    consider(*bird, 0);
            return best;
        }
        for (int p = 0; p < game.PathCount(); ++p)
            for (Lumo::CBird* t = Lumo::FindRunTarget(game.chains[static_cast<size_t>(p)].head, colour); t;
                 t = Lumo::FindRunTarget(t->prev, colour))
                if (Hittable(*t))
                    consider(*t, RunThrough(*t, colour) >= 3 ? 3 : 2);
        // A run of three or more that is already there bursts when a shot of its colour
        // takes the place of its middle bird (at an end the shot would go to the
        // neighbour of the other colour).
        for (const auto& [bird, x] : reach)
            if (bird && bird->colour == colour && bird->attached && bird->prev && bird->prev->colour == colour &&
                bird->next && bird->next->attached && bird->next->colour == colour)
                consider(*bird, 3);
        if (best.rank >= 0)
            return best;
        for (const auto& [bird, x] : reach)
            if (bird && bird->colour != colour && RunThrough(*bird, colour) >= 2)
                consider(*bird, 1);
        return best;
    }

    // A gun position whose shot meets no bird, nearest the gun; -1 when every one does.
    int ClearShot(const std::map<const Lumo::CBird*, int>& reach) const
    {
        auto none = reach.find(nullptr);
        if (none != reach.end())
            return none->second;
        for (const auto& [bird, x] : reach)
            if (bird && bird->colour == game.gun.current.colour)
                return x;
        return reach.empty() ? -1 : reach.begin()->second;
    }

    Lumo::CGame& game;
    int resting = 0;
};

}  // namespace LumoTest
