// Saved games: the snapshot written field by field in the stored layout (pointer slots
// and padding as zero, so two saves without a tick between are the same bytes), read
// back into temporaries, checked whole, and only then laid over the stage.
#include "game/stage/SavedGame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Debug.h"
#include "core/Paths.h"
#include "game/core/GameFiles.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"

namespace Lumo {

// A saved game travels through one intermediate record: the stage is copied into it and written
// out, or bytes are read into it, checked and copied to the stage. The same field templates serve
// the writer and the reader, so the layout is stated once and both directions stay in step.
// Restoring needs a stage already set up for the same level, because path count, chain storage,
// gun rail and end delays come from there. A refused snapshot leaves that stage unchanged. The
// file functions add the container magic, the path rules and the profile's note of where the save
// lies.
bool gContinueSavedGame = false;

void ContinueSavedGameAtNextStart() { gContinueSavedGame = true; }

namespace {

// Ordinary colours in a snapshot run from 0 to 6; the leader's colour is allowed separately.
constexpr int kSavedColours = 7;
constexpr int kSavedCountdowns = 8;
constexpr int kWalkFrames = 40;
// Bounds both a bird's pose frame and the gun's fire frame.
constexpr int kPoseFrames = 64;

// Appends the fields in the stored layout.
class SnapshotWriter {
public:
    explicit SnapshotWriter(std::vector<uint8_t>& out) : out(out) {}
    // The writer does not change the value. It takes a plain reference so that its calls have the
    // same form as the reader's and one template can drive either.
    void Byte(uint8_t& v) { out.push_back(v); }
    void Int(int& v)
    {
        const auto u = static_cast<uint32_t>(v);
        // Shifting puts the low byte first on any machine: 0x01020304 is stored as 04 03 02 01.
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
    void Float(float& v)
    {
        // The exact bit pattern is stored, so a float comes back unchanged. That includes
        // infinities and NaN, which is why the checks below test for finite values.
        int bits = std::bit_cast<int>(v);
        Int(bits);
    }
    void Pad(size_t n) { out.insert(out.end(), n, 0); }

private:
    // Held by reference, so the vector must outlive the writer.
    std::vector<uint8_t>& out;
};

// Reads the fields back; running past the end reads zeros and marks the snapshot
// short.
class SnapshotReader {
public:
    SnapshotReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    void Byte(uint8_t& v)
    {
        v = Has(1) ? data[at] : 0;
        Advance(1);
    }
    void Int(int& v)
    {
        uint32_t u = 0;
        // An int is read whole or not at all: with three bytes left the value is 0, and the
        // position still moves on by four.
        if (Has(4))
            for (int b = 0; b < 4; ++b)
                u |= static_cast<uint32_t>(data[at + static_cast<size_t>(b)]) << (8 * b);
        Advance(4);
        v = static_cast<int>(u);
    }
    void Float(float& v)
    {
        int bits = 0;
        Int(bits);
        v = std::bit_cast<float>(bits);
    }
    // The skipped bytes are not looked at, so whatever stands in a padding or pointer slot has no
    // effect.
    void Pad(size_t n) { Advance(n); }
    size_t Position() const { return at; }
    bool Short() const { return shortRead; }

private:
    // The position can lie past the end after a short read. It is compared first because size - at
    // would otherwise wrap round to a huge unsigned number.
    bool Has(size_t n) const { return at <= size && size - at >= n; }
    void Advance(size_t n)
    {
        // The mark is never taken back, so a caller can read a whole group of fields and test
        // Short once afterwards.
        if (!Has(n))
            shortRead = true;
        at += n;
    }
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool shortRead = false;
};

// The order and the padding are the file format. A field added, moved or resized here changes the
// record size, which must still agree with kSavedBirdSize, and makes older snapshots unreadable.
// The offsets can be checked against the numbered reserved fields: reserved89, reserved176 and
// reserved180 fall at bytes 89, 176 and 180 of the record.
template <class Io>
void BirdFields(Io& io, CBird& b)
{
    io.Float(b.x);
    io.Float(b.y);
    io.Float(b.slideX);
    io.Float(b.slideY);
    io.Int(b.colour);
    io.Float(b.vx);
    io.Float(b.vy);
    io.Float(b.walkAngle);
    io.Float(b.pathAngle);
    io.Float(b.drawnAngle);
    io.Byte(b.turned);
    // Padding after single bytes brings the next four-byte field to a multiple of four within the
    // record: turned is at 40 and scaleX at 44.
    io.Pad(3);
    io.Float(b.scaleX);
    io.Float(b.scaleY);
    io.Byte(b.scaleMode);
    io.Byte(b.scaleOnce);
    io.Pad(2);
    io.Float(b.targetScaleX);
    io.Float(b.targetScaleY);
    io.Float(b.speed);
    io.Float(b.targetSpeed);
    io.Float(b.distance);
    io.Pad(8);  // next, prev: pointers of the writing process
    io.Byte(b.coupled);
    io.Byte(b.attached);
    io.Byte(b.driver);
    io.Byte(b.leader);
    io.Byte(b.sliding);
    io.Byte(b.reserved89);
    io.Byte(b.fuse);
    io.Byte(b.aimed);
    io.Int(b.state);
    io.Int(b.kind);
    io.Int(b.charges);
    io.Byte(b.carriesBonus);
    io.Byte(b.settleState);
    io.Pad(2);
    io.Int(b.settlePeriod);
    io.Int(b.settleDelay);
    io.Int(b.path);
    io.Int(b.alpha);
    io.Byte(b.inShade);
    io.Pad(3);
    io.Int(b.shadeIndex);
    io.Int(b.tintRed);
    io.Int(b.tintGreen);
    io.Int(b.tintBlue);
    io.Int(b.pose);
    io.Int(b.poseAfterSit);
    io.Byte(b.facingForward);
    io.Pad(3);
    io.Int(b.walkFrame);
    io.Int(b.frameOffset);
    io.Int(b.poseFrame);
    io.Byte(b.mirrored);
    io.Pad(3);
    io.Int(b.idleTicks);
    io.Int(b.reserved176);
    io.Byte(b.reserved180);
    io.Byte(b.reserved181);
    io.Pad(2);
    for (int& c : b.reservedColour)
        io.Int(c);
    io.Pad(16);  // the four emitters
    io.Int(b.pendingColour);
    io.Int(b.recolourDelay);
    io.Int(b.recolourTicks);
    io.Pad(16);  // the four tweens
    io.Float(b.offsetX);
    io.Float(b.offsetY);
}

// The gun's stored fields (the gun itself cannot be copied).
struct SavedGun {
    // The gun's rail and fireRows are not carried here, so after a restore the gun keeps those of
    // the level already loaded.
    uint8_t firing = 0, fireDone = 0;
    CBird current, next;
    float x = 0.0f, y = 0.0f;
    uint8_t active = 0;
    int railIndex = 0, targetX = 0, appliedX = 0, fireFrame = 0, baseFrame = 0, firePeriod = 1, reserved = 0;
};

template <class Io>
void GunFields(Io& io, SavedGun& g)
{
    io.Byte(g.firing);
    io.Byte(g.fireDone);
    io.Pad(2);
    BirdFields(io, g.current);
    BirdFields(io, g.next);
    io.Float(g.x);
    io.Float(g.y);
    io.Byte(g.active);
    io.Pad(3);
    io.Pad(4);  // the rail: a pointer of the writing process
    io.Int(g.railIndex);
    io.Int(g.targetX);
    io.Int(g.appliedX);
    io.Int(g.fireFrame);
    io.Int(g.baseFrame);
    io.Int(g.firePeriod);
    io.Int(g.reserved);
}

// Everything a snapshot holds, in its order.
struct SavedState {
    // In order: header size, level, chapter, size of the fixed part, then the byte lengths of the
    // two chains.
    std::array<int, 6> header{};
    uint8_t started = 0, helper3Mode = 0;
    IntPair startDelay, winDelay, defeatDelay;
    uint8_t victoryState = 0, defeatState = 0;
    std::array<CBird, kPlayedPathCount> walkers;
    int chainCount = 0, comboCount = 0, birdsRemoved = 0;
    std::array<IntPair, kSavedCountdowns> countdowns{};
    int shakeX = 0, shakeY = 0;
    int brothersKillsLeft = 0;
    float levelPoints = 0.0f;
    uint8_t progressFull = 0;
    float shownProgress = 0.0f, progress = 0.0f, progressWidth = 0.0f;
    std::array<int, 4> pendingShots{};
    std::array<int, kLevelStatCount> stats{};
    std::array<CBird, CGame::kShotSlots> shots;
    SavedGun gun;
    std::array<uint8_t, 8> coloursUsed{};
    std::array<int, 8> colourCounts{};
    // Each chain runs from tail to head, and its length varies, so the chains come last, after the
    // fixed part.
    std::array<std::vector<CBird>, kPlayedPathCount> chains;
};

// Covers everything between the header and the chains. Its total size must agree with
// kSaveFixedSize and kSaveChainsOffset, or RestoreState refuses the snapshot.
template <class Io>
void FixedFields(Io& io, SavedState& s)
{
    // No padding follows these two bytes, so the ints after them start at byte 26 of the snapshot.
    // That does no harm, because values are put together byte by byte.
    io.Byte(s.started);
    io.Byte(s.helper3Mode);
    for (IntPair* pair : {&s.startDelay, &s.winDelay, &s.defeatDelay}) {
        io.Int(pair->first);
        io.Int(pair->second);
    }
    io.Byte(s.victoryState);
    io.Byte(s.defeatState);
    for (CBird& walker : s.walkers)
        BirdFields(io, walker);
    io.Int(s.chainCount);
    io.Int(s.comboCount);
    io.Int(s.birdsRemoved);
    for (IntPair& pair : s.countdowns) {
        io.Int(pair.first);
        io.Int(pair.second);
    }
    io.Int(s.shakeX);
    io.Int(s.shakeY);
    io.Int(s.brothersKillsLeft);
    io.Float(s.levelPoints);
    io.Byte(s.progressFull);
    io.Float(s.shownProgress);
    io.Float(s.progress);
    io.Float(s.progressWidth);
    for (int& v : s.pendingShots)
        io.Int(v);
    for (int& v : s.stats)
        io.Int(v);
    for (CBird& shot : s.shots)
        BirdFields(io, shot);
    GunFields(io, s.gun);
    for (uint8_t& v : s.coloursUsed)
        io.Byte(v);
    for (int& v : s.colourCounts)
        io.Int(v);
}

// The order of this list is part of the format. It hands out pointers so that saving and restoring
// go through the same list and cannot disagree about which countdown is which.
std::array<IntPair*, kSavedCountdowns> Countdowns(CGame& game)
{
    return {&game.pauseBonus, &game.slowBonus,   &game.backBonus,     &game.daggers,
            &game.guide,      &game.brothersRun, &game.brothersShake, &game.brothersKill};
}

// Without a profile this is 0 both when a snapshot is written and when it is checked.
int ProfileValue(ProgressKind kind) { return gProfiles.current ? ProfileProgress(*gProfiles.current, kind) : 0; }

bool Finite(float v) { return std::isfinite(v); }

// Walkers and chain birds may have the leader's colour; shots and the gun's two birds may not.
bool ColourOk(int colour, bool leaderAllowed)
{
    return (colour >= 0 && colour < kSavedColours) || (leaderAllowed && colour == kLeaderColour);
}

// Why a stored record cannot be taken on a level of `paths` paths, or null.
const char* BirdRefusal(const CBird& b, bool leaderAllowed, int paths)
{
    // NaN compares false with any bound, so a range test could let it through. It has to be asked
    // for directly.
    for (float v : {b.x, b.y, b.slideX, b.slideY, b.vx, b.vy, b.walkAngle, b.pathAngle, b.drawnAngle, b.scaleX,
                    b.scaleY, b.targetScaleX, b.targetScaleY, b.speed, b.targetSpeed, b.distance, b.offsetX, b.offsetY})
        if (!Finite(v))
            return "a bird holds a number that is not finite";
    if (!ColourOk(b.colour, leaderAllowed))
        return "a bird's colour is out of range";
    if (b.kind < kKindBomb || b.kind > kKindOrdinary)
        return "a bird's kind is out of range";
    if (b.state != kBirdFree && b.state != kBirdInGun && b.state != kBirdOnPath && b.state != kBirdFlying)
        return "a bird's state is out of range";
    // A path of -1 is accepted in any record here; chain birds are held to their own path later,
    // in StateRefusal.
    if (b.path < -1 || b.path >= paths)
        return "a bird's path is out of range";
    if (b.pose < kPoseWalk || b.pose > kPoseStandUp || b.poseAfterSit < kPoseWalk || b.poseAfterSit > kPoseStandUp)
        return "a bird's pose is out of range";
    if (b.walkFrame < 0 || b.walkFrame >= kWalkFrames || b.poseFrame < -1 || b.poseFrame >= kPoseFrames)
        return "a bird's frame is out of range";
    // scaleMode is an unsigned byte that may be 0, 1 or 255, the last being -1 stored in a byte.
    if (b.settleState > 3 || (b.scaleMode > 1 && b.scaleMode != 255))
        return "a bird's settle or scale state is out of range";
    if (b.fuse > CGame::kFuseTicks)
        return "a bird's fuse is out of range";
    return nullptr;
}

// Why the snapshot cannot be laid over this stage, or null.
const char* StateRefusal(const SavedState& s, int paths)
{
    // Sizes are compared first, because with another layout none of the later fields would mean
    // what they are read as.
    if (s.header[0] != kSaveHeaderSize || s.header[3] != kSaveFixedSize)
        return "the header or fixed size is not the saved game's";
    // The chains are laid over the paths of the loaded level, so a snapshot from another level is
    // refused even if its numbers would fit.
    if (s.header[1] != ProfileValue(kProgressLevel) || s.header[2] != ProfileValue(kProgressChapter))
        return "the chapter or level is not the profile's";
    for (const CBird& walker : s.walkers)
        if (const char* why = BirdRefusal(walker, true, paths))
            return why;
    for (const CBird& shot : s.shots)
        if (const char* why = BirdRefusal(shot, false, paths))
            return why;
    for (const CBird* bird : {&s.gun.current, &s.gun.next})
        if (const char* why = BirdRefusal(*bird, false, paths))
            return why;
    const SavedGun& g = s.gun;
    if (!Finite(g.x) || !Finite(g.y))
        return "the gun's place is not finite";
    // CGun::Entry indexes the rail with this number unchecked, so it has to be in range before it
    // reaches the gun.
    if (g.railIndex < 0 || g.railIndex >= kGunRailEntries)
        return "the gun's rail index is out of range";
    // The period must be at least 1, because the firing sequence advances on ticks that are
    // multiples of it.
    if (g.firePeriod < 1 || g.fireFrame < 0 || g.fireFrame >= kPoseFrames || g.baseFrame < 0 || g.baseFrame > 17)
        return "the gun's fire period or frames are out of range";
    for (float v : {s.levelPoints, s.shownProgress, s.progress, s.progressWidth})
        if (!Finite(v))
            return "the progress holds a number that is not finite";
    // The width is turned into an int on restore, and converting a float that does not fit an int
    // is undefined. This limit keeps it well inside.
    if (std::fabs(s.progressWidth) > 1.0e6f)
        return "the progress bar width is out of range";
    if (s.victoryState > 3 || s.defeatState > 2)
        return "the victory or defeat state is out of range";
    for (int p = 0; p < kPlayedPathCount; ++p) {
        const std::vector<CBird>& chain = s.chains[static_cast<size_t>(p)];
        if (chain.empty())
            continue;
        // The first record is the tail, which has no bird behind it to be attached or coupled to.
        if (chain.front().attached || chain.front().coupled)
            return "a chain's tail is attached or coupled";
        for (const CBird& b : chain) {
            if (const char* why = BirdRefusal(b, true, paths))
                return why;
            // A chain is stored by path, so each record must name the path whose list it stands
            // in. A bird in flight or in the gun cannot be part of a chain.
            if (b.state != kBirdOnPath || b.path != p)
                return "a chain bird is not on its path";
        }
    }
    return nullptr;
}

// Why the stage could not go on from the snapshot's end state, or null. A head that
// reached the end waits for its falling leader, which is not saved; a level already won
// waits for nothing; no level is won and lost at once; and an end delay must run out
// within the time this stage gives it (the periods of `stage`, set by the level start).
const char* EndStateRefusal(const SavedState& s, const CGame& stage)
{
    if (s.defeatState == 1)
        return "a head at the path end waits for a falling leader that is not saved";
    if (s.victoryState == 3)
        return "the level is already won";
    if (s.victoryState != 0 && s.defeatState != 0)
        return "the level is both won and lost";
    for (const IntPair& delay : {s.startDelay, s.winDelay, s.defeatDelay})
        if (delay.first < 0 || delay.second < 0 || delay.second > delay.first)
            return "a start or end delay cannot run out";
    // Compares with the delays the stage was given at level start, so this check must run before
    // RestoreState overwrites them.
    if ((s.victoryState != 0 || s.defeatState != 0) &&
        (s.winDelay.first > stage.winDelay.first || s.defeatDelay.first > stage.defeatDelay.first))
        return "an end delay is longer than the level gives";
    return nullptr;
}

// A record coming back: the looks in progress belong to the writing process.
void ClearLooks(CBird& b)
{
    b.DetachEffects();
    // -1 stands for no colour waiting, since 0 is a real colour.
    b.pendingColour = -1;
    b.recolourDelay = b.recolourTicks = 0;
    b.offsetX = b.offsetY = 0.0f;
    // Links are dropped here, so a chain's neighbours have to be joined after this call, not
    // before it.
    b.next = b.prev = nullptr;
}

bool IsPlainNameByte(unsigned char c)
{
    // Spelled out as ASCII ranges so that the locale cannot change which letters pass, and with
    // them the file name.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::vector<uint8_t> CGame::SerializeState() const
{
    // Countdowns needs a stage it could change; the pointers it returns are only read from here.
    CGame& self = const_cast<CGame&>(*this);
    SavedState s;
    std::array<int, kPlayedPathCount> counts{};
    // Following next from the tail leads to the head, and RestoreState counts on that order when
    // it links the records again.
    for (int p = 0; p < kPlayedPathCount; ++p)
        for (const CBird* b = chains[static_cast<size_t>(p)].tail; b; b = b->next)
            s.chains[static_cast<size_t>(p)].push_back(*b);
    // The header holds byte lengths, not bird counts: three birds are stored as 3 *
    // kSavedBirdSize.
    for (int p = 0; p < kPlayedPathCount; ++p)
        counts[static_cast<size_t>(p)] = kSavedBirdSize * static_cast<int>(s.chains[static_cast<size_t>(p)].size());
    s.header = {
        kSaveHeaderSize, ProfileValue(kProgressLevel), ProfileValue(kProgressChapter), kSaveFixedSize, counts[0],
        counts[1]};
    s.started = started;
    s.helper3Mode = helper3Mode;
    s.startDelay = startDelay;
    s.winDelay = winDelay;
    s.defeatDelay = defeatDelay;
    s.victoryState = victoryState;
    s.defeatState = defeatState;
    s.walkers = walkers;
    s.chainCount = chainCount;
    s.comboCount = comboCount;
    s.birdsRemoved = birdsRemoved;
    const auto countdowns = Countdowns(self);
    for (size_t i = 0; i < countdowns.size(); ++i)
        s.countdowns[i] = *countdowns[i];
    s.shakeX = shakeX;
    s.shakeY = shakeY;
    s.brothersKillsLeft = brothersKillsLeft;
    s.levelPoints = levelPoints;
    s.progressFull = progressFull;
    s.shownProgress = shownProgress;
    s.progress = progress;
    // Stored as a float and turned back into an int on restore. Whole numbers up to 2^24 survive
    // this exactly.
    s.progressWidth = static_cast<float>(progressWidth);
    s.pendingShots = pendingShots;
    std::copy(std::begin(LevelStats), std::end(LevelStats), s.stats.begin());
    s.shots = shots;
    s.gun =
        SavedGun{gun.firing,    gun.fireDone, gun.current,  gun.next,      gun.x,         gun.y,          gun.active,
                 gun.railIndex, gun.targetX,  gun.appliedX, gun.fireFrame, gun.baseFrame, gun.firePeriod, gun.reserved};
    s.coloursUsed = coloursUsed;
    s.colourCounts = colourCounts;

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(kSaveChainsOffset + counts[0] + counts[1]));
    SnapshotWriter out(bytes);
    // Header, fixed part, first chain, second chain: RestoreState reads in this same order and
    // finds the chains by their lengths in the header.
    for (int& v : s.header)
        out.Int(v);
    FixedFields(out, s);
    for (std::vector<CBird>& chain : s.chains)
        for (CBird& b : chain)
            BirdFields(out, b);
    return bytes;
}

bool CGame::RestoreState(const uint8_t* data, size_t size)
{
    auto refuse = [](const char* why) {
        DebugPrintf("saved game refused: %s\n", why);
        return false;
    };
    // The fixed part must be there in full before anything is read, as the chain lengths stand in
    // its header.
    if (data == nullptr || size < static_cast<size_t>(kSaveChainsOffset))
        return refuse("it is shorter than its fixed part");
    SavedState s;
    SnapshotReader in(data, size);
    for (int& v : s.header)
        in.Int(v);
    FixedFields(in, s);
    // The position is tested as well as the length, so a change to FixedFields that no longer
    // matches kSaveChainsOffset shows up here and does not shift the chains.
    if (in.Short() || in.Position() != static_cast<size_t>(kSaveChainsOffset))
        return refuse("its fixed part is short");
    for (int p = 0; p < kPlayedPathCount; ++p) {
        const int count = s.header[static_cast<size_t>(4 + p)];
        // A path the level does not have gets no records, so its byte count must be 0.
        const size_t records = p < pathCount ? chains[static_cast<size_t>(p)].store.size() : 0;
        // A negative count is ruled out first, before the cast could turn it into a huge number.
        // The rest must be whole records that fit the slots of the path's store.
        if (count < 0 || count % kSavedBirdSize != 0 || static_cast<size_t>(count / kSavedBirdSize) > records)
            return refuse("a chain's byte count does not fit its path");
    }
    const size_t expected =
        static_cast<size_t>(kSaveChainsOffset) + static_cast<size_t>(s.header[4]) + static_cast<size_t>(s.header[5]);
    // The length must match exactly, so extra bytes at the end are refused as well as a cut-off
    // chain.
    if (size != expected)
        return refuse("its length is not what its header announces");
    for (int p = 0; p < kPlayedPathCount; ++p) {
        std::vector<CBird>& chain = s.chains[static_cast<size_t>(p)];
        // The counts were limited above, so the vector cannot grow past the store it will be
        // copied into.
        chain.resize(static_cast<size_t>(s.header[static_cast<size_t>(4 + p)] / kSavedBirdSize));
        for (CBird& b : chain)
            BirdFields(in, b);
    }
    if (in.Short())
        return refuse("its chains are short");
    if (const char* why = StateRefusal(s, pathCount))
        return refuse(why);
    if (const char* why = EndStateRefusal(s, *this))
        return refuse(why);

    // From here on nothing can refuse. All checks come before this line, so a failed restore
    // leaves the running stage as it was.
    started = s.started;
    helper3Mode = s.helper3Mode;
    startDelay = s.startDelay;
    winDelay = s.winDelay;
    defeatDelay = s.defeatDelay;
    victoryState = s.victoryState;
    defeatState = s.defeatState;
    walkers = s.walkers;
    chainCount = s.chainCount;
    comboCount = s.comboCount;
    birdsRemoved = s.birdsRemoved;
    const auto countdowns = Countdowns(*this);
    for (size_t i = 0; i < countdowns.size(); ++i)
        *countdowns[i] = s.countdowns[i];
    shakeX = s.shakeX;
    shakeY = s.shakeY;
    brothersKillsLeft = s.brothersKillsLeft;
    levelPoints = s.levelPoints;
    progressFull = s.progressFull;
    shownProgress = s.shownProgress;
    progress = s.progress;
    progressWidth = static_cast<int>(s.progressWidth);
    pendingShots = s.pendingShots;
    // The level statistics are a global array, not part of the stage object, so they are copied
    // separately.
    std::copy(s.stats.begin(), s.stats.end(), std::begin(LevelStats));
    shots = s.shots;
    // Effects that belong to the writing process are gone; none are attached to these.
    for (CBird& b : walkers)
        ClearLooks(b);
    for (CBird& b : shots)
        ClearLooks(b);
    gun.firing = s.gun.firing;
    gun.fireDone = s.gun.fireDone;
    gun.current = s.gun.current;
    gun.next = s.gun.next;
    gun.x = s.gun.x;
    gun.y = s.gun.y;
    gun.active = s.gun.active;
    gun.railIndex = s.gun.railIndex;
    gun.targetX = s.gun.targetX;
    gun.appliedX = s.gun.appliedX;
    gun.fireFrame = s.gun.fireFrame;
    gun.baseFrame = s.gun.baseFrame;
    gun.firePeriod = s.gun.firePeriod;
    gun.reserved = s.gun.reserved;
    for (CBird* b : {&gun.current, &gun.next}) {
        ClearLooks(*b);
        // Effects are not stored, so those that go with a bird's kind are attached again. This
        // comes after ClearLooks, which would detach them.
        b->AttachKindEffects();
    }
    coloursUsed = s.coloursUsed;
    colourCounts = s.colourCounts;

    // Both point at birds of the old board, whose slots are about to be overwritten. The aimed
    // bird is found again from the flags below; the hint target stays null.
    aimedBird = nullptr;
    hintTarget = nullptr;
    for (int p = 0; p < kPlayedPathCount; ++p) {
        BirdChain& chain = chains[static_cast<size_t>(p)];
        const std::vector<CBird>& stored = s.chains[static_cast<size_t>(p)];
        const size_t n = stored.size();
        chain.head = chain.tail = nullptr;
        chain.freeList.clear();
        // Each slot of the store is either filled or freed. With five slots and three stored
        // birds, slots 0 to 2 become the chain from tail to head, and slots 3 and 4 go to the free
        // list.
        for (size_t i = 0; i < chain.store.size(); ++i) {
            CBird& b = chain.store[i];
            if (i < n) {
                b = stored[i];
                ClearLooks(b);
                b.AttachKindEffects();
                if (b.carriesBonus)
                    b.AttachEffects();
                if (i > 0) {
                    // A slot is joined to the one before it once both are cleared. The pointers
                    // stay good because the store is not resized here.
                    b.prev = &chain.store[i - 1];
                    chain.store[i - 1].next = &b;
                }
                // The first bird with the flag wins, going from the tail of the first path to the
                // head of the last.
                if (b.aimed && !aimedBird)
                    aimedBird = &b;
            } else {
                ClearLooks(b);
                b.state = kBirdFree;
                chain.freeList.push_back(&b);
            }
        }
        // An empty chain keeps the null head and tail set above.
        if (n > 0) {
            chain.tail = &chain.store[0];
            chain.head = &chain.store[n - 1];
        }
    }
    Invalidate();
    return true;
}

bool CGame::SaveGame(const std::string& path)
{
    // The length must stay below the limit so that the profile's savePath field keeps a
    // terminating zero behind the copied text.
    if (path.empty() || path.size() >= static_cast<size_t>(kProfileSavePathSize) || !SavedGamePathSafe(path)) {
        DebugPrintf("save refused: the path \"%s\" is no save path\n", path.c_str());
        return false;
    }
    MakeDirectoryPath(GetDataFolder() + "save");
    const FileBuffer buffer{GetDataFolder() + path, SerializeState()};
    if (!WriteWholeFile(buffer, WholeFileWrite::WithMagic)) {
        DebugPrintf("save failed: %s could not be written\n", buffer.name.c_str());
        return false;
    }
    // The profile is changed only after the file was written, so a failed save leaves it naming
    // the previous one.
    if (ProfileRecord* profile = gProfiles.current) {
        // Clearing the whole field first removes the rest of a longer old path and supplies the
        // terminating zero.
        std::memset(profile->savePath, 0, sizeof profile->savePath);
        std::memcpy(profile->savePath, path.data(), path.size());
        // Profiles without a file name are not written. A failed write is logged, but the save
        // still counts as done, because the game file itself exists.
        if (!gProfiles.fileName.empty() && !SaveProfiles())
            DebugPrintf("save: the profiles could not be written after %s\n", path.c_str());
    }
    return true;
}

bool CGame::LoadSavedGame(const std::string& path)
{
    if (!SavedGamePathSafe(path))
        return false;
    FileBuffer buffer{GetDataFolder() + path, {}};
    if (!ReadWholeFile(buffer, true))
        return false;
    // The data read still begins with the container magic, so the snapshot starts that many bytes
    // in.
    const size_t magic = sizeof kContainerMagic;
    return RestoreState(buffer.data.data() + magic, buffer.data.size() - magic);
}

// Reads the whole file but looks at the first three header values alone. A match says that the
// save belongs to the profile's level, not that RestoreState will accept the rest.
bool CGame::SavedGameMatches(const std::string& path)
{
    if (!SavedGamePathSafe(path))
        return false;
    FileBuffer buffer{GetDataFolder() + path, {}};
    if (!ReadWholeFile(buffer, true))
        return false;
    const size_t magic = sizeof kContainerMagic;
    SnapshotReader in(buffer.data.data() + magic, buffer.data.size() - magic);
    int header[3] = {};
    for (int& v : header)
        in.Int(v);
    // A file that is too short yields zeros, and zeros would match the first level of the first
    // chapter, so the short mark is tested too.
    return !in.Short() && header[0] == kSaveHeaderSize && header[1] == ProfileValue(kProgressLevel) &&
           header[2] == ProfileValue(kProgressChapter);
}

std::string SavedGamePath(const ProfileRecord& profile)
{
    std::string path = "save/";
    // Bounded by the array, as a name that fills it may have no terminating zero.
    const size_t nameLength = strnlen(profile.name, sizeof profile.name);
    for (size_t i = 0; i < nameLength; ++i) {
        const auto c = static_cast<unsigned char>(profile.name[i]);
        if (IsPlainNameByte(c)) {
            path += static_cast<char>(c);
        } else {
            char escaped[4];
            // Each other byte becomes a percent sign and two hex digits, three characters and a
            // zero in all. The underscore is escaped too, so different names cannot give the same
            // path. The name "Al 7" in chapter 2, level 4 gives "save/Al%207_2_4.sav".
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            path += escaped;
        }
    }
    char tail[40];
    std::snprintf(tail, sizeof tail, "_%d_%d.sav", ProfileProgress(profile, kProgressChapter),
                  ProfileProgress(profile, kProgressLevel));
    path += tail;
    // Escaping can triple a name's length. A path that would not fit the profile's field comes
    // back empty, which SaveAdventure takes as a failure.
    return path.size() < static_cast<size_t>(kProfileSavePathSize) ? path : std::string();
}

bool SavedGamePathSafe(const std::string& path)
{
    static const std::string kFolder = "save/";
    // Something must follow the folder: "save/" alone is refused.
    if (path.size() <= kFolder.size() || path.compare(0, kFolder.size(), kFolder) != 0)
        return false;
    // Two dots are refused wherever they stand, so "save/a..b.sav" fails as well. An embedded zero
    // would cut the path short where it is used as a C string.
    return path.find("..") == std::string::npos && path.find('\\') == std::string::npos &&
           path.find(':') == std::string::npos && path.find('\0') == std::string::npos;
}

bool SaveAdventure()
{
    CGame* game = gCurrentGame;
    // The path is built from the profile's name and progress, so saving needs a current profile as
    // well as a running game.
    if (!game || !gProfiles.current)
        return false;
    const std::string path = SavedGamePath(*gProfiles.current);
    return !path.empty() && game->SaveGame(path);
}

}  // namespace Lumo
