// Layouts, element kinds, backgrounds, pictures, resource packs and the paint handler's recorded drawing.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "kit_test_support.h"
#include "../support/waiting.h"

namespace zuvola::kit_test {
namespace {

// Fixture: each test starts the kit and loads controls.xml into a window of its own, which
// TearDown closes. Get looks an id up in that window and gives nullptr for an id the layout lacks.
class KitControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp asserts the kit started before loading anything, since a failed ASSERT here ends the
    // test before its body runs.
    ASSERT_TRUE(XInitXCGUI(u"f"));
    window = XC_LoadLayout(W(LayoutPath("controls.xml")).c_str(), nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { XAuto_CloseWindow(window); }
  HELE Get(int id) { return XC_GetObjectByID(window, id); }

  HWINDOW window = nullptr;
};

// Each id must answer both to its own kind and to the generic element kind XC_ELE. The checks
// after the loop show that kinds do not cross, and that an unknown id, a null handle and a missing
// layout file all give nothing.
TEST_F(KitControls, TheLayoutGivesEveryIdItsKind) {
  struct Case {
    int id;
    int type;
  } cases[] = {{20, XC_BUTTON}, {21, XC_BUTTON}, {24, XC_BUTTON}, {30, XC_RICHEDIT}, {31, XC_SLIDERBAR},
               {32, XC_PROGRESSBAR}, {10, XC_SHAPE_TEXT}, {40, XC_SHAPE_GIF}, {50, XC_ELE}};
  for (const Case& c : cases) {
    HXCGUI element = Get(c.id);
    ASSERT_NE(element, nullptr) << c.id;
    EXPECT_EQ(XC_IsHXCGUI(element, c.type), TRUE) << c.id;
    EXPECT_EQ(XC_IsHXCGUI(element, XC_ELE), TRUE) << c.id;
  }
  EXPECT_FALSE(XC_IsHXCGUI(Get(20), XC_PROGRESSBAR));
  EXPECT_FALSE(XC_IsHXCGUI(Get(32), XC_BUTTON));
  EXPECT_EQ(Get(999), nullptr);
  EXPECT_FALSE(XC_IsHXCGUI(nullptr, XC_BUTTON));
  EXPECT_EQ(XC_LoadLayout(u"/no/such/layout.xml", nullptr), nullptr);
  EXPECT_EQ(TextOf(window), "测试窗口");
  // A window loaded from a layout is found again by its layout file's name.
  EXPECT_EQ(XAuto_FindWindow(u"controls.xml"), window);
}

TEST_F(KitControls, TextsAndPositionsReadBackAsSet) {
  EXPECT_EQ(A(XShapeText_GetText(Get(10))), "你好，世界");
  XShapeText_SetText(Get(10), W("75%").c_str());
  EXPECT_EQ(A(XShapeText_GetText(Get(10))), "75%");
  EXPECT_STREQ(XC_wtoa(XShapeText_GetText(Get(10))), "75%");

  XRichEdit_SetText(Get(30), W("宽度 1280").c_str());
  int length = XRichEdit_GetTextLength(Get(30));
  // The length counts UTF-16 units: two Chinese characters, a space and four digits give 7.
  EXPECT_EQ(length, 7);
  // The buffer is prefilled with 'x' so that a missing terminator would show up in the text A
  // reads back.
  std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 1, u'x');
  EXPECT_EQ(XRichEdit_GetText(Get(30), buffer.data(), length + 1), length);
  EXPECT_EQ(A(buffer.data()), "宽度 1280");
  // A buffer too small takes what fits and stays terminated.
  char16_t small[3] = {u'x', u'x', u'x'};
  // With room for three units, two hold text and the third the terminator, so the call returns 2.
  EXPECT_EQ(XRichEdit_GetText(Get(30), small, 3), 2);
  EXPECT_EQ(small[2], 0);

