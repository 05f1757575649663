#include "game/core/BonusLevelFile.h"

#include "game/core/GameFiles.h"
#include "game/core/IniFile.h"

#include "core/Strings.h"

#include <cctype>

namespace Lumo {

BonusLevelDesc gBonusLevelDesc;
BonusGeometry gBonusGeometry;

namespace {

const std::string kSection = "bonus_level";
// Element values and the helper's name are read up to 10 characters; a longer value
// is not found. A sprite's image id fills at most 20.
constexpr int kValueLimit = 10;
constexpr int kSpriteKeyLimit = 20;
constexpr size_t kNumberLimit = 7;
constexpr int kElementKeyKinds = kBonusBird + kBonusBirdColours;

// Kind k of element n: e<k><n> for the bonus items, herz<n>, bird<colour><n>.
std::string ElementKey(int kind, int n)
{
    if (kind < kBonusItemKinds)
        return "e" + std::to_string(kind) + std::to_string(n);
    if (kind == kBonusHeart)
        return "herz" + std::to_string(n);
    return "bird" + std::to_string(kind - kBonusBird) + std::to_string(n);
}

// A decimal integer as the C library reads one: leading white space, a sign, digits;
// 0 without digits. Never more than 7 characters, so it cannot overflow.
int ReadDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

void Refuse(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
}

}  // namespace

void ParseBonusElement(const std::string& text, int& time, BonusSpeed& speed)
{
    std::string number;
    int ended = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        if (!atEnd && text[i] != ' ') {
            if (number.size() < kNumberLimit)
                number += text[i];
            continue;
        }
        // The end of the text ends the third number only.
        if (atEnd && ended < 2)
            break;
        const int value = ReadDecimal(number);
        number.clear();
        ++ended;
        if (ended == 1) {
            time = value * 10;
        } else if (ended == 2) {
            speed.x = static_cast<float>(static_cast<float>(value) * 0.7f / 20.0f + 0.5);
        } else {
            speed.y = static_cast<float>(static_cast<float>(value) * -1.9f / 20.0f - 2.0);
            return;
        }
    }
    speed = {0.55f, -2.95f};
}

