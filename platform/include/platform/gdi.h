#pragma once
// The GDI subset behind the system fonts: fonts by face, height, weight and style
// (fontconfig picks the face file, FreeType draws it; a face that is not installed
// falls back to the closest match, else DejaVu Sans), text metrics, measuring and
// drawing 8-bit text (Windows-1252) into memory device contexts holding 32-bit DIB
// sections, background mode, text colour, clipping and brush fills.
//
// Window device contexts (GetDC) measure; drawing on them is not supported (the
// screen is drawn through the display). Handles are table entries, never addresses:
// a stale handle is recognised and refused.
#include "platform/types.h"

using HGDIOBJ = void*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using COLORREF = DWORD;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Font weights, character sets, precisions and qualities.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD OUT_TT_PRECIS = 4;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD ANTIALIASED_QUALITY = 4;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawTextEx formats.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_EXPANDTABS = 0x40;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Clip region results.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60, "callers pass the size of the 32-bit structure");

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows from the top
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "header size field is 40");

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};

// Rounded a * b / c; -1 when c is 0 or the result does not fit.
extern "C" LUMO_PLATFORM_API int MulDiv(int a, int b, int c);

extern "C" LUMO_PLATFORM_API HDC GetDC(HWND hwnd);
extern "C" LUMO_PLATFORM_API int ReleaseDC(HWND hwnd, HDC hdc);
extern "C" LUMO_PLATFORM_API HDC CreateCompatibleDC(HDC hdc);
extern "C" LUMO_PLATFORM_API BOOL DeleteDC(HDC hdc);
extern "C" LUMO_PLATFORM_API int GetDeviceCaps(HDC hdc, int index);

extern "C" LUMO_PLATFORM_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                                               DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                               DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                               DWORD pitchAndFamily, const char* faceName);
extern "C" LUMO_PLATFORM_API HFONT CreateFontIndirectA(const LOGFONTA* font);
// Fonts only: copies up to `size` bytes of the LOGFONTA; returns the bytes copied.
extern "C" LUMO_PLATFORM_API int GetObjectA(HGDIOBJ object, int size, void* buffer);
extern "C" LUMO_PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
extern "C" LUMO_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
extern "C" LUMO_PLATFORM_API HGDIOBJ GetStockObject(int index);
extern "C" LUMO_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);

extern "C" LUMO_PLATFORM_API BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
extern "C" LUMO_PLATFORM_API int SetBkMode(HDC hdc, int mode);
extern "C" LUMO_PLATFORM_API COLORREF SetBkColor(HDC hdc, COLORREF color);
extern "C" LUMO_PLATFORM_API COLORREF SetTextColor(HDC hdc, COLORREF color);
// (x, y) is the top left of the text cell.
extern "C" LUMO_PLATFORM_API BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length);
extern "C" LUMO_PLATFORM_API BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size);
// Left-aligned, top-aligned lines; with DT_CALCRECT only measures. length -1: up to
// the terminating zero. Returns the height of the text, 0 on failure.
extern "C" LUMO_PLATFORM_API int DrawTextExA(HDC hdc, char* text, int length, RECT* rect, UINT format,
                                             DRAWTEXTPARAMS* params);
extern "C" LUMO_PLATFORM_API int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
extern "C" LUMO_PLATFORM_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// 32 bits per pixel, BI_RGB only; the pixels (zeroed) stay valid until the bitmap is
// deleted and no device context holds it.
extern "C" LUMO_PLATFORM_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                                      HANDLE section, DWORD offset);