  EXPECT_EQ(XAuto_GetPos(Get(31)), 50);  // from the layout
  XProgBar_SetPos(Get(32), 60);
  EXPECT_EQ(XAuto_GetPos(Get(32)), 60);
  // A position past the range is clamped: 500 reads back as 100.
  XProgBar_SetPos(Get(32), 500);
  EXPECT_EQ(XAuto_GetPos(Get(32)), 100);
}

// Element 50 is laid out 100 wide and element 51 fills the rest up to the window's right edge at
// 480. A layout width of -1 marks the filling width.
TEST_F(KitControls, LayoutWidthsAndVisibilityReflowTheSiblings) {
  XWnd_ShowWindow(window, SW_SHOW);
  XWnd_AdjustLayout(window);
  RECT panel = RectOf(Get(50));
  RECT rest = RectOf(Get(51));
  EXPECT_EQ(panel.right - panel.left, 100);
  EXPECT_EQ(rest.left, panel.right);
  EXPECT_EQ(rest.right, 480);
  EXPECT_EQ(XAuto_GetLayoutWidth(Get(50)), 100);
  EXPECT_EQ(XAuto_GetLayoutWidth(Get(51)), -1);

  XEle_SetLayoutWidth(Get(50), XC_LAYOUT_SIZE_FIXED, 300);
  EXPECT_EQ(RectOf(Get(50)).right - RectOf(Get(50)).left, 100);  // takes effect at the next layout
  XWnd_AdjustLayout(window);
  EXPECT_EQ(RectOf(Get(50)).right - RectOf(Get(50)).left, 300);
  EXPECT_EQ(RectOf(Get(51)).left, RectOf(Get(50)).right);

  // With a width of 0 the panel takes no room, so 51 starts at 0. Laying out the parent 49 alone
  // is enough to move it.
  XEle_SetLayoutWidth(Get(50), XC_LAYOUT_SIZE_FIXED, 0);
  XEle_AdjustLayout(Get(49));
  EXPECT_EQ(RectOf(Get(51)).left, 0);

  EXPECT_TRUE(XAuto_IsVisible(Get(40)));
  XEle_ShowEle(Get(51), FALSE);
  EXPECT_FALSE(XAuto_IsVisible(Get(40)));  // hidden with its parent
  XEle_ShowEle(Get(51), TRUE);
  // Once 60 is hidden and the layout runs again, 40 moves up to the top of 51, as the next check
  // expects.
  XEle_ShowEle(Get(60), FALSE);
  XWnd_AdjustLayout(window);
  EXPECT_EQ(RectOf(Get(40)).top, RectOf(Get(51)).top);  // the hidden element takes no room

  // The client rectangle is relative to the element itself: it starts at 0 and spans the element's
  // own width.
  RECT client{};
  XEle_GetClientRect(Get(51), &client);
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.right, RectOf(Get(51)).right - RectOf(Get(51)).left);

  // A larger minimum size widens the window at the next layout.
  XWnd_SetMinimumSize(window, 1200, 700);
  XWnd_AdjustLayout(window);
  EXPECT_GE(RectOf(window).right - RectOf(window).left, 1200);
}

// Pages 6, 7 and 8 share area 2 beside a panel. At a width of 900 the area is 800 wide, so the
// panel takes 100. Each page holds a child whose id is the page's id times ten plus one. Page 8
// pads it by 10 on each side, so that child is 780 by 680.
TEST(KitLayout, APageShownAfterTheWindowGrewFillsTheAreaOfTheCurrentLayout) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  HWINDOW window = XC_LoadLayout(W(LayoutPath("pages.xml")).c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  XWnd_ShowWindow(window, SW_SHOW);
  XWnd_AdjustLayout(window);
  auto page = [&](int id) { return XC_GetObjectByID(window, id); };
  auto show = [&](int chosen) {
    for (int id : {6, 7, 8}) XEle_ShowEle(page(id), id == chosen ? TRUE : FALSE);
  };
  // Navigate once so that every page has been laid out at the first size, then make the window larger.
  show(7);
  show(8);
  show(6);
  XWnd_SetMinimumSize(window, 900, 700);
  // Waiting for the window to go idle lets the resize settle before anything is measured.
  ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));
  ASSERT_EQ(RectOf(window).right - RectOf(window).left, 900);

  // Each page shown takes the whole area beside the panel, and so does what fills it.
  for (int chosen : {7, 8, 6, 8}) {
    SCOPED_TRACE(chosen);
    show(chosen);
    RECT area = RectOf(page(2));
    RECT shown = RectOf(page(chosen));
    EXPECT_EQ(area.right - area.left, 800);
    EXPECT_EQ(area.bottom - area.top, 700);
    EXPECT_EQ(shown.left, area.left);
    EXPECT_EQ(shown.top, area.top);
    EXPECT_EQ(shown.right, area.right);
    EXPECT_EQ(shown.bottom, area.bottom);
    RECT inner = RectOf(page(chosen * 10 + 1));
    const int padding = chosen == 8 ? 10 : 0;
    EXPECT_EQ(inner.right - inner.left, 800 - 2 * padding);
    EXPECT_EQ(inner.bottom - inner.top, 700 - 2 * padding);
  }
  XAuto_CloseWindow(window);
}

