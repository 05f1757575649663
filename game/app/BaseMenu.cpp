/*
 * Resolves a screen's images, rectangles, values and texts by name, through its own bank or those
 * of the application, and lays out its buttons from the same entries. The application is taken
 * from gGameApp at construction, and LoadOwnBank has to run before lookups in the screen's own
 * bank can find anything. A missing bank or application gives null or 0, or leaves the caller's
 * rectangle as it was. MakeMenuButton goes through SetupButton to LayoutButtonFrom, which sizes a
 * button by its image or else by its label.
 */
#include "game/app/BaseMenu.h"

#include "game/core/EngineResource.h"
#include "game/app/Fade.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/core/ImageBank.h"
#include "game/app/StageImages.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

CBaseMenu::CBaseMenu() : application(gGameApp) {}

CBaseMenu::~CBaseMenu()
{
    application = nullptr;
    if (ownBank) {
        ownBank->UnloadAll();
        delete ownBank;
    }
}

void CBaseMenu::LoadOwnBank(const char* section)
{
    ownBank = new CEngineImageBase(application ? application->catalogue : nullptr, application);
    ownBank->LoadSection(section);
}

const char* CBaseMenu::GetText(const char* id) { return application ? application->LookupText(id) : nullptr; }

const char* CBaseMenu::GetTextRect(const char* id, Rect& out)
{
    GetRect(out, id);
    return GetText(id);
}

MemoryImage* CBaseMenu::GetImage(const char* name) { return ownBank ? ownBank->FindImage(name) : nullptr; }

MemoryImage* CBaseMenu::GetCommonImage(const char* name)
{
    return application && application->commonBank ? application->commonBank->FindImage(name) : nullptr;
}

void CBaseMenu::GetRect(Rect& out, const char* name)
{
    if (ownBank)
        ownBank->GetRect(out, name);
}

void CBaseMenu::GetCommonRect(Rect& out, const char* name)
{
    if (application && application->commonBank)
        application->commonBank->GetRect(out, name);
}

void CBaseMenu::SetupButton(ButtonWidget* button, Rect& rect, const char* name, Font* font, const char* textId)
{
    LayoutButtonFrom(ownBank, application, button, rect, name, font, textId);
}

int CBaseMenu::GetCommonValue(const char* name)
{
    return application && application->commonBank ? application->commonBank->GetValue(name) : 0;
}

MemoryImage* CBaseMenu::GetOnDemandImage(const char* name)
{
    if (!application || !application->onDemandBank)
        return nullptr;
    CEngineImageBase* bank = application->onDemandBank;
    const int index = bank->FindIndex(name);
    if (index < 0)
        return nullptr;
    // The picture is loaded on the first request and kept in the bank, so later requests find it
    // until it is unloaded.
    if (bank->Image(index) == nullptr && !bank->LoadEntryImage(index))
        return nullptr;
    return bank->Image(index);
}

void CBaseMenu::GetOnDemandRect(Rect& out, const char* name)
{
    if (application && application->onDemandBank)
        application->onDemandBank->GetRect(out, name);
}

void CBaseMenu::UnloadOnDemandImages()
{
    if (application && application->onDemandBank)
        application->onDemandBank->ReleaseImages();
}

void CBaseMenu::UnloadOnDemandImage(const char* name)
{
    if (application && application->onDemandBank)
        application->onDemandBank->UnloadImageByName(name);
}

void CBaseMenu::Update()
{
    Widget::Update();
    // A missing fade counts as finished. While one runs the screen repaints on each update,
    // afterwards only when updateCount is a multiple of 5.
    const bool fadeFinished = !application || !application->fade || application->fade->state == CFade::kFinished;
    if (!fadeFinished || updateCount % 5 == 0)
        Invalidate();
}

void CBaseMenu::Draw(Graphics* g)
{
    if (gStageImageRefs.back)
        g->DrawImage(gStageImageRefs.back, 0, 0);
}

void CBaseMenu::OnMouseMove(int x, int y) { Invalidate(); }

void LayoutButtonFrom(CEngineImageBase* bank, GameApp* app, ButtonWidget* button, Rect& rect, const char* name,
                      Font* font, const char* textId)
{
    if (bank)
        bank->GetRect(rect, name);
    // A label set beforehand is kept. With no textId the entry's name doubles as the text's id.
    if (button->label.empty() && app) {
        const char* text = app->LookupText(textId ? textId : name);
        if (text)
            button->label = text;
    }
    if (font)
        button->SetFont(font);
    // The image decides the size and only the entry's position is used: a 300 by 40 image gives
    // looks 100 wide at x 0, 100 and 200. The caller's rect keeps the entry's own size here.
    if (button->buttonImage) {
        const int w = button->buttonImage->width / 3;
        const int h = button->buttonImage->height;
        button->normalRect = Rect(0, 0, w, h);
        button->overRect = Rect(w, 0, w, h);
        button->downRect = Rect(2 * w, 0, w, h);
        button->Resize(rect.x, rect.y, w, h);
        return;
    }
    const int t = button->font ? button->font->StringWidth(button->label) : 0;
    // Centres the label across the entry: x 50, width 200 and a label 120 wide give x 90. A wider
    // label starts at the entry's left edge and runs over on the right.
    if (rect.width > t)
        rect.x += (rect.width - t) / 2;
    rect.width = t;
    rect.height = button->font ? button->font->Height() : 0;
    button->Resize(rect.x, rect.y, rect.width, rect.height);
}

void CBaseMenu::RemoveMenuButtons(WidgetManager* manager, ButtonWidget* const* buttons, size_t count)
{
    if (!manager)
        return;
    // Buttons are only taken out of the tree, not deleted.
    for (size_t i = 0; i < count; ++i)
        if (buttons[i] && manager->HasChild(buttons[i]))
            manager->RemoveChild(buttons[i]);
}

ButtonWidget* CBaseMenu::MakeMenuButton(int id, const char* name, const char* textId, const char* look)
{
    auto* button = new ButtonWidget(id, this);
    if (FONT_GENERAL)
        button->SetFont(FONT_GENERAL);
    button->SetColor(0, Color(255, 255, 255, 215));
    button->SetColor(1, Color(255, 255, 255));
    button->SetColor(2, Color(245, 245, 245));
    button->frameless = true;
    // Must be set before SetupButton, which chooses the layout by it; if the common bank has no
    // such image, the button is laid out by its label.
    button->buttonImage = GetCommonImage(look);
    button->SetHandCursor(true);
    Rect rect;
    SetupButton(button, rect, name, FONT_GENERAL, textId);
    return button;
}

}  // namespace Lumo
