/*
 * Drives the question window without a scene: the tests open it, count updates, feed it cursor
 * positions by hand, then check its state, its answer, the sounds noted by the application double
 * and the pixels or quads it draws. Opening takes fifteen updates, and the buttons react to the
 * cursor after that. Drawing during the zoom also moves the buttons, so a test that settles
 * without drawing clicks where Open put them, and one that draws clicks where the zoom left them.
 * Expected positions come from the picture sizes written in SetUp and the half scale of a 640 x
 * 360 window.
 */
#include "game/widget/tests/MenuFixture.h"

#include "game/core/GameConfigSlot.h"
#include "game/widget/ConfirmationWindow.h"

#include <cstdlib>

namespace MenuTesting {
namespace {

// The top byte stays zero because the pictures are written as 24-bit files and Pixel masks the
// alpha off.
constexpr D3DCOLOR kPlate = 0x204060;
// One colour per question row of "obj\i000_000.bmp".
const std::vector<D3DCOLOR> kRows = {0x0000F0, 0x00F000, 0xF00000, 0x00F0F0, 0xF000F0, 0xF0F000};
constexpr D3DCOLOR kWholeTop = 0x102030, kWholeBottom = 0x80A0C0;

// On a 640 x 360 window (s = 0.5) the question picture (30 x 60) lands at (182, 46), 15 x 30.
constexpr int kMessageX = 182 + 7, kMessageY = 46 + 2;
// Buttons are 20 x 10 labels: where Open puts them, and where the zoom leaves them.
constexpr POINT kYesAtOpen{180 + 2, 94 + 2}, kNoAtOpen{180 + 2, 149 + 2};

class ConfirmationWindowTest : public MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // Must come before the window is built: Open creates the application double it is given, and
    // makes the temporary folder current so that relative "obj" paths find the pictures written
    // below.
    Open(640, 360);
    Write({"obj/a003_000.bmp", 40, 30, {kPlate}});
    Write({"obj/i000_000.bmp", 30, 60, kRows, true});
    Write({"obj/a003_001.bmp", 30, 20, {kWholeTop, kWholeBottom}, true});
    Write({"obj/a003_002.bmp", 40, 10, {0xFFFFFF, 0x808080}});
    Write({"obj/a003_003.bmp", 20, 50, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555}, true});
    m_Window = std::make_unique<CConfirmationWindow>(m_Menu.get());
  }
  void TearDown() override {
    // The window was given a raw pointer to the application double, so it goes before the base
    // class destroys that.
    m_Window.reset();
    MenuFixture::TearDown();
  }
  // Updates (and draws, as a scene does each frame) until the window stops moving.
  void Settle(bool draw = false) {
    // The cap is well above the fifteen updates of an opening; a window that never stopped would
    // fail the test rather than hang it.
    for (int frame = 0; frame < 40 && m_Window->IsMoving(); ++frame) {
      m_Window->Update();
      if (draw) m_Window->Draw();
    }
  }
  void Click(POINT at) {
    m_Window->UpdateCursor(true, at.x, at.y);
    m_Window->Update();
  }
  uint32_t DrawnPixel(int x, int y) {
    DrawFrame(0xFFFFFFFF, [&] { m_Window->Draw(); });
    return Pixel(x, y);
  }
  static void ExpectColor(uint32_t expected, uint32_t actual, const char* what) {
    // Compares channel by channel, allowing a difference of 2 for rounding in the blend.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int(expected >> shift & 0xFF), int(actual >> shift & 0xFF), 2) << what << std::hex << " " << actual;
  }

  std::unique_ptr<CConfirmationWindow> m_Window;
};

TEST_F(ConfirmationWindowTest, OpensOverFifteenUpdatesAndDimsTheScreen) {
  m_Window->Open(0);
  EXPECT_EQ(CONFIRMATION_OPENING, m_Window->m_State);
  EXPECT_EQ(-1, m_Window->m_Answer);
  for (int update = 1; update <= 14; ++update) {
    m_Window->Update();
    ASSERT_EQ(CONFIRMATION_OPENING, m_Window->m_State) << update;
  }
  // Half way the dimming is lighter than the open window's.
  const uint32_t moving = DrawnPixel(5, 5);
  EXPECT_GT(moving & 0xFF, 0x5Fu + 2);
  m_Window->Update();
  EXPECT_EQ(CONFIRMATION_OPEN, m_Window->m_State);
  EXPECT_FALSE(m_Window->IsMoving());
  // Black at alpha 0xA0 (160) over the white background leaves 255 - 160 = 95, which is 0x5F.
  ExpectColor(0x5F5F5F, DrawnPixel(5, 5), "white dimmed by 0xA0000000");
  // Pixel reads the frame DrawnPixel just drew. The plate's corner (341, 70) halves to (170.5,
  // 35), so (172, 37) is just inside it and clear of the message at (182, 46).
  ExpectColor(kPlate, Pixel(172, 37), "the plate at (341, 70) x s");
  ExpectColor(kRows[3], Pixel(kMessageX, kMessageY), "message 0 shows row 3");
  m_Window->Open(1);  // ignored while open
  EXPECT_EQ(0, m_Window->m_Message);
  m_Window->Close();
  EXPECT_EQ(CONFIRMATION_CLOSING, m_Window->m_State);
  Settle();
  EXPECT_EQ(CONFIRMATION_CLOSED, m_Window->m_State);
  m_Window->Close();  // ignored while closed
  EXPECT_EQ(CONFIRMATION_CLOSED, m_Window->m_State);
  ExpectColor(0xFFFFFF, DrawnPixel(5, 5), "nothing drawn once closed");
}

