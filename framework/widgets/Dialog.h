#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "widgets/Listeners.h"
#include "widgets/Widget.h"

namespace Lumo {

class DialogButton;
class Font;
class Image;

// The framework's message box and the base of every dialog: a centred title, a
// word-wrapped body, an optional footer line and none, one or two buttons (ids 1000 and
// 1001, siblings of the dialog in the manager), a nine-slice or plain framed
// background, dragging inside the screen, and a modal wait for the answer.
class Dialog : public Widget, public ButtonListener {
public:
    static constexpr int kYesButton = 1000;
    static constexpr int kNoButton = 1001;
    static constexpr int32_t kNoResult = INT_MAX;

    // buttonMode: 1 "YES" and "NO", 2 "OK" and "CANCEL", 3 one button labelled with the
    // footer, anything else none.
    Dialog(Image* componentImage, Image* buttonImage, int id, bool isModal, const std::string& title,
           const std::string& body, const std::string& footer, int buttonMode);
    ~Dialog() override;

    void OnAttach(WidgetManager* m) override;
    void OnDetach(WidgetManager* m) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnZOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight) override;
    void OnMouseButtonDown(int x, int y, int button, int clickCount) override;
    void OnMouseButtonUp(int x, int y, int button, int clickCount) override;
    void OnMouseDrag(int x, int y) override;

    virtual void SetButtonTextFont(Font* f);
    virtual void SetTitleFont(Font* f);
    virtual void SetBodyFont(Font* f);
    virtual int HeightForWidth(int w);
    virtual bool IsModal();
    // Runs the application's loop until a button answers, the dialog leaves the
    // manager or the application stops; with closeAfter the application then closes
    // the dialog (and deletes it after the step). Returns the answer or kNoResult.
    virtual int RunUntilAnswered(bool closeAfter);

    void OnButtonDown(int buttonId) override;
    void OnButtonClick(int buttonId) override;

    void MakeDefaultFonts();

    DialogListener* dialogListener = nullptr;
    Image* componentImage;              // not owned; null: the plain look
    DialogButton* yesButton = nullptr;  // owned
    DialogButton* noButton = nullptr;   // owned
    std::string title;
    std::string footer;
    std::string body;
    int32_t buttonMode;
    Font* headerFont = nullptr;  // owned
    Font* bodyFont = nullptr;    // owned
    int32_t bodyJustification = 0;
    int32_t bodyExtraSpacing = 0;
    int32_t buttonHeight = 24;
    Rect frameInsets;              // left, top, right, bottom in x, y, width, height
    Rect margins{24, 24, 24, 24};  // left, top, right, bottom in x, y, width, height
    int32_t sectionGap = 10;
    bool dragging = false;
    int32_t grabX = 0;
    int32_t grabY = 0;
    int32_t id;
    bool isModal;
    int32_t result = kNoResult;
    int32_t buttonGap = 8;
    int32_t buttonMargin = 0;

private:
    // Outlives the dialog, so a wait can end safely when the answer closes and deletes
    // the dialog.
    struct Answer {
        bool alive = true;
        int32_t result = kNoResult;
    };
    std::shared_ptr<Answer> answer = std::make_shared<Answer>();
};

}  // namespace Lumo