TEST_F(KitControls, ButtonsDrawTheBackgroundOfTheirMouseState) {
  HELE button = Get(25);
  // A button's state combines the enable bit with its mouse state: leave at rest and stay while
  // hovered. A plain element carries the enable bit alone.
  EXPECT_EQ(XAuto_GetState(button), XC_STATE_ENABLE | XC_BUTTON_STATE_LEAVE);
  XAuto_HoverElement(button, TRUE);
  EXPECT_EQ(XAuto_GetState(button), XC_STATE_ENABLE | XC_BUTTON_STATE_STAY);
  XAuto_HoverElement(button, FALSE);
  EXPECT_EQ(XAuto_GetState(Get(50)), XC_STATE_ENABLE);

  XWnd_ShowWindow(window, SW_SHOW);
  XWnd_AdjustLayout(window);
  std::string png = TempPath("states.png");
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  Pixels pixels = ReadPng(png);
  RECT rect = RectOf(button);
  EXPECT_EQ(pixels.At(rect.left + 2, rect.top + 2), 0x0000FFu);  // state 16's fill
  EXPECT_EQ(pixels.At(RectOf(Get(50)).left + 5, RectOf(Get(50)).top + 5), 0x00FF00u);

  // Skinning as the window buttons are skinned: cleared, then pictures per state.
  std::string strip = TempPath("strip.png");
  ASSERT_TRUE(WriteSolidPng(strip, 90, 26, 0xFF8800));
  HBKM manager = XEle_GetBkManager(button);
  ASSERT_TRUE(XC_IsHXCGUI(manager, XC_BKMANAGER));
  // Clear removes the layout's fills first, so the pixel read back comes from the picture.
  XBkM_Clear(manager);
  XBkM_AddImage(manager, XC_BUTTON_STATE_LEAVE, XImage_LoadFileRect(W(strip).c_str(), 0, 0, 28, 26));
  // The window is redrawn before saving so that the new skin appears in the PNG.
  XWnd_RedrawWnd(window, TRUE);
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  EXPECT_EQ(ReadPng(png).At(rect.left + 2, rect.top + 2), 0xFF8800u);
}

TEST_F(KitControls, FillsTransparencyAndProgressSpacesShowInTheDrawing) {
  XWnd_ShowWindow(window, SW_SHOW);
  XWnd_AdjustLayout(window);
  // Full opacity keeps the saved pixels at the exact colours that were drawn.
  XWnd_SetTransparentAlpha(window, 255);
  std::string png = TempPath("fills.png");
  RECT plain = RectOf(Get(20));
  RECT panel = RectOf(Get(50));
  RECT bar = RectOf(Get(32));
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  EXPECT_EQ(ReadPng(png).At(plain.left + 3, (plain.top + plain.bottom) / 2), 0x0E9CDAu);  // the default look

  // Colours arrive as red | green << 8 | blue << 16; later entries draw over earlier ones.
  XBkM_AddFill(XEle_GetBkManager(Get(50)), XC_STATE_ENABLE, 0x0000FF, 255);
  XEle_EnableBkTransparent(Get(20), TRUE);
  // A left space of 20 and a right space of 0 with the position at 100: the pixel at +5 falls in
  // the space and the pixel at +30 in the bar.
  XProgBar_SetSpaceTwo(Get(32), 20, 0);
  XProgBar_SetPos(Get(32), 100);
  XEle_RedrawEle(Get(50), TRUE);
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  Pixels pixels = ReadPng(png);
  EXPECT_EQ(pixels.At(panel.left + 5, panel.top + 5), 0xFF0000u);
  EXPECT_EQ(pixels.At(plain.left + 3, (plain.top + plain.bottom) / 2), 0xFFFFFFu);
  EXPECT_NE(pixels.At(bar.left + 5, (bar.top + bar.bottom) / 2), 0x0E9CDAu);   // the left space stays empty
  EXPECT_EQ(pixels.At(bar.left + 30, (bar.top + bar.bottom) / 2), 0x0E9CDAu);  // the bar runs after it
}