TEST_F(ConfirmationWindowTest, TheFirstAnswerStaysAndTheButtonsEndWhereTheZoomPutsThem) {
  m_Window->Open(2);
  Settle(true);
  // The zoom's drawing left the buttons at (364, 192) and (364, 300) x s.
  m_Window->UpdateCursor(false, 181, 95);
  // (181, 95) is inside the button as Open places it, from (180, 94), but outside its place after
  // the zoom, so a second sound2 here would mean the hit area had not followed the drawing.
  m_Window->Update();
  m_Window->UpdateCursor(false, 182, 96);
  m_Window->Update();
  EXPECT_EQ((std::vector<std::string>{"sound2"}), m_Menu->Take()) << "the yes button starts at (182, 96)";
  Click({182, 96});
  EXPECT_EQ(0, m_Window->m_Answer);
  Click({182, 150});
  EXPECT_EQ(0, m_Window->m_Answer) << "no does not change the answer";
  EXPECT_EQ((std::vector<std::string>{"sound0"}), m_Menu->Take());
}

TEST_F(ConfirmationWindowTest, NoAnswersOneWithTheCancelSound) {
  m_Window->Open(3);
  Settle();
  // Settle ran without drawing, so the button is still where Open put it, not at (182, 150).
  Click(kNoAtOpen);
  EXPECT_EQ(1, m_Window->m_Answer);
  EXPECT_EQ((std::vector<std::string>{"sound1"}), m_Menu->Take()) << "a click without hovering first enters nothing";
}

TEST_F(ConfirmationWindowTest, TheHoverSoundPlaysOncePerEntryOnlyWhileOpen) {
  m_Window->Open(4);
  for (int update = 0; update < 14; ++update) {
    m_Window->UpdateCursor(false, kYesAtOpen.x, kYesAtOpen.y);
    m_Window->Update();
  }
  EXPECT_TRUE(m_Menu->Take().empty()) << "no cursor while zooming";
  // Three entries are expected: yes, yes again after leaving to (0, 0), then no. The fifteenth
  // update falls in the first pass, and the repeated yes points keep the count at three whether or
  // not that pass already counts as the entry.
  for (POINT at : {kYesAtOpen, kYesAtOpen, kYesAtOpen, POINT{0, 0}, kYesAtOpen, kNoAtOpen}) {
    m_Window->UpdateCursor(false, at.x, at.y);
    m_Window->Update();
  }
  EXPECT_EQ((std::vector<std::string>{"sound2", "sound2", "sound2"}), m_Menu->Take());
}

TEST_F(ConfirmationWindowTest, WithConfirmationsOffEveryQuestionIsYesAtOnceAndUnseen) {
  // Set before Open, which then skips the zoom and answers 0 at once; Close likewise goes straight
  // to closed.
  m_Menu->config.ConfigData[Velmora::CONFIG_CONFIRMATIONS] = 0;
  m_Window->Open(1);
  EXPECT_EQ(CONFIRMATION_OPEN, m_Window->m_State);
  EXPECT_EQ(0, m_Window->m_Answer);
  EXPECT_EQ(1, m_Window->m_Message);
  m_Window->Update();
  StartRecording();
  m_Window->Draw();
  EXPECT_TRUE(Recorded().empty());
  m_Window->Close();
  EXPECT_EQ(CONFIRMATION_CLOSED, m_Window->m_State);
}

TEST_F(ConfirmationWindowTest, MessageSixShowsTheWholePictureAndUnknownMessagesKeepTheRow) {
  m_Window->Open(6);
  Settle();
  // 30 x 20 at half size: both bands of the picture show.
  ExpectColor(kWholeTop, DrawnPixel(182 + 7, 46 + 2), "top band");
  // The 20 rows shrink to 10, five per band, so offset 8 is in the lower band.
  ExpectColor(kWholeBottom, Pixel(182 + 7, 46 + 8), "bottom band");
  m_Window->Close();
  Settle();
  // Message 2 shows row 1; a number outside 0..6 opened while it closes keeps that row.
  m_Window->Open(2);
  Settle();
  ExpectColor(kRows[1], DrawnPixel(kMessageX, kMessageY), "message 2");
  m_Window->Close();
  m_Window->Update();
  // Unlike an open window, a closing one accepts a new question: the zoom turns round and the
  // message number becomes 9.
  m_Window->Open(9);
  Settle();
  EXPECT_EQ(CONFIRMATION_OPEN, m_Window->m_State);
  EXPECT_EQ(9, m_Window->m_Message);
  ExpectColor(kRows[1], DrawnPixel(kMessageX, kMessageY), "row kept");
  ExpectColor(0x5F5F5F, DrawnPixel(kMessageX, kMessageY + 5), "only that row: the dimmed screen below it");
}

TEST_F(ConfirmationWindowTest, ButtonsDrawWithTheWindowsFadeWhileItZooms) {
  m_Window->Open(0);
  // Five of fifteen updates stop the zoom part way, where the alpha must be strictly between 0 and
  // 255.
  for (int update = 0; update < 5; ++update) m_Window->Update();
  m_Window->UpdateCursor(false, 0, 0);
  StartRecording();
  m_Window->Draw();
  std::vector<DWORD> alphas;
  for (const auto& quad : DrawnQuads()) alphas.push_back(quad[0].diffuse >> 24);
  ASSERT_FALSE(alphas.empty());
  for (DWORD alpha : alphas) EXPECT_EQ(alphas.front(), alpha) << "plate, message and labels fade together";
  EXPECT_GT(alphas.front(), 0u);
  EXPECT_LT(alphas.front(), 255u);
}

}  // namespace
}  // namespace MenuTesting
