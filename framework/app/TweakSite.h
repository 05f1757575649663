#pragma once
// Declaring a tweak site: M(12), M(1.5f) or M("text") reads as its literal until a reread
// of the sources (Alt+R) gives the site a new value from the edited source line. The
// site record is a static array in writable data, so the scan finds it. M1(...) to
// M9(...) declare sites the same way; the reread knows both spellings.
#include <cstdint>
#include <string>

#include "app/ValueTweaker.h"

namespace Lumo {
namespace ValueTweaker {

inline ValueRecord* SiteRecord(char* site)
{
    auto* bytes = reinterpret_cast<uint8_t*>(site);
    return bytes[0] != 0 ? RegisterOnFirstUse(bytes) : RecordOf(bytes);
}

inline int SiteValue(char* site, int literal)
{
    const ValueRecord* r = SiteRecord(site);
    return r && r->overridden ? r->intValue : literal;
}
inline double SiteValue(char* site, double literal)
{
    const ValueRecord* r = SiteRecord(site);
    return r && r->overridden ? r->realValue : literal;
}
inline float SiteValue(char* site, float literal)
{
    const ValueRecord* r = SiteRecord(site);
    return r && r->overridden ? static_cast<float>(r->realValue) : literal;
}
inline const char* SiteValue(char* site, const char* literal)
{
    const ValueRecord* r = SiteRecord(site);
    return r && r->overridden ? r->textValue.c_str() : literal;
}

}  // namespace ValueTweaker
}  // namespace Lumo

#define LUMO_TWEAK_TEXT_(x) #x
#define LUMO_TWEAK_TEXT(x) LUMO_TWEAK_TEXT_(x)
#define LUMO_TWEAK_SITE_(literal, counter)                                                \
    ([]() -> char* {                                                                      \
        static char site[] =                                                              \
            "\1"                                                                          \
            "\0\0\0\0"                                                                    \
            "LUMOMODVAL" __FILE__ LUMO_TWEAK_TEXT(counter) "," LUMO_TWEAK_TEXT(__LINE__); \
        return site;                                                                      \
    }())
#define LUMO_TWEAK_SITE(literal, counter) ::Lumo::ValueTweaker::SiteValue(LUMO_TWEAK_SITE_(literal, counter), literal)
#define M(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M1(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M2(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M3(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M4(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M5(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M6(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M7(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M8(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
#define M9(literal) LUMO_TWEAK_SITE(literal, __COUNTER__)