// Pictures come from a whole file, from a cut of a file or from bytes in memory. A missing file
// and bytes that are no picture each give nullptr; 13 is the length of the text passed.
TEST_F(KitControls, PicturesLoadFromFilesCutsAndMemory) {
  std::string file = TempPath("picture.png");
  ASSERT_TRUE(WriteSolidPng(file, 40, 20, 0x112233));
  EXPECT_TRUE(XC_IsHXCGUI(XImage_LoadFile(W(file).c_str(), TRUE), XC_IMAGE));
  EXPECT_EQ(XImage_LoadFile(W(TempPath("missing.png")).c_str(), TRUE), nullptr);
  EXPECT_TRUE(XC_IsHXCGUI(XImage_LoadFileRect(W(file).c_str(), 10, 0, 10, 20), XC_IMAGE));
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HIMAGE fromMemory = XImage_LoadMemory(bytes.data(), static_cast<int>(bytes.size()), TRUE);
  EXPECT_TRUE(XC_IsHXCGUI(fromMemory, XC_IMAGE));
  EXPECT_EQ(XImage_LoadMemory("not a picture", 13, TRUE), nullptr);

  XShapeGif_SetImage(Get(40), fromMemory);
  XWnd_ShowWindow(window, SW_SHOW);
  XWnd_AdjustLayout(window);
  std::string png = TempPath("preview.png");
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  RECT rect = RectOf(Get(40));
  // The centre of the gif element shows the picture's single colour.
  EXPECT_EQ(ReadPng(png).At((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), 0x112233u);

  // A file is checked when loaded and decoded when first drawn: a file that is no picture gives no handle, and a
  // cut of a file loaded earlier draws its pixels.
  std::string notPicture = TempPath("text.png");
  std::ofstream(notPicture) << "not a picture";
  EXPECT_EQ(XImage_LoadFile(W(notPicture).c_str(), TRUE), nullptr);
  EXPECT_EQ(XImage_LoadFileRect(W(notPicture).c_str(), 0, 0, 5, 5), nullptr);
  std::string other = TempPath("other.png");
  ASSERT_TRUE(WriteSolidPng(other, 30, 30, 0x445566));
  // The cut from 5, 5 with a size of 20 by 20 lies inside the 30 by 30 file, so every pixel it
  // draws has that file's colour.
  XShapeGif_SetImage(Get(40), XImage_LoadFileRect(W(other).c_str(), 5, 5, 20, 20));
  XWnd_RedrawWnd(window, TRUE);
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  EXPECT_EQ(ReadPng(png).At((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), 0x445566u);

  // Animation frames: a missing frame leaves no hole.
  HELE logo = Get(20);
  // Three frames are added, and the middle one is the null handle from the missing file. Only the
  // two real pictures are counted.
  XBtn_AddAnimationFrame(logo, fromMemory, 80);
  XBtn_AddAnimationFrame(logo, XImage_LoadFile(W(TempPath("missing.png")).c_str(), TRUE), 80);
  XBtn_AddAnimationFrame(logo, XImage_LoadFile(W(file).c_str(), TRUE), 80);
  XBtn_EnableAnimation(logo, TRUE, TRUE);
  EXPECT_EQ(XAuto_GetAnimationFrameCount(logo), 2);
}

// The handler is a plain function with no context, so it reaches its element and manager through
// these globals. The thread id is atomic because the painting thread writes it and the test reads
// it.
std::atomic<std::thread::id> paintThread;
HBKM paintManager = nullptr;
HELE paintElement = nullptr;
// Draws element 50's background manager in its enabled state over element 60's whole client
// rectangle. Setting handled marks the paint as done by the handler.
int OnPaint(HDRAW draw, BOOL* handled) {
  paintThread = std::this_thread::get_id();
  RECT rect{};
  XEle_GetClientRect(paintElement, &rect);
  XBkM_Draw(paintManager, XC_STATE_ENABLE, draw, &rect);
  *handled = TRUE;
  return 0;
}

TEST_F(KitControls, APaintHandlerDrawsOnItsOwnThreadIntoARecordingTheKitShows) {
  paintElement = Get(60);
  paintManager = XEle_GetBkManager(Get(50));  // the green fill of element 50
  // The handler is registered through the C entry point, which takes it as an untyped pointer.
  XEle_RegEventC(paintElement, XE_PAINT, reinterpret_cast<void*>(&OnPaint));
  XWnd_ShowWindow(window, SW_SHOW);
  XWnd_AdjustLayout(window);
  std::string png = TempPath("paint.png");
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));  // this paint asks for the recording
  // Waiting for idle lets the recorded paint run before the test checks which thread ran it; here
  // that is the test's own thread.
  ASSERT_TRUE(XAuto_WaitIdle(window, testing::kGenerousMilliseconds));
  EXPECT_EQ(paintThread.load(), std::this_thread::get_id());
  // The second save shows the recording, so element 60 now carries element 50's green.
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  RECT rect = RectOf(paintElement);
  EXPECT_EQ(ReadPng(png).At(rect.left + 3, rect.top + 3), 0x00FF00u);
}