bool ParseBonusLevel(const uint8_t* text, size_t size, BonusLevelDesc& desc, BonusGeometry& geometry, std::string* why)
{
    auto find = [&](const std::string& section, const std::string& key, std::string& value, int n) {
        return IniFindValue(text, size, section, key, value, n);
    };
    auto readInt = [&](const std::string& section, const std::string& key, int& out) {
        std::string value;
        if (find(section, key, value, kValueLimit))
            out = IniParseInt(value);
    };

    // Elements are numbered from 0; the first number without any of its keys ends them.
    BonusLevelDesc read;
    std::string value;
    for (int n = 0;; ++n) {
        int kind = 0;
        while (kind < kElementKeyKinds && !find(kSection, ElementKey(kind, n), value, kValueLimit))
            ++kind;
        if (kind == kElementKeyKinds)
            break;
        int time = 0;
        BonusSpeed speed;
        ParseBonusElement(value, time, speed);
        read.elementKinds.push_back(kind);
        read.releaseTimes.push_back(time);
        read.speeds.push_back(speed);
    }
    if (read.elementKinds.empty()) {
        Refuse(why, "no element (e00, herz0 or bird<colour>0)");
        return false;
    }

    BonusGeometry g = geometry;
    readInt(kSection, "gun_y", g.gunY);
    readInt(kSection, "elem_y", g.elemY);
    readInt(kSection, "elem_x_stop", g.elemXStop);
    readInt(kSection, "grenz_left", g.grenzLeft);
    readInt(kSection, "grenz_right", g.grenzRight);
    readInt(kSection, "to_point", g.toPoint);

    // The count drives the loop below, so it must be backed by the sections it names.
    // A name of blanks matches any section name of its length, so a few such brackets
    // would back any count: no count may exceed the brackets the file really holds.
    int sprites = 0;
    readInt(kSection, "sprites", sprites);
    if (sprites < 0) {
        Refuse(why, "a negative sprite count");
        return false;
    }
    const size_t sections = IniCountSections(text, size);
    if (static_cast<size_t>(sprites) > sections) {
        Refuse(why, "a count of " + std::to_string(sprites) + " sprites in a file of " + std::to_string(sections) +
                        " sections");
        return false;
    }
    for (int k = 1; k <= sprites; ++k) {
        const std::string section = "sprites" + std::to_string(k);
        if (!IniHasSection(text, size, section)) {
            Refuse(why, "no section [" + section + "] of the " + std::to_string(sprites) + " sprites");
            return false;
        }
        BonusSprite sprite;
        readInt(section, "x", sprite.x);
        readInt(section, "xs", sprite.xs);
        readInt(section, "y", sprite.y);
        readInt(section, "ys", sprite.ys);
        // One value serves both flags: without a shared key the sprite takes mirrorX's.
        int flag = 0;
        readInt(section, "mirrorX", flag);
        sprite.mirrored = flag != 0 ? 1 : 0;
        readInt(section, "shared", flag);
        sprite.shared = flag != 0 ? 1 : 0;
        int water = 0, cloud = 0;
        readInt(section, "water", water);
        readInt(section, "cloud", cloud);
        sprite.waterOrCloud = static_cast<uint8_t>(cloud != 0 ? cloud : water);
        find(section, "sprite_key", sprite.key, kSpriteKeyLimit);
        read.sprites.push_back(std::move(sprite));
    }

    find(kSection, "bonus", value, kValueLimit);
    read.baboonWon = value == "babuin" ? 1 : 0;
    read.indianWon = value == "indian" ? 1 : 0;
    read.brothersWon = value == "brothers" ? 1 : 0;

    geometry = g;
    desc.elementKinds.insert(desc.elementKinds.end(), read.elementKinds.begin(), read.elementKinds.end());
    desc.releaseTimes.insert(desc.releaseTimes.end(), read.releaseTimes.begin(), read.releaseTimes.end());
    desc.speeds.insert(desc.speeds.end(), read.speeds.begin(), read.speeds.end());
    desc.sprites.insert(desc.sprites.end(), read.sprites.begin(), read.sprites.end());
    desc.baboonWon = read.baboonWon;
    desc.indianWon = read.indianWon;
    desc.brothersWon = read.brothersWon;
    return true;
}

bool LoadBonusLevel(const std::string& path, BonusLevelDesc& desc, BonusGeometry& geometry, std::string* why)
{
    FileBuffer file;
    file.name = path;
    if (!ReadWholeFile(file, false)) {
        Refuse(why, "the file does not open or is empty");
        return false;
    }
    return ParseBonusLevel(file.data.data(), file.data.size(), desc, geometry, why);
}

std::string BonusLevelFileName(int chapter, int level)
{
    return FormatString("data/levels/level%d-%db.lev", chapter, level);
}

std::string EncodeBonusLevel(const BonusLevelEntries& entries)
{
    std::string s = "[" + kSection + "]\n";
    for (size_t n = 0; n < entries.elements.size(); ++n)
        s += ElementKey(entries.elements[n].kind, static_cast<int>(n)) + "=" + entries.elements[n].value + "\n";
    const BonusGeometry& g = entries.geometry;
    s += FormatString("gun_y=%d\nelem_y=%d\nelem_x_stop=%d\ngrenz_left=%d\ngrenz_right=%d\nto_point=%d\n", g.gunY,
                      g.elemY, g.elemXStop, g.grenzLeft, g.grenzRight, g.toPoint);
    s += FormatString("sprites=%d\n", static_cast<int>(entries.sprites.size()));
    if (!entries.bonus.empty())
        s += "bonus=" + entries.bonus + "\n";
    for (size_t k = 0; k < entries.sprites.size(); ++k) {
        const BonusSpriteEntry& p = entries.sprites[k];
        s += FormatString("[sprites%d]\nx=%d\nxs=%d\ny=%d\nys=%d\nmirrorX=%d\nshared=%d\nwater=%d\ncloud=%d\n",
                          static_cast<int>(k + 1), p.x, p.xs, p.y, p.ys, p.mirrorX, p.shared, p.water, p.cloud);
        s += "sprite_key=" + p.key + "\n";
    }
    return s;
}

}  // namespace Lumo
