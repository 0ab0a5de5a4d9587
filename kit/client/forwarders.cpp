// Every function of the kit's interface, bound by name from "XCGUI.so" at its first call and kept for the rest of
// the run (the program folder's copy first, then the copy that this process itself wrote into the current folder,
// then the system's search; never a file that was already in the current folder). A missing library or function
// ends the program with a message naming both and exit code -1.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/library.h"
#include "platform/utf8.h"
#include "xcgui.h"
#include "xcgui_automation.h"

namespace {

// The one library name shared by every forwarder's binding and by the failure box lookup below, so
// both always refer to the same library; changing it changes both.
constexpr const char* kKitLibrary = "XCGUI.so";

// A user who started the program from the desktop never sees standard error: once the kit is loaded, the message
// also shows in its owner-less box before the program ends. The box is looked up directly, not through a
// forwarder, since the failure may be the kit's own.
void ReportBindingFailure(const std::string& message) {
  // The text goes to standard error before the kit is touched, so it is written even when the kit
  // is not loaded or the box cannot be shown.
  std::fprintf(stderr, "%s\n", message.c_str());
  // Flushed here so the text is out before any call into the kit and before the program ends after
  // the report.
  std::fflush(stderr);
  // The box is shown only when the kit library is already open; otherwise the report stops at
  // standard error.
  void* kit = platform::OpenedLibrary(kKitLibrary);
  // When the library is not open, standard error carries the only copy of the message.
  if (kit == nullptr) return;
  using Box = int(const char16_t*, const char16_t*, unsigned int);
  // Box must match XC_SystemMessageBox as xcgui.h declares it: two char16_t texts and an unsigned
  // flag word, returning int. Looking it up with dlsym means a failure to bind the box itself does
  // not come back through the reporter. A missing symbol only skips the box.
  auto* box = reinterpret_cast<Box*>(dlsym(kit, "XC_SystemMessageBox"));
  // Program text is UTF-8 and the kit takes UTF-16, so the message is converted first. MB_OK |
  // MB_ICONERROR uses xcgui.h's Windows numbers, giving one OK button with the error icon. The box
  // waits for that answer, and the button pressed is not used.
  if (box != nullptr) box(platform::Utf8ToUtf16(message).c_str(), u"错误", MB_OK | MB_ICONERROR);
}

// The lambda runs once while this file's statics are initialized, installing the reporter. The
// bool only gives that call a place to run and is never read.
const bool bindingPrepared = [] {
  // The reporter is installed here, before any forwarder in this file binds a function.
  platform::SetBindingFailureReporter(&ReportBindingFailure);
  return true;
}();

}  // namespace