// The pack names a picture, a colour and a font, and the layout refers to each one as "@name".
// Loading a pack file that does not exist gives false.
TEST(KitResources, APackNamesPicturesColoursAndFontsForLayouts) {
  ASSERT_TRUE(XInitXCGUI(u"f"));
  std::string picture = TempPath("shared.png");
  ASSERT_TRUE(WriteSolidPng(picture, 10, 10, 0x336699));
  std::string pack = TempPath("pack.res");
  std::ofstream(pack) << "<resources>\n"
                      << "  <picture name=\"blue\" file=\"" << picture << "\" stretch=\"true\"/>\n"
                      << "  <color name=\"accent\" value=\"#ff0000\" alpha=\"255\"/>\n"
                      << "  <font name=\"title\" family=\"WenQuanYi Micro Hei\" size=\"18\" bold=\"true\"/>\n"
                      << "</resources>\n";
  EXPECT_TRUE(XC_LoadResource(W(pack).c_str()));
  EXPECT_FALSE(XC_LoadResource(W(TempPath("none.res")).c_str()));
  std::string layout = TempPath("packed.xml");
  std::ofstream(layout) << "<window width=\"200\" height=\"100\" flow=\"horizontal\">\n"
                        << "  <element id=\"1\" width=\"100\"><bk image=\"@blue\"/></element>\n"
                        << "  <element id=\"2\" width=\"fill\" background=\"@accent\">\n"
                        << "    <text id=\"3\" text=\"标题\" font=\"@title\"/>\n"
                        << "  </element>\n"
                        << "</window>\n";
  HWINDOW window = XC_LoadLayout(W(layout).c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  XWnd_ShowWindow(window, SW_SHOW);
  std::string png = TempPath("packed.png");
  ASSERT_TRUE(XAuto_SaveWindowPng(window, W(png).c_str()));
  Pixels pixels = ReadPng(png);
  // Point (50, 50) lies in element 1, which spans 0 to 100 across the 100-high window, so it shows
  // the picture's colour. Point (190, 90) lies in element 2, which fills 100 to 200, so it shows
  // the accent red.
  EXPECT_EQ(pixels.At(50, 50), 0x336699u);
  EXPECT_EQ(pixels.At(190, 90), 0xFF0000u);
}

}  // namespace
}  // namespace zuvola::kit_test