// Each expansion defines an exported C function with the given result and parameters. Its
// function-local LazyFunction is built on the first call, from the library name and the function's
// own name as a string, and C++ makes that first construction happen once even across threads.
// bound() yields the bound function, which is then called with Arguments. Arguments must name the
// parameters in their declared order. The `return` also compiles for void results, since returning
// a void call is allowed.
#define ZUVOLA_FORWARD(Result, Name, Parameters, Arguments)                          \
  XC_API Result Name Parameters {                                                    \
    static platform::LazyFunction<Result Parameters> bound{kKitLibrary, #Name};      \
    return bound() Arguments;                                                        \
  }

// Each line must agree exactly with its declaration in xcgui.h or xcgui_automation.h. For example,
// the XC_IsHXCGUI line expands to BOOL XC_IsHXCGUI(HXCGUI a, int b) binding the symbol
// "XC_IsHXCGUI" and calling it with (a, b). A differing parameter list clashes with the extern "C"
// declaration, and a misspelled name fails at the first call, ending the program.
ZUVOLA_FORWARD(BOOL, XInitXCGUI, (const char16_t* a), (a))
ZUVOLA_FORWARD(void, XRunXCGUI, (void), ())
ZUVOLA_FORWARD(void, XExitXCGUI, (void), ())
ZUVOLA_FORWARD(BOOL, XC_LoadResource, (const char16_t* a), (a))
ZUVOLA_FORWARD(HWINDOW, XC_LoadLayout, (const char16_t* a, HXCGUI b), (a, b))
ZUVOLA_FORWARD(HXCGUI, XC_GetObjectByID, (HWINDOW a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XC_IsHXCGUI, (HXCGUI a, int b), (a, b))
ZUVOLA_FORWARD(intptr_t, XC_CallUiThread, (XC_UiThreadFunction a, intptr_t b), (a, b))
ZUVOLA_FORWARD(BOOL, XC_WaitMessages, (int64_t a), (a))
ZUVOLA_FORWARD(int, XC_ProcessMessages, (void), ())
ZUVOLA_FORWARD(void, XC_SetDisplayLostHandler, (XC_DisplayLostFunction a), (a))
ZUVOLA_FORWARD(int, XC_AnsiToUnicode, (const char* a, int b, char16_t* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(int, XC_UnicodeToAnsi, (const char16_t* a, int b, char* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(const char*, XC_wtoa, (const char16_t* a), (a))
ZUVOLA_FORWARD(int, XC_MessageBox, (HWINDOW a, const char16_t* b, const char16_t* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(int, XC_SystemMessageBox, (const char16_t* a, const char16_t* b, unsigned int c), (a, b, c))
ZUVOLA_FORWARD(const char16_t*, XC_OpenFileDialog, (HWINDOW a, const char16_t* b, const char16_t* c), (a, b, c))
ZUVOLA_FORWARD(const char16_t*, XC_BrowseForFolder, (HWINDOW a, const char16_t* b, BOOL c), (a, b, c))

ZUVOLA_FORWARD(void, XWnd_AdjustLayout, (HWINDOW a), (a))
ZUVOLA_FORWARD(void, XWnd_RedrawWnd, (HWINDOW a, BOOL b), (a, b))
ZUVOLA_FORWARD(BOOL, XWnd_RegEventC, (HWINDOW a, int b, void* c), (a, b, c))
ZUVOLA_FORWARD(void, XWnd_SetMinimumSize, (HWINDOW a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(void, XWnd_SetTransparentAlpha, (HWINDOW a, unsigned char b), (a, b))
ZUVOLA_FORWARD(BOOL, XWnd_ShowWindow, (HWINDOW a, int b), (a, b))

ZUVOLA_FORWARD(void, XEle_AdjustLayout, (HELE a), (a))
ZUVOLA_FORWARD(void, XEle_EnableBkTransparent, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(HBKM, XEle_GetBkManager, (HELE a), (a))
ZUVOLA_FORWARD(void, XEle_GetClientRect, (HELE a, RECT* b), (a, b))
ZUVOLA_FORWARD(void, XEle_RedrawEle, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(BOOL, XEle_RegEventC, (HELE a, int b, void* c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XEle_RegEventC1, (HELE a, int b, void* c), (a, b, c))
ZUVOLA_FORWARD(void, XEle_SetLayoutWidth, (HELE a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XEle_ShowEle, (HELE a, BOOL b), (a, b))

ZUVOLA_FORWARD(void, XBtn_AddAnimationFrame, (HELE a, HIMAGE b, unsigned int c), (a, b, c))
ZUVOLA_FORWARD(void, XBtn_EnableAnimation, (HELE a, BOOL b, BOOL c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XBtn_IsCheck, (HELE a), (a))
ZUVOLA_FORWARD(BOOL, XBtn_SetCheck, (HELE a, BOOL b), (a, b))

ZUVOLA_FORWARD(void, XBkM_AddFill, (HBKM a, int b, int c, unsigned char d), (a, b, c, d))
ZUVOLA_FORWARD(void, XBkM_AddImage, (HBKM a, int b, HIMAGE c), (a, b, c))
ZUVOLA_FORWARD(void, XBkM_Clear, (HBKM a), (a))
ZUVOLA_FORWARD(BOOL, XBkM_Draw, (HBKM a, int b, HDRAW c, const RECT* d), (a, b, c, d))

ZUVOLA_FORWARD(HIMAGE, XImage_LoadFile, (const char16_t* a, BOOL b), (a, b))
ZUVOLA_FORWARD(HIMAGE, XImage_LoadFileRect, (const char16_t* a, int b, int c, int d, int e), (a, b, c, d, e))
ZUVOLA_FORWARD(HIMAGE, XImage_LoadMemory, (const void* a, int b, BOOL c), (a, b, c))
ZUVOLA_FORWARD(void, XImage_Release, (HIMAGE a), (a))

ZUVOLA_FORWARD(void, XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(int, XRichEdit_GetText, (HELE a, char16_t* b, int c), (a, b, c))
ZUVOLA_FORWARD(int, XRichEdit_GetTextLength, (HELE a), (a))
ZUVOLA_FORWARD(void, XRichEdit_SetText, (HELE a, const char16_t* b), (a, b))

ZUVOLA_FORWARD(void, XProgBar_SetPos, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(void, XProgBar_SetSpaceTwo, (HELE a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(void, XSliderBar_SetPos, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(const char16_t*, XShapeText_GetText, (HXCGUI a), (a))
ZUVOLA_FORWARD(void, XShapeText_SetText, (HXCGUI a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(void, XShapeGif_SetImage, (HXCGUI a, HIMAGE b), (a, b))

ZUVOLA_FORWARD(HXCGUI, XAdTree_Create, (void), ())
ZUVOLA_FORWARD(int, XAdTree_AddColumn, (HXCGUI a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(int, XAdTree_InsertItemText, (HXCGUI a, const char16_t* b, int c, int d), (a, b, c, d))
ZUVOLA_FORWARD(int, XAdTree_InsertItemTextEx, (HXCGUI a, const char16_t* b, const char16_t* c, int d, int e),
               (a, b, c, d, e))
ZUVOLA_FORWARD(BOOL, XAdTree_SetItemTextEx, (HXCGUI a, int b, const char16_t* c, const char16_t* d), (a, b, c, d))
ZUVOLA_FORWARD(const char16_t*, XAdTree_GetItemTextEx, (HXCGUI a, int b, const char16_t* c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XAdTree_SetItemImage, (HXCGUI a, int b, int c, HIMAGE d), (a, b, c, d))
ZUVOLA_FORWARD(void, XAdTree_DeleteItemAll, (HXCGUI a), (a))
ZUVOLA_FORWARD(HXCGUI, XAdTable_Create, (void), ())
ZUVOLA_FORWARD(int, XAdTable_AddColumn, (HXCGUI a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(int, XAdTable_AddItemText, (HXCGUI a, const char16_t* b), (a, b))

ZUVOLA_FORWARD(void, XTree_BindAdapter, (HELE a, HXCGUI b), (a, b))
ZUVOLA_FORWARD(BOOL, XTree_SetItemTemplateXML, (HELE a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(BOOL, XTree_SetItemTemplateXMLSel, (HELE a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(void, XTree_SetItemHeightDefault, (HELE a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(void, XTree_EnableConnectLine, (HELE a, BOOL b, BOOL c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XTree_DeleteItemAll, (HELE a), (a))
ZUVOLA_FORWARD(HXCGUI, XTree_GetTemplateObject, (HELE a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(int, XTree_GetItemIDFromHXCGUI, (HELE a, HXCGUI b), (a, b))
ZUVOLA_FORWARD(void, XTree_RefreshItem, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XTree_SetSelectItem, (HELE a, int b), (a, b))

ZUVOLA_FORWARD(void, XComboBox_BindAdapter, (HELE a, HXCGUI b), (a, b))
ZUVOLA_FORWARD(BOOL, XComboBox_SetItemTemplateXML, (HELE a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(BOOL, XComboBox_SetSelItem, (HELE a, int b), (a, b))

ZUVOLA_FORWARD(HWINDOW, XAuto_FindWindow, (const char16_t* a), (a))
ZUVOLA_FORWARD(HELE, XAuto_FindElement, (HWINDOW a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_Click, (HELE a), (a))
ZUVOLA_FORWARD(BOOL, XAuto_SetCheck, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_TypeText, (HELE a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_MoveSlider, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_HoverElement, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_CloseWindow, (HWINDOW a), (a))
ZUVOLA_FORWARD(BOOL, XAuto_ResizeWindow, (HWINDOW a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(int, XAuto_GetText, (HXCGUI a, char16_t* b, int c), (a, b, c))
ZUVOLA_FORWARD(int, XAuto_GetShownText, (HXCGUI a, char16_t* b, int c), (a, b, c))
ZUVOLA_FORWARD(int, XAuto_GetToolTip, (HXCGUI a, char16_t* b, int c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XAuto_IsChecked, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetState, (HELE a), (a))
ZUVOLA_FORWARD(BOOL, XAuto_IsVisible, (HXCGUI a), (a))
ZUVOLA_FORWARD(BOOL, XAuto_GetRect, (HXCGUI a, RECT* b), (a, b))
ZUVOLA_FORWARD(int, XAuto_GetLayoutWidth, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetPos, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetAnimationFrameCount, (HELE a), (a))
ZUVOLA_FORWARD(void, XAuto_QueueMessageBoxAnswer, (int a), (a))
ZUVOLA_FORWARD(void, XAuto_QueuePathAnswer, (int a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(int, XAuto_GetDialogCount, (void), ())
ZUVOLA_FORWARD(int, XAuto_GetDialogText, (int a, int b, char16_t* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(int, XAuto_GetDialogValue, (int a, int b), (a, b))
ZUVOLA_FORWARD(int, XAuto_CloseDialogs, (void), ())
ZUVOLA_FORWARD(BOOL, XAuto_SaveWindowPng, (HWINDOW a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(int, XAuto_GetPictureCount, (void), ())
ZUVOLA_FORWARD(BOOL, XAuto_WaitIdle, (HWINDOW a, int b), (a, b))
ZUVOLA_FORWARD(int, XAuto_GetTreeRowsOnScreen, (HELE a, int* b, int c), (a, b, c))
ZUVOLA_FORWARD(int, XAuto_ScrollTree, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_ScrollTreeToItem, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_ClickTreeObject, (HELE a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XAuto_SelectTreeItem, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(int, XAuto_GetTreeSelection, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetTreeBuildCount, (HELE a), (a))
ZUVOLA_FORWARD(BOOL, XAuto_ChooseComboItem, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(int, XAuto_GetComboSelection, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetComboItemCount, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetComboItemText, (HELE a, int b, char16_t* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(BOOL, XAuto_IsComboOpen, (HELE a), (a))
